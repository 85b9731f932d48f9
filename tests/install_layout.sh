#!/usr/bin/env bash
# cmake --install into a temporary DESTDIR, with the configured prefix and with --prefix:
# exactly the engine under games/, the manual page in section 6 and xboard's plugin file,
# each one what it should be.
# Usage: install_layout.sh CMAKE BUILD_DIR CONFIGURED_PREFIX
set -u
cmake=$1 build=$2 configured_prefix=$3
work=$(mktemp -d /tmp/torvane-install-test-XXXXXX)
trap 'rm -rf "$work"' EXIT
command -v groff >/dev/null || { echo "install_layout: groff is missing (apt-get install groff-base)"; exit 1; }

failures=0 n=0
fail() { echo "FAIL $*"; failures=$((failures + 1)); }

# PREFIX [cmake --install arguments]: what lands under DESTDIR/PREFIX.
for case in "$configured_prefix|" "/usr|--prefix /usr" "/opt/torvane|--prefix /opt/torvane"; do
  prefix=${case%%|*} args=${case#*|}
  root="$work/$((++n))"
  # shellcheck disable=SC2086 # args is one option and its value, or nothing
  DESTDIR=$root "$cmake" --install "$build" $args >"$work/log" 2>&1 ||
    { fail "cmake --install $args:"; cat "$work/log"; continue; }
  expected=$(printf '%s\n' "$root$prefix/games/torvane" \
    "$root$prefix/share/games/plugins/xboard/torvane.eng" \
    "$root$prefix/share/man/man6/torvane.6" | sort)
  installed=$(find "$root" -type f -o -type l | sort)
  [ "$installed" = "$expected" ] || fail "prefix $prefix: installed files are"$'\n'"$installed"
  engine="$root$prefix/games/torvane"
  if [ -x "$engine" ]; then
    banner=$(echo quit | "$engine")
    status=$?
    [ $status -eq 0 ] && grep -q '^Torvane chess engine v' <<<"$banner" ||
      fail "prefix $prefix: $engine is not the engine (status $status)"
  else
    fail "prefix $prefix: $engine is not executable"
  fi
  plugin=$(cat "$root$prefix/share/games/plugins/xboard/torvane.eng" 2>/dev/null)
  [ "$plugin" = $'plugin spec 0.0\ntorvane\nchess' ] ||
    fail "prefix $prefix: the plugin file holds"$'\n'"$plugin"
done

# The manual page: groff finds nothing to warn about, and its name line is Torvane's.
page="$work/1$configured_prefix/share/man/man6/torvane.6"
warnings=$(groff -man -ww -z "$page" 2>&1)
[ -z "$warnings" ] || fail "groff warns about the manual page:"$'\n'"$warnings"
grep -q '^torvane \\- chess engine' "$page" || fail "the manual page has no NAME line for torvane"

[ $failures -eq 0 ] || exit 1
echo "install_layout: layout, engine, plugin file and manual page checked"
