#!/usr/bin/env bash
# The Windows zip as a user unpacks it: one folder holding exactly torvane.exe,
# torvane-strong.exe, README.txt, torvane-manual.txt and LICENSE.txt, text files with CR LF
# line ends, and engines that start from the unpacked folder and answer the protocol:
# torvane.exe with one search thread, torvane-strong.exe (a build of its own) in the strong
# mode by its name and with threads, each announcing what it runs.
# Usage: windows_package.sh CPACK CMAKE BUILD_DIR EMULATOR...
set -u
cpack=$1 cmake=$2 build=$3
shift 3
work=$(mktemp -d /tmp/torvane-zip-test-XXXXXX)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL $*"; failures=$((failures + 1)); }

"$cpack" --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/log" 2>&1 ||
  { cat "$work/log"; echo "windows_package: cpack failed"; exit 1; }
zips=("$work"/out/torvane-*-windows-x86_64.zip)
[ -f "${zips[0]}" ] || { echo "windows_package: no torvane-VERSION-windows-x86_64.zip in $work/out"; exit 1; }
zip=${zips[0]}
folder=$(basename "$zip" .zip)

listed=$("$cmake" -E tar tf "$zip" | grep -v '/$' | sort)
expected=$(printf '%s\n' "$folder/LICENSE.txt" "$folder/README.txt" "$folder/torvane-manual.txt" \
  "$folder/torvane.exe" "$folder/torvane-strong.exe" | sort)
[ "$listed" = "$expected" ] || fail "the zip holds"$'\n'"$listed"

mkdir "$work/unpacked"
(cd "$work/unpacked" && "$cmake" -E tar xf "$zip") || fail "the zip does not unpack"
dir="$work/unpacked/$folder"
for text in README.txt torvane-manual.txt LICENSE.txt; do
  [ -s "$dir/$text" ] || { fail "$text is empty or missing"; continue; }
  # Every line ends in CR LF, and groff left no backspaces or escape sequences behind.
  bare=$(tr -d '\r' <"$dir/$text" | wc -l)
  crlf=$(grep -c $'\r$' "$dir/$text")
  [ "$bare" -eq "$crlf" ] || fail "$text: $crlf of $bare lines end in CR LF"
  ! grep -q $'[\b\e]' "$dir/$text" || fail "$text holds backspaces or escape sequences"
done
grep -q 'fcp=torvane.exe /fd=' "$dir/README.txt" || fail "README.txt does not say how WinBoard starts it"
grep -q 'Install New Engine' "$dir/README.txt" || fail "README.txt does not say how Arena adds it"
grep -q 'GNU GENERAL PUBLIC LICENSE' "$dir/LICENSE.txt" || fail "LICENSE.txt is not the GPL"
grep -q 'SETTINGS FILE' "$dir/torvane-manual.txt" || fail "torvane-manual.txt is not the manual"

# Started in the unpacked folder, the engine answers and ends at quit.
reply=$(cd "$dir" && printf 'xboard\nprotover 2\nquit\n' | "$@" ./torvane.exe 2>/dev/null | tr -d '\r')
grep -q '^feature done=1$' <<<"$reply" || fail "the unpacked torvane.exe did not answer protover:"$'\n'"$reply"
# torvane-strong.exe plays the strong mode, which its name chooses and announces, and
# offers threads (cores).
reply=$(cd "$dir" && printf 'xboard\nprotover 2\nquit\n' | "$@" ./torvane-strong.exe 2>/dev/null | tr -d '\r')
grep -q '^feature myname=".* strong by ' <<<"$reply" ||
  fail "the unpacked torvane-strong.exe does not announce the strong mode:"$'\n'"$reply"
grep -q '^feature smp=1$' <<<"$reply" ||
  fail "the unpacked torvane-strong.exe does not offer cores:"$'\n'"$reply"
# torvane.exe runs one thread: in the strong mode too it does not offer cores.
reply=$(cd "$dir" && printf 'xboard\nprotover 2\nquit\n' | "$@" ./torvane.exe -strong 2>/dev/null | tr -d '\r')
grep -q '^feature myname=".* strong by ' <<<"$reply" && ! grep -q '^feature smp=' <<<"$reply" ||
  fail "the unpacked torvane.exe -strong offers cores or plays no strong mode:"$'\n'"$reply"
# The UCI Threads option gives each program's range.
for range in "torvane.exe 1" "torvane-strong.exe 256"; do
  read -r program most <<<"$range"
  reply=$(cd "$dir" && printf 'uci\nquit\n' | "$@" "./$program" 2>/dev/null | tr -d '\r')
  grep -qx "option name Threads type spin default 1 min 1 max $most" <<<"$reply" ||
    fail "the unpacked $program does not offer Threads 1..$most:"$'\n'"$reply"
done

[ $failures -eq 0 ] || exit 1
echo "windows_package: $(basename "$zip") checked"
