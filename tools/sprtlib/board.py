"""The rules of chess as the match runner needs them: positions from and to FEN, legal moves,
check, mate and the draws of the rules, and move text (coordinates and SAN).

A position is a 0x88 board: square = 16 * rank + file, so a square is off the board when
`square & 0x88` is set, which makes the stepping of every piece a plain addition. Positions are
values: `Position.play` returns a new one, which keeps the game record and the repetition
history free of undo bookkeeping (a runner plays a few hundred moves a game, not millions).
"""

START_FEN = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"

KNIGHT_STEPS = (33, 31, 18, 14, -33, -31, -18, -14)
KING_STEPS = (1, -1, 16, -16, 17, 15, -17, -15)
BISHOP_STEPS = (17, 15, -17, -15)
ROOK_STEPS = (1, -1, 16, -16)
SLIDER_STEPS = {"b": BISHOP_STEPS, "r": ROOK_STEPS, "q": BISHOP_STEPS + ROOK_STEPS}
PROMOTIONS = "qrbn"

# Castling: right letter -> (king from, king to, rook from, rook to, squares that must be
# empty, squares the king crosses that must not be attacked, its start included).
CASTLING = {
    "K": (4, 6, 7, 5, (5, 6), (4, 5, 6)),
    "Q": (4, 2, 0, 3, (1, 2, 3), (4, 3, 2)),
    "k": (116, 118, 119, 117, (117, 118), (116, 117, 118)),
    "q": (116, 114, 112, 115, (113, 114, 115), (116, 115, 114)),
}
# A move from or to one of these squares takes away the castling rights listed.
RIGHTS_LOST = {4: "KQ", 0: "Q", 7: "K", 116: "kq", 112: "q", 119: "k"}


class FenError(ValueError):
    """A FEN string that does not describe a position."""


def square_name(square):
    return "abcdefgh"[square & 7] + str((square >> 4) + 1)


def parse_square(text):
    if len(text) != 2 or text[0] not in "abcdefgh" or text[1] not in "12345678":
        raise ValueError(f"not a square: {text}")
    return (int(text[1]) - 1) * 16 + "abcdefgh".index(text[0])


def colour_of(piece):
    return "w" if piece.isupper() else "b"


class Move:
    """A move: from and to squares and the promotion piece letter ('' for none). Castling is
    the king's two-square move, as in coordinate notation (e1g1)."""

    __slots__ = ("frm", "to", "promo")

    def __init__(self, frm, to, promo=""):
        self.frm, self.to, self.promo = frm, to, promo

    def __eq__(self, other):
        return (self.frm, self.to, self.promo) == (other.frm, other.to, other.promo)

    def __hash__(self):
        return hash((self.frm, self.to, self.promo))

    def uci(self):
        return square_name(self.frm) + square_name(self.to) + self.promo

    __repr__ = uci


