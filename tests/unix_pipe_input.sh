#!/usr/bin/env bash
# The engine with its standard input a Unix pipe that stays open, as xboard and the match
# tools start it (under wine, `wine torvane.exe` then reads a Unix pipe rather than a
# Windows one, which the black-box tests' own sessions use). A search must run to its own
# end while nothing has come, and a command must still stop a search without end.
# Usage: unix_pipe_input.sh ENGINE [EMULATOR...]
set -u
engine=$1
shift
emulator=("$@")
work=$(mktemp -d /tmp/torvane-pipe-test-XXXXXX)
pid=
finish() {
  exec 3>&- 2>/dev/null
  [ -n "$pid" ] && kill "$pid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap finish EXIT
failures=0
# Long enough for wine on a busy machine; a search cut short or stalled never gets there.
timeout=30

# Runs one session: NAME, the LAST text sent before the pipe is closed, then pairs of (text
# to send, pattern the output must then show), each pattern looked for in the output after
# the previous one's line. The pipe stays open until the last text; then the engine must end,
# with its standard input still being read (the end of input ends it too).
session() {
  local name=$1 last=$2
  shift 2
  mkfifo "$work/in"
  "${emulator[@]}" "$engine" <"$work/in" >"$work/out" 2>&1 &
  pid=$!
  exec 3>"$work/in"
  local from=1 ok=1
  while [ $# -ge 2 ]; do
    printf '%b' "$1" >&3
    local deadline=$((SECONDS + timeout)) line=
    while :; do
      line=$(tail -n +"$from" "$work/out" | tr -d '\r' | grep -n -m1 -E "$2" | cut -d: -f1)
      [ -n "$line" ] && break
      if [ $SECONDS -ge $deadline ]; then
        echo "FAIL $name: no line matching '$2' after sending '$1'; the output:"
        tr -d '\r' <"$work/out" | tail -n 40
        ok=0
        break
      fi
      sleep 0.2
    done
    [ $ok -eq 1 ] || break
    from=$((from + line))
    shift 2
  done
  printf '%b' "$last" >&3
  exec 3>&-
  local deadline=$((SECONDS + timeout))
  while kill -0 "$pid" 2>/dev/null && [ $SECONDS -lt $deadline ]; do sleep 0.2; done
  if kill -0 "$pid" 2>/dev/null; then
    echo "FAIL $name: the engine has not ended after its input"
    ok=0
    kill "$pid"
  fi
  wait "$pid"
  pid=
  rm -f "$work/in"
  [ $ok -eq 1 ] || failures=$((failures + 1))
}

session "UCI go depth reaches its depth" 'quit\n' \
  'uci\nisready\nposition startpos\ngo depth 6\n' '^info depth 6 ' '' '^bestmove '
session "UCI go infinite runs until stop" '' \
  'uci\nposition startpos moves e2e4\ngo infinite\n' '^info depth 5 ' 'stop\n' '^bestmove '
session "xboard analysis goes deeper until the next command" 'quit\n' \
  'xboard\nprotover 2\nnew\npost\nanalyze\n' '^ 5 ' 'exit\nping 3\n' '^pong 3$'
[ $failures -eq 0 ] || exit 1
echo "unix_pipe_input: all sessions passed"
