#!/usr/bin/env bash
# tools/match --pgn on saved games: the line per game, the score and Elo difference, the
# faults it must find (a leaked +-160.00 score on Torvane's own moves only, a loss that is
# not a mate or resignation, an unfinished game), and the engine under test told by its full
# name from another Torvane.
# Usage: match_report.sh
set -u
here=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d /tmp/torvane-match-report-XXXXXX)
trap 'rm -rf "$work"' EXIT
torvane="Torvane 1.40 QT by the Torvane developers"
strong="Torvane 1.40 QT strong by the Torvane developers"

# One game in xboard's PGN form: WHITE BLACK RESULT MOVETEXT [FEN].
game() {
  printf '[Event "Computer Chess Game"]\n[White "%s"]\n[Black "%s"]\n[Result "%s"]\n' "$1" "$2" "$3"
  [ -n "${5:-}" ] && printf '[SetUp "1"]\n[FEN "%s"]\n' "$5"
  printf '\n%s\n\n' "$4"
}
opening='1. Nf3 {+160.00/5 0.1} g6 {+0.16/7 0.7} 2. Ng5 {+0.57/1} f6 {+0.24/7 1.1}
{Black resigns} 1-0'
setup_fen='r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/1PPP1PPP/RNBQKB1R b KQkq - 1 3'
setup='3... Nf6 {-160.00/7 4} 4. Nc3 {+0.20/7 1} Bc5 {-0.10/7 1} {White resigns} 0-1'
win() { game "$torvane" fairymax 1-0 '1. e4 {+0.20/5} e5 {+0.10/7} {Black resigns} 1-0'; }
loss() { game fairymax "$torvane" 1-0 '1. e4 {+0.20/7} e5 {-9.50/5} {Black resigns} 1-0'; }
draw() { game "$torvane" fairymax 1/2-1/2 '1. e4 {+0.20/5} e5 {+0.10/7} {Draw agreed} 1/2-1/2'; }

failures=0
# check NAME EXPECTED_STATUS EXPECTED_TEXT [OPTIONS]: runs the report on $work/games.pgn.
check() {
  local output status
  output=$("$here/tools/match" --pgn "$work/games.pgn" "${@:4}" 2>&1)
  status=$?
  if [ $status -ne "$2" ] || ! grep -qF -- "$3" <<<"$output"; then
    echo "FAIL $1: status $status (expected $2), output lacks \"$3\":"
    sed 's/^/  | /' <<<"$output"
    failures=$((failures + 1))
  fi
}

game "$torvane" fairymax 1-0 "$opening" >"$work/games.pgn"
check "leak on Torvane's white move" 1 "Torvane's move 1. Nf3 {+160.00/5 0.1}"
game fairymax "$torvane" 1-0 "$opening" >"$work/games.pgn"
check "the same score on the opponent's move" 0 "game 1: Torvane black against fairymax, 1-0"
game fairymax "$torvane" 0-1 "$setup" "$setup_fen" >"$work/games.pgn"
check "leak on Torvane's black move from a set-up position" 1 "Torvane's move 3... Nf6 {-160.00/7 4}"
game "$torvane" fairymax 0-1 "$setup" "$setup_fen" >"$work/games.pgn"
check "the same score on the opponent's move from a set-up position" 0 "(White resigns)"

{ for _ in 1 2 3 4 5; do win; done; for _ in 1 2 3; do loss; done; draw; draw; } >"$work/games.pgn"
check "score and margin" 0 "Score 60.0% of 10 games: Elo difference +70.4 +- 226.8 (95%)"
check "a line per game" 0 "game 6: Torvane black against fairymax, 1-0 (Black resigns)"
{ win; win; win; } >"$work/games.pgn"
check "all games won" 0 "Score 100.0% of 3 games: Elo difference +infinity"
{ loss; loss; } >"$work/games.pgn"
check "all games lost" 0 "Score 0.0% of 2 games: Elo difference -infinity"
{ win; loss; } >"$work/games.pgn"
check "two games" 0 "Elo difference +0.0, 95% margin unbounded"
game "$torvane" fairymax 0-1 '1. e4 {+0.20/5} e5 {+0.10/7} {White forfeits on time} 0-1' >"$work/games.pgn"
check "loss on time" 1 'Torvane lost by "White forfeits on time"'
game "$torvane" fairymax '*' '1. e4 {+0.20/5} e5 {+0.10/7} {xboard exit} *' >"$work/games.pgn"
check "unfinished game" 1 "game 1 did not finish (xboard exit)"

# The engine under test by its full name: the one a match saved beside the games, or --name.
# Without a name, the leading "Torvane" takes the first such player.
{
  game "$strong" "$torvane" 1-0 '1. e4 {+0.20/5} e5 {+160.00/7} {Black resigns} 1-0'
  game "$torvane" "$strong" 0-1 '1. e4 {+0.20/7} e5 {-0.10/5} {White resigns} 0-1'
} >"$work/games.pgn"
check "no name: the first Torvane" 0 "Torvane: 1 wins, 1 losses, 0 draws"
echo "$strong" >"$work/engine-name"
check "the saved name" 0 "Torvane: 2 wins, 0 losses, 0 draws"
check "a line per game by name" 0 "game 2: Torvane black against $torvane, 0-1 (White resigns)"
check "--name over the saved name" 1 "Torvane: 0 wins, 2 losses, 0 draws" --name "$torvane"
check "a leak on the other Torvane's move" 1 "Torvane's move 1... e5 {+160.00/7}" --name "$torvane"
check "a name neither player bears" 1 'game 1: neither player is "Torvane"' --name Torvane
rm "$work/engine-name"
# Both players bear the name: xboard's first engine, white in odd games.
{ game "$torvane" "$torvane" 1-0 "$opening"; game "$torvane" "$torvane" 1-0 "$opening"; } >"$work/games.pgn"
check "one name: colours alternate" 1 "Torvane: 1 wins, 1 losses, 0 draws" --name "$torvane"
check "one name: black in even games" 1 "game 2: Torvane black against $torvane, 1-0" --name "$torvane"
check "one name: the leak on white's move of game 1" 1 "game 1: Torvane's move 1. Nf3" --name "$torvane"
# A match that went on with the colours of an earlier one: black in odd games, by the option
# or by the mark a match leaves beside its games.
check "black first: black in odd games" 1 "game 1: Torvane black against $torvane, 1-0" \
  --name "$torvane" --black-first
check "black first: the leak on white's move of game 2" 1 "game 2: Torvane's move 1. Nf3" \
  --name "$torvane" --black-first
: >"$work/black-first"
check "black first: the saved mark" 1 "game 2: Torvane white against $torvane, 1-0" --name "$torvane"

[ $failures -eq 0 ] || exit 1
echo "match_report: all cases passed"
