#!/usr/bin/env python3
"""Tests of tools/sprt: its statistics against values worked out another way, its move
generator by perft, its move text, the faults it finds in small fake engines, and how it
lets them ponder.

Run: python3 tests/sprt_test.py (CTest runs it as sprt_runner)."""

import math
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import threading
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
TOOLS = os.path.join(HERE, "..", "tools")
sys.path.insert(0, TOOLS)

from sprtlib import stats  # noqa: E402
from sprtlib.board import Position, perft  # noqa: E402
from sprtlib.engines import EngineEntry  # noqa: E402
from sprtlib.game import Adjudication, Game, TimeControl, tell_result  # noqa: E402

PAIR_POINTS = (0.0, 0.5, 1.0, 1.5, 2.0)


def logistic(elo):
    return 1.0 / (1.0 + 10.0 ** (-elo / 400.0))


def elo_by_bisection(score):
    """The Elo whose expected score is `score`, found by bisection rather than by inverting
    the logistic formula."""
    low, high = -2000.0, 2000.0
    for _ in range(200):
        mid = (low + high) / 2
        low, high = (mid, high) if logistic(mid) < score else (low, mid)
    return (low + high) / 2


def max_log_likelihood(ptnml, mean):
    """Largest log-likelihood of the pentanomial counts over all distributions of the five
    pair results whose mean per-game score is `mean`. By Lagrange, the best distribution is
    p_i = f_i / (1 + lam (x_i - mean)) with f_i the observed frequencies, and lam the root of
    sum f_i (x_i - mean) / (1 + lam (x_i - mean)) = 0, found here by bisection."""
    n = sum(ptnml)
    xs = [p / 2 for p in PAIR_POINTS]
    freq = [c / n for c in ptnml]

    def slope(lam):
        return sum(f * (x - mean) / (1 + lam * (x - mean)) for f, x in zip(freq, xs) if f)

    low, high = -1 / (1 - mean) + 1e-12, 1 / mean - 1e-12
    for _ in range(200):
        mid = (low + high) / 2
        low, high = (mid, high) if slope(mid) > 0 else (low, mid)
    lam = (low + high) / 2
    return sum(c * math.log(f / (1 + lam * (x - mean))) for c, f, x in zip(ptnml, freq, xs) if c)


