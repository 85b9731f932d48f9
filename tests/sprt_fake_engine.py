#!/usr/bin/env python3
"""A tiny engine for the runner's tests: it plays the first legal move, except for the fault
its mode asks for, from its second move on.

  sprt_fake_engine.py uci|xboard MODE [TRANSCRIPT]
    good      always a legal move
    illegal   a move that is not legal (a1a1)
    silent    never answers (a hang)
    exit      leaves the process (a crash)
    slow      answers after its clock has run out plus 0.3 s (a time loss)
    claim     a legal move, then a draw claim that the position does not allow (xboard)
    steady    answers every move after 0.3 s
    ponder    UCI: offers the option Ponder and names the first legal reply as the one it
              expects; `go ponder` answers at `ponderhit`, or at `stop` with a move it
              would not play, so that a runner that took it would show
    misguess  as ponder, but it expects the last legal reply, which the fakes never play
    leak      moves out of turn: xboard, after `hard`, prints the reply it expects as a
              `move`; UCI, as ponder, answers `go ponder` at once with a move it would not
              play, then again at `ponderhit` or `stop`

TRANSCRIPT is a file that gets every line the engine reads.
"""

import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tools"))

from sprtlib.board import START_FEN, Position  # noqa: E402

proto, mode = sys.argv[1], sys.argv[2]
transcript = open(sys.argv[3], "a", buffering=1) if len(sys.argv) > 3 else None
pos, moves_made, clock, forced = Position(), 0, 1.0, True
pondering = None  # UCI: the position of a `go ponder` not yet answered
hard = False  # xboard: pondering on


def say(text):
    sys.stdout.write(text + "\n")
    sys.stdout.flush()


def expected_reply(after):
    """The reply the engine expects in the position `after` its move, or None."""
    replies = after.legal_moves()
    if not replies:
        return None
    return replies[-1] if mode == "misguess" else replies[0]


def answer():
    """The reply to a request for a move, by the mode; None when the engine stays silent."""
    global moves_made, pos
    moves_made += 1
    faulty = moves_made >= 2 and mode in ("illegal", "silent", "exit", "slow", "claim")
    if faulty and mode == "silent":
        return None
    if faulty and mode == "exit":
        sys.exit(0)
    if faulty and mode == "slow":
        time.sleep(clock + 0.3)
    if mode == "steady":
        time.sleep(0.3)
    move = "a1a1" if faulty and mode == "illegal" else pos.legal_moves()[0].uci()
    if proto == "xboard":
        if move != "a1a1":
            pos = pos.play(pos.parse_move(move))
        say(f"move {move}")
        if faulty and mode == "claim":
            say("1/2-1/2 {claiming a repetition that is not there}")
        if hard and mode == "leak" and expected_reply(pos):
            say(f"move {expected_reply(pos).uci()}")
        return None
    if mode in ("ponder", "misguess", "leak"):
        reply = expected_reply(pos.play(pos.parse_move(move)))
        if reply:
            return f"bestmove {move} ponder {reply.uci()}"
    return f"bestmove {move}"


for line in sys.stdin:
    if transcript:
        transcript.write(line)
    words = line.split()
    if not words:
        continue
    command = words[0]
    if command == "quit":
        break
    if proto == "uci":
        if command == "uci":
            say("id name fake-" + mode)
            if mode in ("ponder", "misguess", "leak"):
                say("option name Ponder type check default false")
            say("uciok")
        elif command == "isready":
            say("readyok")
        elif command == "position":
            rest = line.split("moves")
            pos = Position(START_FEN if words[1] == "startpos" else " ".join(words[2:8]))
            for text in rest[1].split() if len(rest) > 1 else []:
                pos = pos.play(pos.parse_move(text))
        elif command == "go":
            key = "wtime" if pos.side == "w" else "btime"
            clock = int(words[words.index(key) + 1]) / 1000.0 if key in words else 1.0
            if "ponder" in words:
                pondering = pos
                if mode == "leak":
                    say(f"bestmove {pos.legal_moves()[-1].uci()}")
                continue
            reply = answer()
            if reply:
                say(reply)
        elif command == "ponderhit" and pondering:
            pondering = None
            say(answer())
        elif command == "stop" and pondering:
            say(f"bestmove {pondering.legal_moves()[-1].uci()}")
            pondering = None
    else:
        if command == "protover":
            say("feature ping=1 setboard=1 usermove=1 myname=\"fake\" done=1")
        elif command == "ping":
            say("pong " + words[1])
        elif command == "new":
            pos = Position()
        elif command in ("hard", "easy"):
            hard = command == "hard"
        elif command == "setboard":
            pos = Position(" ".join(words[1:]))
        elif command == "time":
            clock = int(words[1]) / 100.0
        elif command == "usermove":
            pos = pos.play(pos.parse_move(words[1]))
            if not forced:
                answer()
        elif command == "force":
            forced = True
        elif command == "go":
            forced = False
            answer()
