"""The match runner: reads the command line, plays game pairs on several threads, keeps the
tallies, prints the running report and stops when the SPRT decides.

Each worker thread keeps its own engine processes and reuses them from game to game (`new` or
`ucinewgame` between games), as fast testers do; a process that crashed, hung or asked for
a fresh start (xboard feature reuse=0) is started again before its next game.
"""

import argparse
import math
import os
import random
import socket
import sys
import threading
import time
from collections import Counter

from . import stats
from .board import START_FEN, FenError, Position
from .engines import EngineFailure, EngineEntry
from .game import Adjudication, Game, TimeControl, pgn_text, tell_result

DEFAULT_OPENINGS = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "openings.fen")
CLASS_NAMES = "[LL, LD, DD/WL, WD, WW]"


def parse_args(argv):
    parser = argparse.ArgumentParser(
        prog="tools/sprt", formatter_class=argparse.RawDescriptionHelpFormatter,
        description="Plays engines against each other in game pairs and reports Elo and an SPRT.",
        epilog="Engine fields: name=NAME cmd=COMMAND args='ARGS' (or arg=ONE, repeatable) "
               "proto=xboard|uci dir=DIR option.NAME=VALUE (UCI setoption) ponder=1 (think on the "
               "opponent's time).\n"
               "Exit status: 0, 1 when an engine named *torvane* had a fault, 2 on bad usage, "
               "3 when an engine could not be started.")
    parser.add_argument("--engine", action="append", nargs="+", metavar="FIELD=VALUE", required=True,
                        help="an engine (give it twice or more); the first is the one under test")
    parser.add_argument("--gauntlet", action="store_true", help="first engine against each of the others")
    parser.add_argument("--tc", default="10+0.1", help="base+increment in seconds (default 10+0.1)")
    parser.add_argument("--st", type=int, help="fixed whole seconds per move instead of --tc (xboard's st)")
    parser.add_argument("--concurrency", type=int, default=os.cpu_count() or 1, help="games at once (default: cores)")
    parser.add_argument("--openings", help="FEN file, one a line, '#' comments (default tools/openings.fen "
                        "when it exists, else the start position)")
    parser.add_argument("--seed", type=int, help="shuffle the openings with this seed (default: file order)")
    parser.add_argument("--rounds", type=int, help="game pairs per opponent")
    parser.add_argument("--games", type=int, help="games per opponent (rounded up to whole pairs)")
    parser.add_argument("--sprt", nargs=2, type=float, metavar=("ELO0", "ELO1"), help="SPRT bounds in logistic Elo")
    parser.add_argument("--alpha", type=float, default=0.05)
    parser.add_argument("--beta", type=float, default=0.05)
    parser.add_argument("--adjudicate-draw", nargs=2, type=int, metavar=("MOVES", "SCORE"),
                        help="draw when both engines report |score| <= SCORE cp for MOVES moves each")
    parser.add_argument("--adjudicate-win", nargs=2, type=int, metavar=("MOVES", "SCORE"),
                        help="win when both engines agree on a lead >= SCORE cp for MOVES moves each")
    parser.add_argument("--max-moves", type=int, help="draw after this many moves")
    parser.add_argument("--margin", type=float, default=50, help="ms of clock tolerance for pipe latency (default 50)")
    parser.add_argument("--grace", type=float, default=5, help="s past the flag before a silent engine "
                        "is a hang and is killed (default 5)")
    parser.add_argument("--pgn", help="append every game to this PGN file")
    parser.add_argument("--event", default="Torvane match")
    parser.add_argument("--report-interval", type=float, default=0,
                        help="at most one report per this many seconds (default: after every pair)")
    parser.add_argument("--verbose", "-v", action="store_true", help="a line for every game")
    args = parser.parse_args(argv)
    try:
        args.entries = [EngineEntry(fields) for fields in args.engine]
        args.time = TimeControl(per_move=args.st) if args.st is not None else TimeControl(args.tc)
    except ValueError as error:
        parser.error(str(error))
    if len(args.entries) < 2 or (len(args.entries) > 2 and not args.gauntlet):
        parser.error("give two engines for a match, or --gauntlet with two or more")
    if len({s.name for s in args.entries}) != len(args.entries):
        parser.error("engine names must differ (give name=...)")
    if args.sprt and len(args.entries) != 2:
        parser.error("--sprt needs a match of two engines")
    if args.st is not None and args.st < 1:
        parser.error("--st must be at least 1 second")
    if args.concurrency < 1:
        parser.error("--concurrency must be at least 1")
    try:
        args.fens = read_openings(args.openings)
    except (OSError, FenError) as error:
        parser.error(str(error))
    if args.seed is not None:
        random.Random(args.seed).shuffle(args.fens)
    if args.rounds is None and args.games is not None:
        args.rounds = (args.games + 1) // 2
    if args.rounds is None and not args.sprt:
        args.rounds = len(args.fens)
    return args