class StatisticsTest(unittest.TestCase):
    def test_elo_and_margin_of_fixed_counts(self):
        # Hand-worked: counts [LL, LD, DD/WL, WD, WW] = [1, 4, 10, 8, 2], 25 pairs.
        # Pair points 0*1 + .5*4 + 1*10 + 1.5*8 + 2*2 = 28 of 50: score s = 0.56.
        # Elo = -400 log10(1/0.56 - 1) = -400 log10(0.785714) = +41.89.
        elo, margin = stats.elo_estimate([1, 4, 10, 8, 2])
        self.assertAlmostEqual(elo, 41.89, places=2)
        # The same by bisection, and the interval from the list of pair scores.
        for counts in ([1, 4, 10, 8, 2], [30, 200, 500, 220, 50], [100, 300, 500, 250, 50]):
            scores = [p / 2 for p, c in zip(PAIR_POINTS, counts) for _ in range(c)]
            mean = statistics.fmean(scores)
            half = 1.959964 * math.sqrt(statistics.pvariance(scores) / len(scores))
            want = (elo_by_bisection(mean + half) - elo_by_bisection(mean - half)) / 2
            elo, margin = stats.elo_estimate(counts)
            self.assertAlmostEqual(elo, elo_by_bisection(mean), places=4)
            self.assertAlmostEqual(margin, want, places=3)
        # No spread yet, or an interval reaching a score of 0 or 1: no finite margin.
        self.assertEqual(stats.elo_estimate([0, 0, 3, 0, 0]), (0.0, math.inf))
        self.assertEqual(stats.elo_estimate([1, 0, 1, 0, 0])[1], math.inf)

    def test_llr(self):
        # Hand-worked for [1, 4, 10, 8, 2] and bounds [0, 5]: s = 0.56, variance per pair
        # v = (4*.0625 + 10*.25 + 8*.5625 + 2*1)/25 - .56^2 = .37 - .3136 = .0564;
        # s0 = .5, s1 = 1/(1 + 10^(-5/400)) = .507195; LLR = 25/(2*.0564) *
        # ((.06)^2 - (.052805)^2) = 221.63 * .00081163 = 0.1799.
        self.assertAlmostEqual(stats.llr([1, 4, 10, 8, 2], 0, 5), 0.1799, places=3)
        # With many pairs the normal approximation must match the exact generalised
        # likelihood ratio (constrained maximum likelihood of the five-class law).
        cases = [([30, 200, 500, 220, 50], 0, 5), ([40, 260, 700, 310, 60], -5, 0),
                 ([100, 300, 500, 250, 50], 0, 5), ([20, 150, 420, 160, 30], -3, 3)]
        for counts, elo0, elo1 in cases:
            exact = (max_log_likelihood(counts, logistic(elo1))
                     - max_log_likelihood(counts, logistic(elo0)))
            self.assertAlmostEqual(stats.llr(counts, elo0, elo1), exact, delta=0.02 * abs(exact) + 0.01,
                                   msg=str(counts))

    def test_sprt_bounds_and_decisions(self):
        lower, upper = stats.sprt_bounds(0.05, 0.05)
        self.assertAlmostEqual(lower, -2.944439, places=5)  # ln(0.05/0.95)
        self.assertAlmostEqual(upper, 2.944439, places=5)  # ln(0.95/0.05)
        # The same results twice over double the LLR and carry it across a bound.
        cases = [([5, 40, 100, 60, 20], None), ([10, 80, 200, 120, 40], "H1"),
                 ([20, 60, 100, 40, 5], None), ([40, 120, 200, 80, 10], "H0"),
                 ([0, 0, 0, 0, 10], None), ([0, 0, 0, 0, 30], "H1"), ([0, 0, 300, 0, 0], "H0")]
        for counts, decision in cases:
            self.assertEqual(stats.sprt_decision(counts, 0, 5, 0.05, 0.05)[0], decision, str(counts))
        self.assertAlmostEqual(stats.llr([10, 80, 200, 120, 40], 0, 5), 2 * stats.llr([5, 40, 100, 60, 20], 0, 5))
        # Pairs all in one class have no variance; half a pair is added to each class. For 30
        # won pairs: N = 32.5, s = (.5 * (0 + .25 + .5 + .75) + 30.5) / 32.5 = .961538,
        # E[x^2] = (.5 * (0 + .0625 + .25 + .5625) + 30.5) / 32.5 = .951923, v = .951923 -
        # .961538^2 = .027367, LLR = 32.5 / (2 * .027367) * (.461538^2 - .454343^2)
        # = 593.78 * .006590 = 3.913.
        self.assertAlmostEqual(stats.llr([0, 0, 0, 0, 30], 0, 5), 3.913, places=3)


