#!/usr/bin/env bash
# Writes a BASIC program of about N lines (default 5000) that uses every kind of
# statement, for timing the translator: bench/basic/make_long_program.sh 5000 > long.bas
set -euo pipefail
lines=${1:-5000}
echo "DECLARE SUB show (t\$, n)"
echo "DIM SHARED total AS DOUBLE, names\$(100)"
n=2
i=0
while [ $n -lt $((lines - 6)) ]; do
  i=$((i + 1))
  cat <<BASIC
FOR k$i = 1 TO 10
    IF k$i MOD 3 = 0 THEN total = total + k$i ELSE total = total - 1
    names\$(k$i) = "item" + STR\$(k$i) + LEFT\$("abcdef", k$i MOD 6)
NEXT k$i
SELECT CASE total
    CASE IS < 0: show "negative", total
    CASE 0 TO 100: show "small", total
    CASE ELSE: PRINT USING "####.##"; total
END SELECT
GOSUB label$i
GOTO after$i
label$i:
    DO WHILE total > 1000: total = total / 2: LOOP
    RETURN
after$i:
BASIC
  n=$((n + 15))
done
echo "SYSTEM"
echo "SUB show (t\$, n)"
echo "    PRINT t\$; n"
echo "END SUB"
