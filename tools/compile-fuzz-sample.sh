#!/usr/bin/env bash
# Translates every file of a fuzzing corpus and compiles (syntax only) a sample of the
# programs the translator accepted: each must compile, or the translator is at fault.
# Usage: tools/compile-fuzz-sample.sh <corpus folder> [sample size, default 40]
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
corpus=$1
want=${2:-40}
basic=${BASIC:-$root/build/basic}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
accepted=0 compiled=0 failed=0 total=0
for f in "$corpus"/*; do
  total=$((total + 1))
  "$basic" translate "$f" -o "$tmp/p.cpp" 2>/dev/null || continue
  accepted=$((accepted + 1))
  [ $compiled -ge "$want" ] && continue
  if c++ -std=c++20 -fsyntax-only -w -I"$root" "$tmp/p.cpp" 2>"$tmp/err"; then
    compiled=$((compiled + 1))
  else
    failed=$((failed + 1)); compiled=$((compiled + 1))
    cp "$f" "$tmp/../fuzz-fault-$(basename "$f").bas" 2>/dev/null
    echo "FAULT: $f"; head -5 "$tmp/err"
  fi
done
echo "$total inputs, $accepted accepted, $compiled compiled, $failed failed"
[ $failed = 0 ]
