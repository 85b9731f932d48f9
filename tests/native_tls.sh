#!/usr/bin/env bash
# torvane-strong.exe's per-thread records must be the system's own thread-local storage.
# No object of the engine's libraries may call __emutls_get_address, the emulation that
# MinGW's gcc (or clang with -femulated-tls) puts at every access and that slows the
# search to a quarter of its speed; and the records must be thread-local at all: some
# object reaches them through _tls_index, which a build of plain globals never names.
# Usage: native_tls.sh NM LIBRARY...
set -u
nm=$1
shift
status=0
native=0
for library in "$@"; do
  undefined=$("$nm" -u "$library") || { echo "native_tls: $nm failed on $library"; exit 1; }
  if grep -q '__emutls_get_address' <<<"$undefined"; then
    echo "native_tls: $library calls __emutls_get_address"
    status=1
  fi
  grep -qw '_tls_index' <<<"$undefined" && native=$((native + 1))
done
if [ $native -eq 0 ]; then
  echo "native_tls: none of the $# libraries reaches thread-local storage (_tls_index)"
  status=1
fi
[ $status -eq 0 ] && echo "native_tls: no emulated thread-local storage in $# libraries," \
  "$native of them thread-local"
exit $status
