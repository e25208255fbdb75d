' PRINT as it lands on the screen (zones, TAB, SPC, numbers, USING), read back with
' SCREEN(row, column); the timer trap; INPUT compiled but not run (it needs a reader).
DECLARE SUB check (what$, got#, want#)
DECLARE FUNCTION row$ (r)
DIM SHARED failures AS INTEGER

CLS
PRINT "A", "B"
PRINT "x"; TAB(10); "y"; SPC(3); "z"
PRINT 5; -3; 1.5
PRINT USING "##.## !"; 3.14159; "ok"
PRINT "no end";
PRINT " here"
LOCATE 10, 20: PRINT "located"
r1$ = row$(1): r2$ = row$(2): r3$ = row$(3): r4$ = row$(4): r5$ = row$(5)
check "PRINT , moves to the next zone", INSTR(r1$, "B"), 15
check "TAB(10)", INSTR(r2$, "y"), 10
check "SPC(3)", INSTR(r2$, "z"), 14
check "numbers with their blanks", (RTRIM$(r3$) = " 5 -3  1.5"), -1
check "PRINT USING", (RTRIM$(r4$) = " 3.14 o"), -1
check "a trailing semicolon keeps the line", (RTRIM$(r5$) = "no end here"), -1
check "LOCATE", SCREEN(10, 20), ASC("l")
check "CSRLIN after PRINT", CSRLIN, 11

ticks = 0
ON TIMER(0.05) GOSUB tick
TIMER ON
start! = TIMER
DO: LOOP UNTIL ticks >= 2 OR TIMER - start! > 20
TIMER OFF
check "ON TIMER fires", (ticks >= 2), -1
ON KEY(1) GOSUB tick
KEY(1) ON
KEY(1) OFF
IF failures < 0 THEN INPUT "name, age"; n$, a%: LINE INPUT "line: "; l$

IF failures THEN ERROR 200
SYSTEM

tick:
ticks = ticks + 1
RETURN

FUNCTION row$ (r)
    FOR c = 1 TO 80
        t$ = t$ + CHR$(SCREEN(r, c))
    NEXT
    row$ = t$
END FUNCTION

SUB check (what$, got#, want#)
    IF got# <> want# THEN
        PRINT "FAIL "; what$; ": expected"; want#; "got"; got#
        failures = failures + 1
    END IF
END SUB
