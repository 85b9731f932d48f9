#!/usr/bin/env bash
# Integration test: Torvane plays fairymax through xboard (headless) and the games are checked:
# no crash, illegal move, false claim or time forfeit by Torvane (tools/match), a PGN that
# pgn-extract reads, and Torvane's thinking lines seen by xboard. Then two games from a set-up
# position, Torvane with each colour, black first.
# Usage: xboard_match.sh ENGINE_BINARY [GAMES]
set -u
engine=$1
games=${2:-4}
here=$(cd "$(dirname "$0")/.." && pwd)
export PATH="$PATH:/usr/games"
for tool in xboard xvfb-run fairymax pgn-extract; do
  command -v "$tool" >/dev/null || { echo "xboard_match: $tool is missing (apt-get install xboard xvfb fairymax pgn-extract)"; exit 1; }
done
out=$(mktemp -d /tmp/torvane-xboard-test-XXXXXX)
"$here/tools/match" --games "$games" --tc 0:20 --mps 40 --engine "$engine" --out "$out" fairymax
status=$?
fail() { echo "xboard_match: $*"; echo "(match files kept in $out)"; exit 1; }
[ $status -eq 0 ] || fail "the match reported a fault (status $status)"
parsed=$(pgn-extract -r "$out/games.pgn" 2>&1)
grep -qE "^$games games matched out of $games" <<<"$parsed" && ! grep -qiE 'fail|error' <<<"$parsed" ||
  fail "pgn-extract does not read the games cleanly: $parsed"
# Thinking lines reach xboard as "<first : depth score time nodes moves".
grep -qE '<first : +[0-9]+ -?[0-9]+ [0-9]+ [0-9]+ ' "$out/xboard-debug.log" ||
  fail "no thinking lines from Torvane in the xboard debug log"

# Black to move: xboard sets the position up with setboard, which Torvane announces, and
# Torvane must play the side to move.
fen='r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/1PPP1PPP/RNBQKB1R b KQkq - 1 3'
echo "$fen" >"$out/position.fen"
"$here/tools/match" --games 2 --tc 0:20 --mps 40 --engine "$engine" --position "$out/position.fen" \
  --black-first --out "$out/setup" fairymax || fail "the games from a set-up position reported a fault"
# --black-first: Torvane takes black in the first game.
[ "$(sed -n 's/^\[Black "\(.*\)"\]$/\1/p' "$out/setup/games.pgn" | head -n 1)" = "$(cat "$out/setup/engine-name")" ] ||
  fail "Torvane did not play black in the first game with --black-first"
[ "$(grep -c "^\[FEN \"${fen% - *}" "$out/setup/games.pgn")" -eq 2 ] ||
  fail "the games did not start from the set-up position"
grep -q "setboard ${fen% - *}" "$out/setup/xboard-debug.log" ||
  fail "xboard did not set the position up with setboard"
rm -rf "$out"
echo "xboard_match: $games games and 2 games from a set-up position checked"
