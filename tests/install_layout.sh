#!/usr/bin/env bash
# cmake --install into a temporary DESTDIR, with the configured prefix and with --prefix:
# exactly the engine under games/ with its link torvane-strong (the strong mode), the
# compressed manual page in section 6 with its link, xboard's plugin files (the engine by
# its installed path, and torvane-strong) and the copyright file and compressed changelog,
# each one what it should be.
# Usage: install_layout.sh CMAKE BUILD_DIR CONFIGURED_PREFIX
set -u
cmake=$1 build=$2 configured_prefix=$3
work=$(mktemp -d /tmp/torvane-install-test-XXXXXX)
trap 'rm -rf "$work"' EXIT
command -v groff >/dev/null || { echo "install_layout: groff is missing (apt-get install groff-base)"; exit 1; }

version=$(sed -n 's/^project(Torvane VERSION \([0-9.]*\).*/\1/p' "$(dirname "$0")/../CMakeLists.txt")
failures=0 n=0
fail() { echo "FAIL $*"; failures=$((failures + 1)); }

# PREFIX [cmake --install arguments]: what lands under DESTDIR/PREFIX.
for case in "$configured_prefix|" "/usr|--prefix /usr" "/opt/torvane|--prefix /opt/torvane"; do
  prefix=${case%%|*} args=${case#*|}
  root="$work/$((++n))"
  # shellcheck disable=SC2086 # args is one option and its value, or nothing
  DESTDIR=$root "$cmake" --install "$build" $args >"$work/log" 2>&1 ||
    { fail "cmake --install $args:"; cat "$work/log"; continue; }
  expected=$(printf '%s\n' "$root$prefix/games/torvane" "$root$prefix/games/torvane-strong" \
    "$root$prefix/share/games/plugins/xboard/torvane.eng" \
    "$root$prefix/share/games/plugins/xboard/torvane-strong.eng" \
    "$root$prefix/share/man/man6/torvane.6.gz" "$root$prefix/share/man/man6/torvane-strong.6.gz" \
    "$root$prefix/share/doc/torvane/copyright" \
    "$root$prefix/share/doc/torvane/changelog.gz" | sort)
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
  [ "$(readlink "$root$prefix/games/torvane-strong")" = torvane ] &&
    [ "$(readlink "$root$prefix/share/man/man6/torvane-strong.6.gz")" = torvane.6.gz ] ||
    fail "prefix $prefix: torvane-strong and its manual page are not links to torvane's"
  # Each plugin's command line, and the name the engine it starts announces. The plain
  # entry holds the installed path, which is no part of the strong entry's command: xboard
  # skips a plugin whose command already stands in its engine list.
  for entry in "torvane.eng|$prefix/games/torvane|" "torvane-strong.eng|torvane-strong| strong"; do
    IFS="|" read -r file command suffix <<<"$entry"
    plugin=$(cat "$root$prefix/share/games/plugins/xboard/$file" 2>/dev/null)
    [ "$plugin" = "plugin spec 0.0"$'\n'"$command"$'\nchess' ] ||
      fail "prefix $prefix: $file holds"$'\n'"$plugin"
    program="$root$prefix/games/$(basename "$command")"
    [ -x "$program" ] || continue
    name=$(printf 'xboard\nprotover 2\nquit\n' | (cd "$work" && "$program") | grep '^feature myname=')
    [ "$name" = "feature myname=\"Torvane $version QT$suffix by the Torvane developers\"" ] ||
      fail "prefix $prefix: the engine of $file announces $name"
  done
done

# The manual page: groff finds nothing to warn about, and its name line is Torvane's.
page=$(gzip -dc "$work/1$configured_prefix/share/man/man6/torvane.6.gz")
warnings=$(groff -man -ww -z <<<"$page" 2>&1)
[ -z "$warnings" ] || fail "groff warns about the manual page:"$'\n'"$warnings"
grep -q '^torvane \\- chess engine' <<<"$page" || fail "the manual page has no NAME line for torvane"

# The documents: the copyright file in Debian's machine-readable form naming the licence,
# and a changelog whose first entry is this version.
doc="$work/1$configured_prefix/share/doc/torvane"
grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/$' "$doc/copyright" &&
  grep -q '^License: GPL-3+$' "$doc/copyright" || fail "the copyright file is not machine-readable GPL-3+"
gzip -dc "$doc/changelog.gz" | head -n 1 | grep -q "^torvane ($version) " ||
  fail "the changelog does not start with version $version"

[ $failures -eq 0 ] || exit 1
echo "install_layout: layout, engine, plugin files and manual page checked"
