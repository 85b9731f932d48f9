"""Engine processes and the two protocols the runner speaks to them: xboard (version 2) and
UCI. An engine object plays one side of one game at a time; the game loop asks it to set up a
game, to move, to ponder after its move, and tells it the result. Everything the engine
prints that is not protocol (banners, prompts, debug output) is skipped.
"""

import os
import queue
import re
import shlex
import subprocess
import threading
import time

from .board import START_FEN, Position, square_name

STARTUP_TIMEOUT = 10.0  # seconds for uciok, readyok, pong, done=1 after done=0, bestmove after stop
FEATURE_WAIT = 3.0  # xboard: an engine silent this long after protover has no features
PROMPT = re.compile(r"^(?:>\s*)+")  # console prompts some engines print before a reply
XBOARD_FEATURES = {
    "ping", "setboard", "playother", "san", "usermove", "time", "draw", "sigint", "sigterm",
    "reuse", "analyze", "myname", "variants", "colors", "ics", "name", "pause", "nps", "debug",
    "memory", "smp", "egt", "option", "exclude", "setscore", "highlight", "done",
}


class EngineEntry:
    """How to start an engine: name, command, arguments, protocol, UCI options, directory,
    whether it ponders."""

    def __init__(self, text):
        self.name = self.cmd = None
        self.args, self.proto, self.options, self.dir = [], "xboard", {}, None
        self.ponder = False
        for item in shlex.split(text) if isinstance(text, str) else text:
            key, sep, value = item.partition("=")
            if not sep:
                raise ValueError(f"engine field without '=': {item!r}")
            if key == "name":
                self.name = value
            elif key == "cmd":
                self.cmd = value
            elif key == "args":
                self.args += shlex.split(value)
            elif key == "arg":
                self.args.append(value)
            elif key == "proto":
                if value not in ("xboard", "uci"):
                    raise ValueError(f"protocol must be xboard or uci: {value!r}")
                self.proto = value
            elif key == "dir":
                self.dir = value
            elif key == "ponder":
                if value not in ("0", "1"):
                    raise ValueError(f"ponder must be 0 or 1: {value!r}")
                self.ponder = value == "1"
            elif key.startswith("option."):
                self.options[key[len("option."):]] = value
            else:
                raise ValueError(f"unknown engine field {key!r}")
        if not self.cmd:
            raise ValueError("engine needs cmd=COMMAND")
        if not self.name:
            self.name = os.path.basename(self.cmd) + ("" if not self.args else " " + " ".join(self.args))

    def start(self):
        cls = XboardEngine if self.proto == "xboard" else UciEngine
        return cls(self)


class EngineFailure(Exception):
    """The engine broke the game: `kind` is the fault recorded against it (crash, hang,
    illegal move, time loss, false claim, rejected move, start failure)."""

    def __init__(self, kind, detail):
        super().__init__(f"{kind}: {detail}")
        self.kind, self.detail = kind, detail


class Reply:
    """What an engine answered when asked to move: a move text, or a resignation, or a claim
    ('1-0', '0-1', '1/2-1/2' and its comment); the time the answer arrived; the last score
    it reported (centipawns from its own side, mate as +-100000 minus distance) or None."""

    def __init__(self, arrived, move=None, resign=False, claim=None, comment="", score=None):
        self.arrived, self.move, self.resign = arrived, move, resign
        self.claim, self.comment, self.score = claim, comment, score


