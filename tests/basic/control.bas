' Control: IF forms, FOR with STEP, WHILE, DO at both ends, EXIT, SELECT CASE,
' GOTO, GOSUB and RETURN, ON ... GOTO and GOSUB.
DECLARE SUB check (what$, got#, want#)
DIM SHARED failures AS INTEGER

x = 5
IF x > 3 THEN r = 1 ELSE r = 2
check "single-line IF", r, 1
IF x < 3 THEN r = 1 ELSE r = 2
check "single-line ELSE", r, 2
IF x = 5 THEN r = 10: r = r + 1
check "several statements after THEN", r, 11
IF x > 100 THEN
    r = 1
ELSEIF x > 4 THEN
    r = 2
ELSE
    r = 3
END IF
check "ELSEIF", r, 2
IF x = 1 THEN r = 0 ELSE IF x = 5 THEN r = 7
check "IF in the ELSE", r, 7

total = 0
FOR i = 1 TO 10: total = total + i: NEXT i
check "FOR", total, 55
check "FOR leaves its variable past the limit", i, 11
total = 0
FOR i = 10 TO 1 STEP -3: total = total + i: NEXT
check "negative STEP", total, 22
count = 0
FOR i = 1 TO 0: count = count + 1: NEXT
check "a FOR that never runs", count, 0
limit = 3: count = 0
FOR i = 1 TO limit: limit = 10: count = count + 1: NEXT
check "the limit is evaluated once", count, 3
count = 0
FOR i = 1 TO 3: FOR j = 1 TO 4: count = count + 1: NEXT j, i
check "NEXT j, i", count, 12
FOR i = 1 TO 100
    IF i = 7 THEN EXIT FOR
NEXT
check "EXIT FOR", i, 7

n = 0
WHILE n < 5: n = n + 1: WEND
check "WHILE", n, 5
n = 0
DO WHILE n < 3: n = n + 1: LOOP
check "DO WHILE", n, 3
n = 0
DO: n = n + 1: LOOP UNTIL n = 4
check "LOOP UNTIL", n, 4
n = 10
DO: n = n + 1: LOOP WHILE n < 5
check "a bottom test runs once", n, 11
n = 0
DO
    n = n + 1
    IF n = 6 THEN EXIT DO
LOOP
check "EXIT DO", n, 6

FOR k = 1 TO 6
    SELECT CASE k
        CASE 1: c = 100
        CASE 2, 3: c = 200
        CASE 4 TO 5: c = 300
        CASE IS > 5: c = 400
        CASE ELSE: c = 0
    END SELECT
    sum = sum + c
NEXT
check "SELECT CASE", sum, 100 + 200 + 200 + 300 + 300 + 400
w$ = "pear"
SELECT CASE w$
    CASE "apple": c = 1
    CASE "banana" TO "peach": c = 2
    CASE ELSE: c = 3
END SELECT
check "SELECT CASE of a string", c, 3

GOTO skip
check "GOTO skips", 1, 0
skip:
g = 0
GOSUB addten
GOSUB addten
check "GOSUB and RETURN", g, 20
FOR which = 1 TO 3
    ON which GOTO one, two, three
one: o = o + 1: GOTO after
two: o = o + 10: GOTO after
three: o = o + 100
after:
NEXT
check "ON GOTO", o, 111
g = 0
ON 2 GOSUB addten, addhundred
check "ON GOSUB", g, 100
ON 5 GOTO one, two
check "ON past the list goes on", 1, 1
g = 0
GOSUB jumpback
check "never after RETURN label", 1, 0
landed:
check "RETURN to a label", g, 5
IF g = 5 GOTO gotoform
check "IF ... GOTO", 1, 0
gotoform:

IF failures THEN ERROR 200
SYSTEM

addten:
g = g + 10
RETURN
addhundred:
g = g + 100
RETURN
jumpback:
g = 5
RETURN landed

SUB check (what$, got#, want#)
    IF got# <> want# THEN
        PRINT "FAIL "; what$; ": expected"; want#; "got"; got#
        failures = failures + 1
    END IF
END SUB
