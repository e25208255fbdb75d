#!/usr/bin/env bash
# The basic command end to end: a bad program is refused with its diagnostic and a
# non-zero exit; a good one is compiled once, run with its arguments, and cached by
# content; build and translate write their files.
# Usage: basic_command_test.sh <build/basic> <scratch folder>
set -u
basic=$1
work=$2
rm -rf "$work" && mkdir -p "$work/run" && cd "$work/run"
export XDG_CACHE_HOME="$work/cache"
fail() { echo "FAIL: $*"; exit 1; }

printf 'PRINT 1 +\n' > bad.bas
"$basic" run bad.bas 2> bad.err && fail "a bad program ran"
grep -q '^bad.bas:1:10: expected an expression at the end of the line$' bad.err || fail "diagnostic: $(cat bad.err)"

# The program checks its arguments and ends cleanly (exit 0).
printf 'IF COMMAND$ <> "one two" THEN ERROR 200\nSYSTEM\n' > good.bas
"$basic" run good.bas one two || fail "first run (translated and compiled) exited $?"
[ "$(ls "$XDG_CACHE_HOME/basic" | wc -l)" = 1 ] || fail "no cache entry"
"$basic" run good.bas one two || fail "cached run exited $?"
[ "$(ls "$XDG_CACHE_HOME/basic" | wc -l)" = 1 ] || fail "the cached run compiled again"
printf '\n' >> good.bas
"$basic" run good.bas one two || fail "changed source exited $?"
[ "$(ls "$XDG_CACHE_HOME/basic" | wc -l)" = 2 ] || fail "a changed source reused the old program"

"$basic" build good.bas -o "$work/good" || fail "basic build"
[ -x "$work/good" ] || fail "basic build made no executable"
"$basic" translate good.bas -o "$work/good.cpp" && grep -q 'RT_STMT(1, ' "$work/good.cpp" || fail "basic translate"
echo PASS
