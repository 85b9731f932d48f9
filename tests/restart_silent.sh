#!/usr/bin/env bash
# tools/restart-silent: an engine that stays silent at start is started again and gets the
# GUI's lines so far once more, and an interrupt on the way; one that speaks is started once;
# one that never speaks is given up after the tries allowed.
# Usage: restart_silent.sh
set -u
here=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d /tmp/torvane-restart-silent-XXXXXX)
trap 'rm -rf "$work"' EXIT

# A stand-in engine: its first SILENT starts print nothing, later ones echo every line.
cat > "$work/engine" <<'ENGINE'
#!/usr/bin/env bash
starts=$(( $(cat "$STARTS" 2>/dev/null || echo 0) + 1 ))
echo "$starts" > "$STARTS"
[ "$starts" -le "$SILENT" ] && exec sleep 60
echo "ready $starts"
trap 'echo "got INT"' INT
while :; do
  if read -r line; then
    echo "got $line"
    [ "$line" = quit ] && exit 0
  elif [ $? -le 128 ]; then
    exit 0
  fi
done
ENGINE
chmod +x "$work/engine"

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# run NAME SILENT TRIES [INT]: two lines at once, two more after two seconds; with INT, an
# interrupt to the relay after one second.
run() {
  export STARTS="$work/$1.starts" SILENT=$2
  { printf 'xboard\nprotover 2\n'; sleep 1
    [ -n "${4:-}" ] && pkill -INT -f "python[0-9.]* [^ ]*/restart-silent --wait 0.4 --tries $3 "
    sleep 1; printf 'new\nquit\n'; } |
    timeout 30 "$here/tools/restart-silent" --wait 0.4 --tries "$3" "$work/engine" \
      > "$work/$1.out" 2> "$work/$1.err"
  echo $? > "$work/$1.status"
}

run silent-twice 2 10 INT
expected=$'ready 3\ngot xboard\ngot protover 2\ngot INT\ngot new\ngot quit'
[ "$(cat "$work/silent-twice.out")" = "$expected" ] ||
  fail "silent twice: output $(cat "$work/silent-twice.out")"
[ "$(cat "$work/silent-twice.starts")" = 3 ] || fail "silent twice: $(cat "$work/silent-twice.starts") starts"
[ "$(grep -c 'no output in 0.4 s' "$work/silent-twice.err")" = 2 ] || fail "silent twice: notes $(cat "$work/silent-twice.err")"
[ "$(cat "$work/silent-twice.status")" = 0 ] || fail "silent twice: status $(cat "$work/silent-twice.status")"

run speaks 0 10
[ "$(cat "$work/speaks.starts")" = 1 ] || fail "speaks: $(cat "$work/speaks.starts") starts"
[ "$(sed -n 1p "$work/speaks.out")" = "ready 1" ] || fail "speaks: output $(cat "$work/speaks.out")"
[ -s "$work/speaks.err" ] && fail "speaks: notes $(cat "$work/speaks.err")"

run never 99 3
[ "$(cat "$work/never.status")" = 1 ] || fail "never: status $(cat "$work/never.status")"
[ "$(cat "$work/never.starts")" = 3 ] || fail "never: $(cat "$work/never.starts") starts"
[ -s "$work/never.out" ] && fail "never: output $(cat "$work/never.out")"
grep -q 'no output after 3 starts' "$work/never.err" || fail "never: notes $(cat "$work/never.err")"

[ "$failures" -eq 0 ] && echo "restart-silent: all cases passed"
exit $((failures > 0))