class Engine:
    """A running engine process with a reader thread that queues its lines, each stamped
    with the time it arrived, so that the clock does not depend on when the game loop
    looks at them."""

    def __init__(self, entry):
        self.entry, self.name = entry, entry.name
        self.lines = queue.Queue()
        try:
            self.proc = subprocess.Popen(
                [entry.cmd] + entry.args, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                stderr=subprocess.DEVNULL, cwd=entry.dir, text=True, bufsize=1, errors="replace",
                start_new_session=True)  # a Ctrl-C at the terminal stops the runner, not the engines
        except OSError as error:
            raise EngineFailure("start failure", f"{entry.cmd}: {error}") from None
        threading.Thread(target=self._read, daemon=True).start()
        self.log = []  # the last lines exchanged, for the reports of faults
        # When the last request for a move began to be written: a move that arrived before
        # it cannot answer it (a pondering engine's, or one left over).
        self.asked = 0.0

    def _read(self):
        for line in self.proc.stdout:
            self.lines.put((time.monotonic(), line.rstrip("\r\n")))
        self.lines.put((time.monotonic(), None))
        self.proc.stdout.close()

    def send(self, text):
        """Writes one line; returns the time it was sent. A closed pipe is a crash."""
        self.log = self.log[-20:] + [">> " + text]
        try:
            self.proc.stdin.write(text + "\n")
            self.proc.stdin.flush()
        except (BrokenPipeError, OSError, ValueError):
            raise EngineFailure("crash", f"{self.name}: pipe closed") from None
        return time.monotonic()

    def receive(self, deadline):
        """The next protocol line (prompt stripped) and its arrival time, or None at the
        deadline (a monotonic time); EngineFailure('crash') at end of output."""
        while True:
            try:
                arrived, line = self.lines.get(timeout=max(0.0, deadline - time.monotonic()))
            except queue.Empty:
                return None
            if line is None:
                self.lines.put((arrived, None))  # keep reporting the end of output
                raise EngineFailure("crash", f"{self.name}: process ended (exit {self.proc.poll()})")
            self.log = self.log[-20:] + ["<< " + line]
            line = PROMPT.sub("", line).strip()
            if line:
                return arrived, line

    def wait_for(self, predicate, timeout, what):
        """Reads lines until `predicate(line)` holds; raises EngineFailure('hang') after
        `timeout` seconds. Returns the line."""
        deadline = time.monotonic() + timeout
        while True:
            got = self.receive(deadline)
            if got is None:
                raise EngineFailure("hang", f"{self.name}: no {what} within {timeout:g} s")
            if predicate(got[1]):
                return got[1]

    def drain(self):
        """Drops the lines already queued (left over from an earlier game)."""
        while True:
            try:
                arrived, line = self.lines.get_nowait()
            except queue.Empty:
                return
            if line is None:
                self.lines.put((arrived, None))
                return

    def ponder(self, history, white, own_cs, opp_cs):
        """Called after the engine's move, while the game goes on (`white`: the engine plays
        white; the clocks in centiseconds). Where the runner has to start the ponder search,
        the protocol's class does it."""

    def alive(self):
        return self.proc.poll() is None

    def kill(self):
        if self.proc.poll() is None:
            self.proc.kill()
        try:
            self.proc.wait(timeout=5)
            self.proc.stdin.close()
        except (subprocess.TimeoutExpired, OSError):
            pass

    def quit(self):
        """Asks the engine to leave, then ends the process if it stays."""
        try:
            self.send("quit")
            self.proc.wait(timeout=2)
        except (EngineFailure, subprocess.TimeoutExpired):
            pass
        self.kill()


def parse_score_line(fields, proto):
    """The score in a thinking line, or None when the line is not one."""
    if proto == "uci":
        if "score" not in fields:
            return None
        at = fields.index("score")
        try:
            kind, value = fields[at + 1], int(fields[at + 2])
        except (IndexError, ValueError):
            return None
        if kind == "mate":
            return 100000 - abs(value) if value > 0 else -100000 + abs(value)
        return value if kind == "cp" else None
    # xboard: "depth score time nodes pv...", the depth possibly followed by . or &
    if len(fields) >= 4 and fields[0].rstrip(".&").isdigit():
        try:
            return int(fields[1])
        except ValueError:
            return None
    return None


