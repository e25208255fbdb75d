#!/usr/bin/env bash
# A console program run with standard input from <name>.input; its standard output
# must equal <name>.expected. Usage: basic_console_test.sh <program> <folder>/<name>
set -u
"$1" < "$2.input" > "$2.out.tmp" 2>&1
status=$?
if ! diff -u "$2.expected" "$2.out.tmp"; then echo "FAIL: output differs"; exit 1; fi
[ $status = 0 ] || { echo "FAIL: exit code $status"; exit 1; }
echo PASS
