"""One game between two engine processes: the runner keeps the board and the clocks, checks
every move, ends the game by the rules (or by adjudication when asked) and writes it as PGN.

The clock of a move runs from the moment the last command asking for it (xboard `go` or the
opponent's move, UCI `go`, or `ponderhit` when a pondering UCI engine expected the move) has
been written to the pipe until the reader thread sees the engine's move line, so thinking on
the opponent's time costs nothing. A move that comes later than the time left plus `margin`
loses on time; the margin allows for pipe and scheduler latency that the engine cannot see.
"""

import time

from .board import START_FEN, Position
from .engines import EngineFailure

# PGN Termination values.
NORMAL, TIME, RULES, ADJUDICATION, ABANDONED = (
    "normal", "time forfeit", "rules infraction", "adjudication", "abandoned")
COLOUR_NAME = {"w": "White", "b": "Black"}


class TimeControl:
    """Base and increment in seconds ('10+0.1', '60'), or a fixed time per move."""

    def __init__(self, text=None, per_move=None):
        self.per_move = per_move
        self.base = self.inc = 0.0
        if per_move is None:
            base, _, inc = text.partition("+")
            self.base, self.inc = float(base), float(inc or 0)
            if self.base <= 0 or self.inc < 0:
                raise ValueError(f"bad time control {text!r}")

    def pgn(self):
        if self.per_move:
            return f"1/{self.per_move:g}"
        return f"{self.base:g}" + (f"+{self.inc:g}" if self.inc else "")


class Adjudication:
    """Optional early ends: a draw when both engines report |score| <= draw_score for
    draw_moves moves each, a win when both agree that one side is ahead by win_score for
    win_moves moves each, and a draw after max_moves moves. None disables a rule."""

    def __init__(self, draw=None, win=None, max_moves=None):
        self.draw, self.win, self.max_moves = draw, win, max_moves


class GameRecord:
    """A finished game: names, start position, SAN moves, result, reason, PGN termination,
    faults as (engine name, kind, detail)."""

    def __init__(self, white, black, fen):
        self.white, self.black, self.fen = white, black, fen
        self.sans, self.result, self.reason, self.termination = [], "*", "", NORMAL
        self.faults = []
        self.fault_log = []  # the last lines exchanged with the faulty engine
        self.round = ""
        self.date = time.strftime("%Y.%m.%d")


def _win_for(side):
    return "1-0" if side == "w" else "0-1"