class XboardEngine(Engine):
    """An engine speaking xboard protocol version 2."""

    def __init__(self, entry):
        super().__init__(entry)
        self.features = {}
        self.send("xboard")
        self.send("protover 2")
        # An engine that says nothing for FEATURE_WAIT seconds is taken as one without
        # features; one that has begun to list them is waited for until done=1 (a loaded
        # machine can take seconds), but not forever unless it asked so with done=0.
        deadline = time.monotonic() + FEATURE_WAIT
        while self.features.get("done") != "1":
            got = self.receive(deadline)
            if got is None:
                if self.features.get("done") == "0":
                    raise EngineFailure("start failure", f"{self.name}: no done=1 after done=0")
                break
            if got[1].startswith("feature "):
                self._features(got[1][len("feature "):])
                wait = STARTUP_TIMEOUT * (3 if self.features.get("done") == "0" else 1)
                deadline = max(deadline, time.monotonic() + wait)
        self.ping_count = 0
        self.sent = 0  # moves of the current game already sent to the engine
        self.forced = True

    def _features(self, text):
        for key, value in re.findall(r'(\w+)=("[^"]*"|\S+)', text):
            value = value.strip('"')
            self.features[key] = value
            self.send(("accepted " if key in XBOARD_FEATURES else "rejected ") + key)

    def feature(self, key, default):
        return self.features.get(key, default)

    def sync(self):
        """Waits until the engine has read everything sent so far, when it answers ping."""
        if self.feature("ping", "0") == "1":
            self.ping_count += 1
            tag = f"pong {self.ping_count}"
            self.send(f"ping {self.ping_count}")
            self.wait_for(lambda line: line == tag, STARTUP_TIMEOUT, "pong")

    def new_game(self, fen, tc):
        self.drain()
        self.send("new")
        self.send("force")
        # With `hard` the engine thinks on the opponent's time by itself; the runner goes on
        # as before, only keeping a move sent out of turn out of the game (see answer).
        self.send("hard" if self.entry.ponder else "easy")
        self.send("post")
        if tc.per_move:
            self.send(f"st {tc.per_move:g}")
        else:
            base = max(1, int(round(tc.base)))  # level takes whole seconds
            self.send(f"level 0 {base // 60}:{base % 60:02d} {tc.inc:g}")
        if fen != START_FEN:
            if self.feature("setboard", "0") == "1":
                self.send(f"setboard {fen}")
            else:
                self._edit(Position(fen))
        self.sync()
        self.drain()
        self.sent, self.forced = 0, True

    def _edit(self, pos):
        """Sets up a position with the old edit mode, for engines without setboard. Edit mode
        keeps the side to move, so a black-to-move position starts with a dummy move."""
        if pos.side == "b":
            self.send("a2a3")
        self.send("edit")
        self.send("#")
        for colour in "wb":
            if colour == "b":
                self.send("c")
            for square, piece in enumerate(pos.board):
                if piece is not None and (piece.isupper() == (colour == "w")):
                    self.send(piece.upper() + square_name(square))
        self.send(".")

    def _move_text(self, pos, move):
        return pos.san(move) if self.feature("san", "0") == "1" else move.uci()

    def go(self, history, white_to_move, own_cs, opp_cs):
        """Asks for a move. `history` is [(position before, move), ...] of the game so far.
        Returns the time the request went out."""
        unsent = history[self.sent:]
        prefix = "usermove " if self.feature("usermove", "0") == "1" else ""
        if self.forced:
            for pos, move in unsent:
                self.send(prefix + self._move_text(pos, move))
        if self.feature("time", "1") == "1":
            self.send(f"time {max(own_cs, 1)}")
            self.send(f"otim {max(opp_cs, 1)}")
        if self.forced:
            self.forced = False
            self.asked = time.monotonic()
            sent_at = self.send("go")
        else:
            for pos, move in unsent[:-1]:
                self.send(prefix + self._move_text(pos, move))
            pos, move = unsent[-1]
            self.asked = time.monotonic()
            sent_at = self.send(prefix + self._move_text(pos, move))
        self.sent = len(history) + 1  # the engine's own move will be in the history next
        return sent_at

    def answer(self, deadline):
        """The engine's reply to `go`, or None at the deadline. Draw offers and any other
        lines are passed over: the runner draws games only by the rules or adjudication. So
        is a move that came before it was asked for: one sent out of turn, while pondering,
        would otherwise be played as the engine's next move."""
        score = None
        while True:
            got = self.receive(deadline)
            if got is None:
                return None
            arrived, line = got
            fields = line.split()
            if fields[0] == "move" and len(fields) >= 2:
                if arrived < self.asked:
                    continue
                return Reply(arrived, move=fields[1], score=score)
            if fields[0] == "resign":
                return Reply(arrived, resign=True, score=score)
            if fields[0] in ("1-0", "0-1", "1/2-1/2"):
                return Reply(arrived, claim=fields[0], comment=line[len(fields[0]):].strip(), score=score)
            if line.startswith("Illegal move"):
                raise EngineFailure("rejected move", f"{self.name}: {line}")
            value = parse_score_line(fields, "xboard")
            if value is not None:
                score = value

    def stop(self):
        """Interrupts thinking after a flag fall: `?` asks for a move now."""
        self.send("?")

    def game_over(self, result, reason):
        self.send(f"result {result} {{{reason}}}")
        self.send("force")

    def restart_each_game(self):
        return self.feature("reuse", "1") == "0"