class Position:
    """A chess position: board (128 cells, None or a piece letter, white upper case), side to
    move 'w'/'b', castling rights as a string in KQkq order, en passant target square or
    None, halfmove clock and fullmove number."""

    __slots__ = ("board", "side", "castling", "ep", "halfmove", "fullmove")

    def __init__(self, fen=START_FEN):
        fields = fen.split()
        if len(fields) < 4:
            raise FenError(f"FEN needs at least 4 fields: {fen!r}")
        self.board = [None] * 128
        ranks = fields[0].split("/")
        if len(ranks) != 8:
            raise FenError(f"FEN board needs 8 ranks: {fen!r}")
        for row, text in enumerate(ranks):
            file = 0
            for char in text:
                if char.isdigit():
                    file += int(char)
                elif char.lower() in "pnbrqk":
                    if file > 7:
                        raise FenError(f"FEN rank too long: {fen!r}")
                    self.board[(7 - row) * 16 + file] = char
                    file += 1
                else:
                    raise FenError(f"bad FEN piece {char!r}: {fen!r}")
            if file != 8:
                raise FenError(f"FEN rank of {file} squares: {fen!r}")
        if fields[1] not in ("w", "b"):
            raise FenError(f"bad side to move: {fen!r}")
        self.side = fields[1]
        if fields[2] != "-" and not set(fields[2]) <= set("KQkq"):
            raise FenError(f"bad castling rights: {fen!r}")
        # Rights whose king or rook is not at home are dropped, so that the FEN we write and
        # the castling we allow agree with the board.
        self.castling = "".join(
            r for r in "KQkq"
            if r in fields[2] and self.board[CASTLING[r][0]] == ("K" if r.isupper() else "k")
            and self.board[CASTLING[r][2]] == ("R" if r.isupper() else "r"))
        try:
            self.ep = None if fields[3] == "-" else parse_square(fields[3])
            self.halfmove = int(fields[4]) if len(fields) > 4 else 0
            self.fullmove = int(fields[5]) if len(fields) > 5 else 1
        except ValueError as error:
            raise FenError(f"{error}: {fen!r}") from None
        kings = [p for p in self.board if p in ("K", "k")]
        if sorted(kings) != ["K", "k"]:
            raise FenError(f"FEN needs one king a side: {fen!r}")
        if self.attacked(self.king(self.other()), self.side):
            raise FenError(f"the side not to move is in check: {fen!r}")

    def copy(self):
        pos = Position.__new__(Position)
        pos.board = self.board[:]
        pos.side, pos.castling, pos.ep = self.side, self.castling, self.ep
        pos.halfmove, pos.fullmove = self.halfmove, self.fullmove
        return pos

    def other(self):
        return "b" if self.side == "w" else "w"

    def king(self, side):
        return self.board.index("K" if side == "w" else "k")

    def fen(self, with_ep_always=True):
        rows = []
        for rank in range(7, -1, -1):
            row, empty = "", 0
            for file in range(8):
                piece = self.board[rank * 16 + file]
                if piece is None:
                    empty += 1
                else:
                    row += (str(empty) if empty else "") + piece
                    empty = 0
            rows.append(row + (str(empty) if empty else ""))
        ep = "-" if self.ep is None else square_name(self.ep)
        return f"{'/'.join(rows)} {self.side} {self.castling or '-'} {ep} {self.halfmove} {self.fullmove}"

    def attacked(self, square, by):
        """True when a piece of side `by` attacks `square`."""
        board = self.board
        pawn, knight, king = ("P", "N", "K") if by == "w" else ("p", "n", "k")
        for step in ((-15, -17) if by == "w" else (15, 17)):
            s = square + step
            if not s & 0x88 and board[s] == pawn:
                return True
        for step in KNIGHT_STEPS:
            s = square + step
            if not s & 0x88 and board[s] == knight:
                return True
        for step in KING_STEPS:
            s = square + step
            if not s & 0x88 and board[s] == king:
                return True
        straight = ("R", "Q") if by == "w" else ("r", "q")
        diagonal = ("B", "Q") if by == "w" else ("b", "q")
        for steps, sliders in ((ROOK_STEPS, straight), (BISHOP_STEPS, diagonal)):
            for step in steps:
                s = square + step
                while not s & 0x88:
                    if board[s] is not None:
                        if board[s] in sliders:
                            return True
                        break
                    s += step
        return False

    def in_check(self):
        return self.attacked(self.king(self.side), self.other())

    def pseudo_moves(self):
        """Moves that follow the pieces' steps; some may leave the own king in check."""
        board, side, moves = self.board, self.side, []
        forward, home, last = (16, 1, 7) if side == "w" else (-16, 6, 0)
        for frm in range(128):
            if frm & 0x88 or board[frm] is None or colour_of(board[frm]) != side:
                continue
            kind = board[frm].lower()
            if kind == "p":
                targets = []
                one = frm + forward
                if not one & 0x88 and board[one] is None:
                    targets.append(one)
                    two = one + forward
                    if frm >> 4 == home and board[two] is None:
                        moves.append(Move(frm, two))
                for s in (one - 1, one + 1):
                    if not s & 0x88 and (s == self.ep or (board[s] is not None and colour_of(board[s]) != side)):
                        targets.append(s)
                for to in targets:
                    if to >> 4 == last:
                        moves.extend(Move(frm, to, p) for p in PROMOTIONS)
                    else:
                        moves.append(Move(frm, to))
            elif kind in ("n", "k"):
                for step in KNIGHT_STEPS if kind == "n" else KING_STEPS:
                    to = frm + step
                    if not to & 0x88 and (board[to] is None or colour_of(board[to]) != side):
                        moves.append(Move(frm, to))
            else:
                for step in SLIDER_STEPS[kind]:
                    to = frm + step
                    while not to & 0x88:
                        if board[to] is not None:
                            if colour_of(board[to]) != side:
                                moves.append(Move(frm, to))
                            break
                        moves.append(Move(frm, to))
                        to += step
        for right in self.castling:
            if colour_of(right) != side:
                continue
            king_from, king_to, _, _, empty, crossed = CASTLING[right]
            if all(board[s] is None for s in empty) and not any(self.attacked(s, self.other()) for s in crossed):
                moves.append(Move(king_from, king_to))
        return moves

    def play(self, move):
        """The position after `move`, which must be pseudo-legal here."""
        pos = self.copy()
        board = pos.board
        piece = board[move.frm]
        captured = board[move.to]
        board[move.to], board[move.frm] = piece, None
        kind = piece.lower()
        if kind == "p" and move.to == self.ep:
            board[move.to + (-16 if self.side == "w" else 16)] = None
            captured = "p"
        if move.promo:
            board[move.to] = move.promo.upper() if self.side == "w" else move.promo
        if kind == "k" and abs(move.to - move.frm) == 2:
            for right, (king_from, king_to, rook_from, rook_to, _, _) in CASTLING.items():
                if (king_from, king_to) == (move.frm, move.to):
                    board[rook_to], board[rook_from] = board[rook_from], None
        pos.ep = (move.frm + move.to) // 2 if kind == "p" and abs(move.to - move.frm) == 32 else None
        lost = RIGHTS_LOST.get(move.frm, "") + RIGHTS_LOST.get(move.to, "")
        pos.castling = "".join(r for r in self.castling if r not in lost)
        pos.halfmove = 0 if kind == "p" or captured else self.halfmove + 1
        if self.side == "b":
            pos.fullmove += 1
        pos.side = self.other()
        return pos

    def legal_moves(self):
        moves = []
        for move in self.pseudo_moves():
            after = self.play(move)
            if not after.attacked(after.king(self.side), after.side):
                moves.append(move)
        return moves

    def repetition_key(self):
        """What makes two positions the same for repetition: the pieces, the side to move,
        the castling rights and an en passant capture that can really be made."""
        ep = self.ep
        if ep is not None and not any(m.to == ep and self.board[m.frm].lower() == "p" for m in self.legal_moves()):
            ep = None
        return ("".join(p or "." for p in self.board), self.side, self.castling, ep)

    def insufficient_material(self):
        """No sequence of legal moves can mate: bare kings, a lone minor piece, or bishops
        all on squares of one colour."""
        others = [(p, s) for s, p in enumerate(self.board) if p is not None and p not in ("K", "k")]
        if any(p.lower() in "prq" for p, _ in others):
            return False
        if len(others) <= 1:
            return True
        if all(p.lower() == "b" for p, _ in others):
            return len({((s >> 4) + (s & 7)) % 2 for _, s in others}) == 1
        return False

    def can_mate(self, side):
        """False when `side` has only its king, or king and one minor piece: a flag fall of
        the other side is then a draw."""
        pieces = [p for p in self.board if p is not None and colour_of(p) == side and p.lower() != "k"]
        return not (len(pieces) == 0 or (len(pieces) == 1 and pieces[0].lower() in "nb"))

    def parse_move(self, text):
        """The legal move meant by `text` in coordinates (e2e4, e7e8q, e7e8=Q, e1g1) or SAN
        (Nf3, exd5, O-O, e8=Q+), or None when it names no legal move here."""
        text = text.strip().rstrip("+#!?")
        legal = self.legal_moves()
        coordinate = text.replace("=", "").lower()
        if len(coordinate) in (4, 5):
            try:
                frm, to = parse_square(coordinate[:2]), parse_square(coordinate[2:4])
                promo = coordinate[4:]
                for move in legal:
                    if (move.frm, move.to, move.promo) == (frm, to, promo):
                        return move
            except ValueError:
                pass
        text = text.replace("0-0-0", "O-O-O").replace("0-0", "O-O")
        for move in legal:
            if self.san(move, suffix=False) == text:
                return move
        return None

    def san(self, move, suffix=True):
        """Standard algebraic notation of the legal move `move`, with + or # when `suffix`."""
        piece = self.board[move.frm]
        kind = piece.upper()
        if kind == "K" and abs(move.to - move.frm) == 2:
            text = "O-O" if move.to > move.frm else "O-O-O"
        else:
            capture = self.board[move.to] is not None or (kind == "P" and move.to == self.ep)
            if kind == "P":
                text = (square_name(move.frm)[0] + "x" if capture else "") + square_name(move.to)
                if move.promo:
                    text += "=" + move.promo.upper()
            else:
                rivals = [m for m in self.legal_moves()
                          if m.to == move.to and m.frm != move.frm and self.board[m.frm] == piece]
                which = ""
                if rivals:
                    if all((m.frm & 7) != (move.frm & 7) for m in rivals):
                        which = square_name(move.frm)[0]
                    elif all((m.frm >> 4) != (move.frm >> 4) for m in rivals):
                        which = square_name(move.frm)[1]
                    else:
                        which = square_name(move.frm)
                text = kind + which + ("x" if capture else "") + square_name(move.to)
        if suffix:
            after = self.play(move)
            if after.in_check():
                text += "#" if not after.legal_moves() else "+"
        return text


def perft(pos, depth):
    """Leaf count of the legal move tree `depth` plies deep."""
    moves = pos.legal_moves()
    if depth == 1:
        return len(moves)
    return sum(perft(pos.play(m), depth - 1) for m in moves)
