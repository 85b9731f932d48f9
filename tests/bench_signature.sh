#!/usr/bin/env bash
# The search's behaviour signature: torvane-bench's node count must be the one committed
# in tests/bench-signature, torvane-strongbench's the one in tests/strong-bench-signature.
# A change that is meant to keep behaviour keeps it; a change of behaviour updates the
# file (and says the new count in its commit message).
# Usage: bench_signature.sh SIGNATURE_FILE [EMULATOR...] BENCH_BINARY
# (the emulator, wine say, runs a cross-built bench; its CR LF line ends are read as LF)
set -u
file=$1
shift
expected=$(grep -m1 '^Nodes: ' "$file") || { echo "bench_signature: no Nodes line in $file"; exit 1; }
actual=$("$@" | tr -d '\r' | grep -m1 '^Nodes: ') || { echo "bench_signature: $* printed no Nodes line"; exit 1; }
if [ "$actual" != "$expected" ]; then
  echo "bench_signature: ${!#} says '$actual', $file says '$expected'"
  exit 1
fi
echo "bench_signature: $actual"