def read_openings(path):
    """FEN lines of the openings file (checked), or the start position without one."""
    if path is None:
        if not os.path.exists(DEFAULT_OPENINGS):
            return [START_FEN]
        path = DEFAULT_OPENINGS
    fens = []
    with open(path) as file:
        for line in file:
            line = line.split("#", 1)[0].strip()
            if line:
                fields = line.split()
                fen = " ".join(fields[:4] + (fields[4:6] if len(fields) >= 6 and fields[4].isdigit() else ["0", "1"]))
                fens.append(Position(fen).fen())
    if not fens:
        raise FenError(f"no positions in {path}")
    return fens


class Tally:
    """Results of the first engine against one opponent."""

    def __init__(self):
        self.wins = self.draws = self.losses = 0
        self.ptnml = [0] * 5

    def add_pair(self, points):
        for p in points:
            self.wins += p == 1.0
            self.draws += p == 0.5
            self.losses += p == 0.0
        self.ptnml[stats.pair_class(sum(points))] += 1


class Runner:
    def __init__(self, args):
        self.args = args
        self.entries = args.entries
        self.tallies = {i: Tally() for i in range(1, len(self.entries))}
        self.faults = {s.name: Counter() for s in self.entries}
        self.lock = threading.Lock()
        self.abort = threading.Event()
        self.next_job = 0
        self.start_failed = False
        self.decision = None
        self.games = 0
        self.started = time.monotonic()
        self.last_report = 0.0
        self.adjudication = Adjudication(args.adjudicate_draw, args.adjudicate_win, args.max_moves)
        self.site = socket.gethostname()

    def take_job(self):
        """(opponent index, pair number, opening) of the next pair, or None when done."""
        with self.lock:
            if self.abort.is_set():
                return None
            opponents = len(self.entries) - 1
            pair, opponent = divmod(self.next_job, opponents)
            if self.args.rounds is not None and pair >= self.args.rounds:
                return None
            self.next_job += 1
            return opponent + 1, pair, self.args.fens[pair % len(self.args.fens)]

    def engine(self, pool, index):
        """The worker's running process for engine `index`, started when needed."""
        engine = pool.get(index)
        if engine is None or not engine.alive():
            try:
                engine = self.entries[index].start()
            except EngineFailure as failure:
                failure.name = self.entries[index].name
                raise
            pool[index] = engine
        return engine

    def worker(self):
        pool = {}
        try:
            while True:
                job = self.take_job()
                if job is None:
                    break
                opponent, pair, fen = job
                points = []
                for game_number in (0, 1):
                    got = self.play(pool, opponent, pair, game_number, fen)
                    if got is None:
                        return
                    points.append(got)
                self.pair_done(opponent, points)
        except EngineFailure as failure:  # an engine that does not start at all ends the run
            with self.lock:
                self.note_fault(failure.name, failure.kind, failure.detail)
                self.start_failed = True
            self.abort.set()
        finally:
            for engine in pool.values():
                engine.quit()

    def play(self, pool, opponent, pair, game_number, fen):
        """Plays one game of a pair (the first engine is white in the first game) and
        records it; returns the first engine's points, or None when the run was aborted."""
        first, other = self.engine(pool, 0), self.engine(pool, opponent)
        white, black = (first, other) if game_number == 0 else (other, first)
        args = self.args
        record = Game(white, black, fen, args.time, self.adjudication, args.margin / 1000.0,
                      args.grace, self.abort).play()
        if record is None:
            return None
        tell_result((white, black), record)
        for index, engine in ((0, first), (opponent, other)):
            if engine.restart_each_game() and engine.alive():
                engine.quit()
                del pool[index]
        points = {"1-0": 1.0, "0-1": 0.0}.get(record.result, 0.5)
        if game_number == 1:
            points = 1.0 - points
        record.round = f"{pair + 1}.{game_number + 1}"
        with self.lock:
            self.games += 1
            for name, kind, detail in record.faults:
                self.note_fault(name, kind, detail)
            if args.pgn:
                with open(args.pgn, "a") as out:
                    out.write(pgn_text(record, args.time, self.site, args.event))
            if args.verbose:
                print(f"Game {self.games} ({record.round}) {record.white} - {record.black}: "
                      f"{record.result} {{{record.reason}}}", flush=True)
                for line in record.fault_log:
                    print("    " + line)
        return points

    def note_fault(self, name, kind, detail):
        self.faults[name][kind] += 1
        print(f"fault: {name}: {kind}: {detail}", flush=True)

    def pair_done(self, opponent, points):
        with self.lock:
            self.tallies[opponent].add_pair(points)
            if self.args.sprt:
                elo0, elo1 = self.args.sprt
                decision, _ = stats.sprt_decision(self.tallies[1].ptnml, elo0, elo1, self.args.alpha, self.args.beta)
                if decision and not self.decision:
                    self.decision = decision
                    self.abort.set()
            now = time.monotonic()
            if now - self.last_report >= self.args.report_interval or self.decision:
                self.last_report = now
                self.report()

    def report(self, final=False):
        """Prints the tallies (first engine's view), Elo, pentanomial counts, the SPRT and
        the faults. Called with the lock held."""
        first = self.entries[0].name
        elapsed = time.monotonic() - self.started
        rate = self.games * 3600.0 / elapsed if elapsed > 0 else 0.0
        print(f"--- {'Final' if final else 'Running'} report: {self.games} games in {elapsed:.0f} s "
              f"({rate:.0f} games/hour)")
        for opponent, tally in self.tallies.items():
            games = tally.wins + tally.draws + tally.losses
            if not games:
                continue
            score = (tally.wins + tally.draws / 2) / games
            print(f"{first} vs {self.entries[opponent].name}: +{tally.wins} ={tally.draws} -{tally.losses} "
                  f"({games} games, {sum(tally.ptnml)} pairs), score {100 * score:.1f}%")
            estimate = stats.elo_estimate(tally.ptnml)
            elo, margin = estimate
            print(f"  Elo {elo:+.1f} +- {margin:.1f} (95%, from the pentanomial variance per pair)  "
                  f"pairs {CLASS_NAMES}: {tally.ptnml}")
            if self.args.sprt and opponent == 1:
                elo0, elo1 = self.args.sprt
                lower, upper = stats.sprt_bounds(self.args.alpha, self.args.beta)
                value = stats.llr(tally.ptnml, elo0, elo1)
                verdict = {"H1": "H1 accepted", "H0": "H0 accepted"}.get(self.decision, "going on")
                print(f"  SPRT [{elo0:g}, {elo1:g}] logistic Elo, alpha {self.args.alpha:g} beta "
                      f"{self.args.beta:g}: LLR {value:.2f} ({lower:.2f}, {upper:.2f}) {verdict}")
        for entry in self.entries:
            counts = self.faults[entry.name]
            if counts:
                listed = ", ".join(f"{n} {kind}" for kind, n in sorted(counts.items()))
                print(f"  faults of {entry.name}: {listed}")
                if "torvane" in entry.name.lower():
                    print(f"!!! {entry.name} HAD FAULTS: {listed}")
        sys.stdout.flush()

    def commit_line(self):
        """The test's result in the form commit messages carry it."""
        tally, (elo0, elo1) = self.tallies[1], self.args.sprt
        games = tally.wins + tally.draws + tally.losses
        lower, upper = stats.sprt_bounds(self.args.alpha, self.args.beta)
        estimate = stats.elo_estimate(tally.ptnml) or (0.0, math.inf)
        return (f"Result: Elo {estimate[0]:+.1f} +- {estimate[1]:.1f}, LLR {stats.llr(tally.ptnml, elo0, elo1):.2f} "
                f"({lower:.2f}, {upper:.2f}) [{elo0:g}, {elo1:g}], {self.args.time.pgn()}, {games} games")

    def run(self):
        threads = [threading.Thread(target=self.worker, daemon=True) for _ in range(self.args.concurrency)]
        for thread in threads:
            thread.start()
        try:
            for thread in threads:
                while thread.is_alive():
                    thread.join(0.5)
        except KeyboardInterrupt:
            self.abort.set()
            print("interrupted: stopping the games", flush=True)
            for thread in threads:
                thread.join(10)
        with self.lock:
            self.report(final=True)
            if self.decision:
                print(f"SPRT: {self.decision} accepted")
            if self.args.sprt:
                print(self.commit_line())
            torvane_faults = any(n for name, c in self.faults.items() if "torvane" in name.lower() for n in c.values())
        if torvane_faults:
            return 1
        return 3 if self.start_failed else 0


def main(argv=None):
    args = parse_args(sys.argv[1:] if argv is None else argv)
    return Runner(args).run()