class Game:
    """Plays one game; `engines` maps 'w' and 'b' to engine objects."""

    def __init__(self, white, black, fen, tc, adjudication, margin, grace, abort):
        self.abort = abort  # an event: the run is over, leave the game unfinished
        self.engines = {"w": white, "b": black}
        self.fen, self.tc, self.adj = fen, tc, adjudication
        self.margin, self.grace = margin, grace
        self.record = GameRecord(white.name, black.name, fen)
        self.pos = Position(fen)
        self.history = []  # (position before, move)
        self.seen = {self.pos.repetition_key(): 1}
        self.scores = []  # per ply: the mover's reported score from white's side, or None
        self.clocks = {"w": tc.base, "b": tc.base}

    def finish(self, result, reason, termination=NORMAL):
        self.record.result, self.record.reason, self.record.termination = result, reason, termination
        return self.record

    def fault(self, side, kind, detail):
        """Records a fault of the engine playing `side`; it loses the game, unless it lost
        on time to an opponent without mating material (a draw by the rules)."""
        engine = self.engines[side]
        self.record.faults.append((engine.name, kind, detail))
        self.record.fault_log = engine.log[-12:]
        other = "b" if side == "w" else "w"
        if kind in ("crash", "hang"):
            engine.kill()
        if kind == "time loss" and not self.pos.can_mate(other):
            return self.finish("1/2-1/2", f"{COLOUR_NAME[side]} lost on time, {COLOUR_NAME[other]} cannot mate", TIME)
        termination = {"time loss": TIME, "crash": ABANDONED, "hang": ABANDONED}.get(kind, RULES)
        return self.finish(_win_for(other), f"{COLOUR_NAME[side]} {kind}: {detail}", termination)

    def rules_end(self):
        """The record when the position ends the game by the rules or by adjudication."""
        pos = self.pos
        if not pos.legal_moves():
            if pos.in_check():
                return self.finish(_win_for(pos.other()), f"{COLOUR_NAME[pos.other()]} mates")
            return self.finish("1/2-1/2", "Stalemate")
        if pos.halfmove >= 100:
            return self.finish("1/2-1/2", "Fifty-move rule")
        if self.seen[pos.repetition_key()] >= 3:
            return self.finish("1/2-1/2", "Threefold repetition")
        if pos.insufficient_material():
            return self.finish("1/2-1/2", "Insufficient material")
        return self.adjudicate()

    def adjudicate(self):
        adj = self.adj
        if adj.max_moves and len(self.history) >= 2 * adj.max_moves:
            return self.finish("1/2-1/2", f"Draw after {adj.max_moves} moves", ADJUDICATION)
        if adj.draw:
            moves, bound = adj.draw
            tail = self.scores[-2 * moves:]
            if len(tail) == 2 * moves and all(s is not None and abs(s) <= bound for s in tail):
                reason = f"Draw by adjudication: |score| <= {bound} for {moves} moves"
                return self.finish("1/2-1/2", reason, ADJUDICATION)
        if adj.win:
            moves, bound = adj.win
            tail = self.scores[-2 * moves:]
            if len(tail) == 2 * moves and all(s is not None for s in tail):
                for side, sign in (("w", 1), ("b", -1)):
                    if all(sign * s >= bound for s in tail):
                        return self.finish(_win_for(side), f"{COLOUR_NAME[side]} wins by adjudication", ADJUDICATION)
        return None

    def play(self):
        """Plays to the end and returns the GameRecord, or None when the run was aborted."""
        for side in "wb":
            try:
                self.engines[side].new_game(self.fen, self.tc)
            except EngineFailure as failure:
                return self.fault(side, failure.kind, failure.detail)
        while not self.abort.is_set():
            ended = self.rules_end()
            if ended:
                return ended
            side = self.pos.side
            if self.history:  # the engine that has just moved may ponder now
                mover = self.pos.other()
                try:
                    self.engines[mover].ponder(self.history, mover == "w", int(self.clocks[mover] * 100),
                                               int(self.clocks[side] * 100))
                except EngineFailure as failure:
                    return self.fault(mover, failure.kind, failure.detail)
            try:
                failed = self.play_move(side)
            except EngineFailure as failure:
                return self.fault(side, failure.kind, failure.detail)
            if failed:
                return failed
        return None

    def play_move(self, side):
        """Asks the engine on move for its move and plays it; returns the record when the
        move ended the game by a fault, resignation or claim."""
        engine, other = self.engines[side], "b" if side == "w" else "w"
        own, opp = self.clocks[side], self.clocks[other]
        limit = self.tc.per_move or own
        sent = engine.go(self.history, side == "w", int(own * 100), int(opp * 100))
        reply = engine.answer(sent + limit + self.margin)
        if reply is None:
            # The flag fell. A move within the grace period is a plain time loss and leaves
            # the process in step for the next game; silence beyond it is a hang.
            engine.stop()
            reply = engine.answer(time.monotonic() + self.grace)
            if reply is None:
                return self.fault(side, "hang", f"no move {limit + self.margin + self.grace:.2f} s after asking")
        elapsed = reply.arrived - sent
        if elapsed > limit + self.margin:
            return self.fault(side, "time loss", f"move after {elapsed:.3f} s with {limit:.3f} s left")
        if not self.tc.per_move:
            self.clocks[side] = own - elapsed + self.tc.inc
        if reply.resign:
            return self.finish(_win_for(other), f"{COLOUR_NAME[side]} resigns")
        if reply.claim:
            if reply.claim == _win_for(other):  # claiming one's own loss is resigning
                return self.finish(reply.claim, reply.comment.strip("{} ") or f"{COLOUR_NAME[side]} resigns")
            return self.fault(side, "false claim", f"{reply.claim} {reply.comment}".strip())
        move = self.pos.parse_move(reply.move)
        if move is None:
            return self.fault(side, "illegal move", f"{reply.move} in {self.pos.fen()}")
        self.scores.append(None if reply.score is None else (reply.score if side == "w" else -reply.score))
        self.history.append((self.pos, move))
        self.record.sans.append(self.pos.san(move))
        self.pos = self.pos.play(move)
        key = self.pos.repetition_key()
        self.seen[key] = self.seen.get(key, 0) + 1
        return None


def tell_result(engines, record):
    """Tells the engines still running how the game ended; a dead pipe is ignored here (the
    process is started again before the next game). An engine that does not stop the ponder
    search the end left running is recorded as a hang, the result standing."""
    for engine in engines:
        try:
            if engine.alive():
                engine.game_over(record.result, record.reason)
        except EngineFailure as failure:
            if failure.kind == "hang":
                record.faults.append((engine.name, failure.kind, failure.detail))
                record.fault_log = engine.log[-12:]


def pgn_text(record, tc, site, event):
    """The game as PGN: the tag pairs, SAN moves wrapped at 79 columns, the reason as a
    comment before the result."""
    tags = [("Event", event), ("Site", site), ("Date", record.date), ("Round", record.round or "?"),
            ("White", record.white), ("Black", record.black), ("Result", record.result)]
    if record.fen != START_FEN:
        tags += [("SetUp", "1"), ("FEN", record.fen)]
    tags += [("TimeControl", tc.pgn()), ("Termination", record.termination),
             ("PlyCount", str(len(record.sans)))]
    out = [f'[{key} "{value.replace(chr(92), chr(92) * 2).replace(chr(34), chr(92) + chr(34))}"]'
           for key, value in tags]
    pos = Position(record.fen)
    number, black = pos.fullmove, pos.side == "b"
    words = []
    for san in record.sans:
        if not black:
            words.append(f"{number}.")
        elif not words:
            words.append(f"{number}...")
        words.append(san)
        if black:
            number += 1
        black = not black
    if record.reason:
        words.append("{" + record.reason.replace("}", ")").replace("{", "(") + "}")
    words.append(record.result)
    lines, line = [], ""
    for word in words:
        if line and len(line) + 1 + len(word) > 79:
            lines.append(line)
            line = word
        else:
            line = f"{line} {word}" if line else word
    lines.append(line)
    return "\n".join(out) + "\n\n" + "\n".join(lines) + "\n\n"
