#!/usr/bin/env bash
# A console program run with standard input from <name>.input; its standard output
# must equal <name>.expected. Usage: basic_console_test.sh <program> <folder>/<name>
set -u
out=$(mktemp)
trap 'rm -f "$out"' EXIT
"$1" < "$2.input" > "$out" 2>&1
status=$?
if ! diff -u "$2.expected" "$out"; then echo "FAIL: output differs"; exit 1; fi
[ $status = 0 ] || { echo "FAIL: exit code $status"; exit 1; }
echo PASS