class BoardTest(unittest.TestCase):
    def test_perft_reference_positions(self):
        # Every position of the reference suite to the deepest depth of at most 1500 leaves.
        with open(os.path.join(HERE, "reference.epd")) as suite:
            for line in suite:
                fen, *depths = [part.strip() for part in line.split(";")]
                pos = Position(fen)
                for entry in depths:
                    depth, count = entry.split()
                    if int(count) > 1500:
                        break
                    self.assertEqual(perft(pos, int(depth[1:])), int(count), f"{fen} {depth}")

    def test_move_text(self):
        # (FEN, move as the engine sends it, SAN in the PGN)
        cases = [
            ("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1g1", "O-O"),
            ("r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "e8c8", "O-O-O"),
            ("4k3/1P6/8/8/8/8/8/4K3 w - - 0 1", "b7b8q", "b8=Q+"),
            ("2r1k3/1P6/8/8/8/8/8/4K3 w - - 0 1", "b7c8n", "bxc8=N"),
            ("4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "e5d6", "exd6"),
            ("4k3/8/8/8/8/8/4K3/R6R w - - 0 1", "a1d1", "Rad1"),
            ("4k3/8/8/8/R7/8/8/R3K3 w - - 0 1", "a4a2", "R4a2"),
            ("7k/2N5/8/8/8/2N1N3/8/4K3 w - - 0 1", "c3d5", "Nc3d5"),
            ("6k1/5ppp/8/8/8/8/8/R3K3 w - - 0 1", "a1a8", "Ra8#"),
        ]
        for fen, text, san in cases:
            pos = Position(fen)
            move = pos.parse_move(text)
            self.assertIsNotNone(move, f"{fen} {text}")
            self.assertEqual(pos.san(move), san, fen)
            self.assertEqual(pos.parse_move(san), move, fen)
        self.assertIsNone(Position().parse_move("e2e5"))
        self.assertIsNone(Position("4k3/8/8/8/8/8/8/4K2R w - - 0 1").parse_move("e1g1"))

    def test_draw_rules(self):
        cases = [("8/8/4k3/8/8/4K3/8/8 w - - 0 1", True), ("8/8/4k3/8/8/4KN2/8/8 w - - 0 1", True),
                 ("8/8/2b1k3/8/8/4KB2/8/8 w - - 0 1", True), ("8/8/3bk3/8/8/4KB2/8/8 w - - 0 1", False),
                 ("8/8/4k3/8/8/3NKN2/8/8 w - - 0 1", False), ("8/8/4k3/8/8/4K3/4P3/8 w - - 0 1", False)]
        for fen, dead in cases:
            self.assertEqual(Position(fen).insufficient_material(), dead, fen)
        # An en passant square counts for repetition only when the capture can be made.
        pinned = Position("8/8/8/K2pP2r/8/8/8/7k w - d6 0 1")
        self.assertEqual(pinned.repetition_key(), Position("8/8/8/K2pP2r/8/8/8/7k w - - 0 1").repetition_key())
        free = Position("8/8/8/3pP3/8/8/8/K6k w - d6 0 1")
        self.assertNotEqual(free.repetition_key(), Position("8/8/8/3pP3/8/8/8/K6k w - - 0 1").repetition_key())


FAKE = os.path.join(HERE, "sprt_fake_engine.py")


def fake(proto, mode, name=None, fields=(), transcript=None):
    return EngineEntry([f"name={name or mode}", f"cmd={sys.executable}", f"arg={FAKE}", f"arg={proto}",
                       f"arg={mode}", *([f"arg={transcript}"] if transcript else []), f"proto={proto}", *fields])


class FaultTest(unittest.TestCase):
    def play(self, white, black, tc="1+0"):
        engines = [white.start(), black.start()]
        try:
            return Game(engines[0], engines[1], Position().fen(), TimeControl(tc), Adjudication(),
                        margin=0.05, grace=3.0, abort=threading.Event()).play()
        finally:
            for engine in engines:
                engine.quit()

    def test_faults_lose_the_game(self):
        # (protocol, fault mode, faulty side, fault recorded, PGN termination, plies played).
        # The fake faults at its second move; a claim after it is read at the next request.
        cases = [("uci", "illegal", "w", "illegal move", "rules infraction", 2),
                 ("xboard", "illegal", "b", "illegal move", "rules infraction", 3),
                 ("uci", "silent", "b", "hang", "abandoned", 3),
                 ("xboard", "exit", "w", "crash", "abandoned", 2),
                 ("uci", "exit", "b", "crash", "abandoned", 3),
                 ("uci", "slow", "w", "time loss", "time forfeit", 2),
                 ("xboard", "claim", "b", "false claim", "rules infraction", 5)]
        for proto, mode, side, kind, termination, plies in cases:
            with self.subTest(proto=proto, mode=mode):
                faulty, good = fake(proto, mode), fake("uci" if proto == "xboard" else "xboard", "good")
                record = self.play(faulty, good) if side == "w" else self.play(good, faulty)
                self.assertEqual(record.result, "0-1" if side == "w" else "1-0")
                self.assertEqual([(name, what) for name, what, _ in record.faults], [(mode, kind)])
                self.assertEqual(record.termination, termination)
                self.assertEqual(len(record.sans), plies)

    def run_sprt(self, engines, pgn, options=()):
        """Runs tools/sprt for one pair at 1+0 with the fake engines `engines` as
        (name, protocol, mode); returns the finished process and the PGN text."""
        # The games start from the initial position whatever suite the checkout holds.
        openings = os.path.join(os.path.dirname(pgn), "openings.fen")
        with open(openings, "w") as start:
            start.write("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1\n")
        command = [sys.executable, os.path.join(TOOLS, "sprt"), "--tc", "1+0", "--rounds", "1",
                   "--concurrency", "2", "--openings", openings, "--pgn", pgn, *options]
        for name, proto, mode in engines:
            command += ["--engine", f"name={name}", f"cmd={sys.executable}", f"arg={FAKE}",
                        f"arg={proto}", f"arg={mode}", f"proto={proto}"]
        run = subprocess.run(command, capture_output=True, text=True, timeout=120)
        with open(pgn) as games:
            return run, " ".join(games.read().split())

    def test_runner_reports_torvane_faults_loudly(self):
        # (fault mode, report line, game texts). The fake plays the first legal move in the
        # runner's own order (Nc3, a5, Rb1) and faults at its second move. A process that
        # played an illegal move is reused, so its second move is its first of game 2; one
        # that crashed is started again and plays a legal move first.
        cases = [("illegal", "!!! Torvane-fake HAD FAULTS: 2 illegal move",
                  ["1. Nc3 a5 {White illegal move: a1a1", "1. Nc3 {Black illegal move: a1a1"]),
                 ("exit", "!!! Torvane-fake HAD FAULTS: 2 crash",
                  ["1. Nc3 a5 {White crash: Torvane-fake", "1. Nc3 a5 2. Rb1 {Black crash: Torvane-fake"])]
        for mode, line, games in cases:
            with self.subTest(mode=mode), tempfile.TemporaryDirectory() as tmp:
                run, pgn = self.run_sprt([("Torvane-fake", "uci", mode), ("good", "xboard", "good")],
                                         os.path.join(tmp, "games.pgn"))
                self.assertEqual(run.returncode, 1, run.stdout + run.stderr)
                self.assertIn(line, run.stdout)
                self.assertIn("+0 =0 -2", run.stdout)
                for game in games:
                    self.assertIn(game, pgn)

    def test_runner_plays_whole_games_to_valid_pgn(self):
        # Two fakes playing their first legal moves: a game with promotions, captures,
        # checks, two queens that need a file to tell them apart, and a threefold repetition.
        with tempfile.TemporaryDirectory() as tmp:
            path = os.path.join(tmp, "games.pgn")
            run, pgn = self.run_sprt([("a", "uci", "good"), ("b", "xboard", "good")], path, ["--sprt", "0", "5"])
            checker = shutil.which("pgn-extract") or shutil.which("pgn-extract", path="/usr/games")
            if checker:  # pgn-extract reports faults on its output and exits 0 all the same
                check = subprocess.run([checker, "-s", "-r", path], capture_output=True, text=True)
                self.assertEqual(check.stdout + check.stderr, "")
        self.assertEqual(run.returncode, 0, run.stdout + run.stderr)
        self.assertIn("+0 =2 -0", run.stdout)
        self.assertIn("pairs [LL, LD, DD/WL, WD, WW]: [0, 0, 1, 0, 0]", run.stdout)
        self.assertRegex(run.stdout,
                         r"\nResult: Elo \+0\.0 \+- inf, LLR -0\.\d\d \(-2\.94, 2\.94\) \[0, 5\], 1, 2 games\n")
        self.assertEqual(pgn.count("35. Rg1 Qhg5 {Threefold repetition} 1/2-1/2"), 2)
        for text in ("5. Ra1 b1=Q 6. Rxb1", "17. Rc1 cxd1=Q+ 18. Rxd1", "30. Nh3 Qgh4",
                     '[PlyCount "70"]', '[TimeControl "1"]', '[Termination "normal"]'):
            self.assertIn(text, pgn)


class PonderTest(unittest.TestCase):
    def test_pondering(self):
        # White is the fake under test; black a UCI fake that thinks 0.3 s a move, time for
        # what white sends after its move to arrive before it is asked again. Both play
        # their first legal moves; the game is drawn after three moves each at 2+0, so a
        # pondering white ponders three times, the last search stopped by the end of the game.
        # (protocol, mode, fields, how often white was sent each command). `ponder` expects
        # the reply black plays: hits; `misguess` another: misses; `good` gives no ponder
        # move and offers no Ponder option; `leak` sends moves out of turn.
        cases = [("uci", "ponder", ["ponder=1"],
                  {"setoption name Ponder value true": 1, "go ponder": 3, "ponderhit": 2, "stop": 1}),
                 ("uci", "misguess", ["ponder=1"],
                  {"setoption name Ponder value true": 1, "go ponder": 3, "ponderhit": 0, "stop": 3}),
                 ("uci", "leak", ["ponder=1"], {"go ponder": 3, "ponderhit": 2, "stop": 1}),
                 ("uci", "ponder", [], {"setoption": 0, "go ponder": 0, "ponderhit": 0, "stop": 0}),
                 ("uci", "good", ["ponder=1"], {"setoption": 0, "go ponder": 0, "stop": 0}),
                 ("xboard", "leak", ["ponder=1"], {"hard": 1, "easy": 0}),
                 ("xboard", "good", [], {"hard": 0, "easy": 1})]
        pos, moves_text, sans = Position(), [], []
        for _ in range(6):
            move = pos.legal_moves()[0]
            moves_text.append(move.uci())
            sans.append(pos.san(move))
            pos = pos.play(move)
        for proto, mode, fields, counts in cases:
            with self.subTest(proto=proto, mode=mode, fields=fields), tempfile.TemporaryDirectory() as tmp:
                path = os.path.join(tmp, "white.txt")
                engines = [fake(proto, mode, "white", fields, path).start(), fake("uci", "steady", "black").start()]
                try:
                    game = Game(engines[0], engines[1], Position().fen(), TimeControl("2+0"),
                                Adjudication(max_moves=3), margin=0.05, grace=3.0, abort=threading.Event())
                    record = game.play()
                    tell_result(engines, record)
                finally:
                    for engine in engines:
                        engine.quit()
                with open(path) as text:
                    sent = [line.strip() for line in text]
                # The stale moves of stopped searches and the leaked ones stay out of the game.
                self.assertEqual(record.faults, [])
                self.assertEqual(record.sans, sans)
                for command, count in counts.items():
                    self.assertEqual(sum(line == command or line.startswith(command + " ") for line in sent),
                                     count, command)
                # White answers at once and is charged from `ponderhit` or the real `go`, never
                # from `go ponder`: less than one of black's 0.3 s moves in all.
                self.assertGreater(game.clocks["w"], 2.0 - 0.3)
                for at, line in enumerate(sent):
                    if line.startswith("go ponder"):
                        # The position after white's move and the reply it expects ...
                        searched = sent[at - 1].split()[3:]
                        played = len(searched) - 1
                        self.assertEqual(searched[:played], moves_text[:played])
                        self.assertEqual(searched[-1] == moves_text[played], mode != "misguess")
                        # ... with the clocks as they stand: black's less by its 0.3 s a move.
                        words = line.split()
                        wtime, btime = int(words[words.index("wtime") + 1]), int(words[words.index("btime") + 1])
                        self.assertGreaterEqual(wtime, 1700)
                        self.assertLessEqual(btime, 2000 - 300 * (played // 2))
                    if line == "stop" and sent[at + 1] != "quit":
                        # A miss: the real position is searched with a plain `go`.
                        searched = sent[at + 1].split()[3:]
                        self.assertEqual(searched, moves_text[:len(searched)])
                        self.assertEqual(len(searched) % 2, 0)
                        self.assertTrue(sent[at + 2].startswith("go wtime"), sent[at + 2])
                if counts.get("go ponder"):  # the last ponder search is stopped at the end
                    self.assertEqual(sent[-2:], ["stop", "quit"])


if __name__ == "__main__":
    unittest.main()