class UciEngine(Engine):
    """An engine speaking UCI. With pondering on, the runner does what a GUI does: after
    `bestmove X ponder Y` it sends the position after X and Y with `go ponder`; the
    opponent's move Y is a `ponderhit` (the clock starts then), any other move a `stop`
    whose bestmove is dropped before the real position is searched."""

    def __init__(self, entry):
        super().__init__(entry)
        self.send("uci")
        offered = set()
        deadline = time.monotonic() + STARTUP_TIMEOUT
        while True:
            got = self.receive(deadline)
            if got is None:
                raise EngineFailure("start failure", f"{self.name}: no uciok")
            if got[1] == "uciok":
                break
            found = re.match(r"option\s+name\s+(.+?)\s+type\s", got[1])
            if found:
                offered.add(found.group(1).lower())
        options = dict(entry.options)
        # The option tells the engine it will be pondered, so that it can plan its time for
        # it; an engine without the option is pondered all the same (`go ponder` is UCI's).
        if entry.ponder and "ponder" in offered and not any(key.lower() == "ponder" for key in options):
            options["Ponder"] = "true"
        for key, value in options.items():
            self.send(f"setoption name {key} value {value}")
        self.sync()
        self.fen, self.tc = START_FEN, None
        self.guess = None  # the reply the engine's last bestmove expects
        self.pondering = None  # the reply a running ponder search expects

    def sync(self):
        self.send("isready")
        self.wait_for(lambda line: line == "readyok", STARTUP_TIMEOUT, "readyok")

    def new_game(self, fen, tc):
        self.drain()
        self.send("ucinewgame")
        self.sync()
        self.drain()
        self.fen, self.tc = fen, tc
        self.guess = self.pondering = None

    def _position(self, moves):
        start = "startpos" if self.fen == START_FEN else f"fen {self.fen}"
        text = " ".join(move.uci() for move in moves)
        self.send(f"position {start}" + (f" moves {text}" if text else ""))

    def _limits(self, white, own_cs, opp_cs):
        if self.tc.per_move:
            return f"movetime {int(self.tc.per_move * 1000)}"
        own, opp = max(own_cs * 10, 1), max(opp_cs * 10, 1)
        wtime, btime = (own, opp) if white else (opp, own)
        inc = int(round(self.tc.inc * 1000))
        return f"wtime {wtime} btime {btime} winc {inc} binc {inc}"

    def ponder(self, history, white, own_cs, opp_cs):
        guess, self.guess = self.guess, None
        if not self.entry.ponder or guess is None:
            return
        before, move = history[-1]
        reply = before.play(move).parse_move(guess)
        if reply is None:  # no legal reply to ponder on
            return
        self._position([move for _, move in history] + [reply])
        # The clocks as they stand now are the ones the engine will have when the reply comes.
        self.send("go ponder " + self._limits(white, own_cs, opp_cs))
        self.pondering = reply

    def _stop_pondering(self):
        """Ends the ponder search and drops the move it answers with."""
        self.pondering = None
        self.send("stop")
        self.wait_for(lambda line: line.split()[0] == "bestmove", STARTUP_TIMEOUT, "bestmove after stop")

    def go(self, history, white_to_move, own_cs, opp_cs):
        if self.pondering is not None:
            if history and history[-1][1] == self.pondering:
                self.pondering = None
                self.asked = time.monotonic()
                return self.send("ponderhit")
            self._stop_pondering()
        self._position([move for _, move in history])
        self.asked = time.monotonic()
        return self.send("go " + self._limits(white_to_move, own_cs, opp_cs))

    def answer(self, deadline):
        """The engine's bestmove, or None at the deadline. A bestmove that came before the
        request (before `ponderhit`: the engine did not wait for it) is not taken: it would
        be a move of the ponder search, not one the clock has seen."""
        score = None
        while True:
            got = self.receive(deadline)
            if got is None:
                return None
            arrived, line = got
            fields = line.split()
            if fields[0] == "bestmove":
                if arrived < self.asked:
                    continue
                self.guess = fields[3] if len(fields) > 3 and fields[2] == "ponder" else None
                return Reply(arrived, move=fields[1] if len(fields) > 1 else "(none)", score=score)
            if fields[0] == "info":
                value = parse_score_line(fields, "uci")
                if value is not None:
                    score = value

    def stop(self):
        self.send("stop")

    def game_over(self, result, reason):
        """Stops a ponder search the game's end left running. One that does not stop is a
        hang: the process is ended, to be started afresh for the next game."""
        if self.pondering is not None:
            try:
                self._stop_pondering()
            except EngineFailure:
                self.kill()
                raise

    def restart_each_game(self):
        return False
