#!/usr/bin/env bash
# The Windows zip as a user unpacks it: one folder holding exactly torvane.exe, its copy
# torvane-strong.exe, README.txt, torvane-manual.txt and LICENSE.txt, text files with CR LF line ends, and an engine that
# starts from the unpacked folder and answers the protocol.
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
# The copy plays the strong mode, which its name announces.
reply=$(cd "$dir" && printf 'xboard\nprotover 2\nquit\n' | "$@" ./torvane-strong.exe 2>/dev/null | tr -d '\r')
grep -q '^feature myname=".* strong by ' <<<"$reply" ||
  fail "the unpacked torvane-strong.exe does not announce the strong mode:"$'\n'"$reply"

[ $failures -eq 0 ] || exit 1
echo "windows_package: $(basename "$zip") checked"
