' Errors: ON ERROR GOTO, ERR, RESUME, RESUME NEXT, RESUME label, ERROR n, an error
' inside a SUB, RETURN without GOSUB, ON ERROR GOTO 0 in the module.
DECLARE SUB check (what$, got#, want#)
DECLARE SUB fails ()
DIM SHARED failures AS INTEGER, steps AS INTEGER

ON ERROR GOTO handler
mode = 1
ERROR 5
check "ERROR n and ERR", last, 5
check "RESUME NEXT goes on after the statement", after, 0
mode = 2: idx = 5
DIM z(2)
z(idx) = 4
check "RESUME runs the statement again", z(1), 4
mode = 3
ERROR 9
check "never reached", 1, 0
resumed:
check "RESUME label", last, 9
mode = 1
fails
check "an error inside a SUB returns into it", steps, 2
RETURN
check "RETURN without GOSUB is error 3", last, 3
DIM a(3)
a(4) = 1
check "a subscript error", last, 9

ON ERROR GOTO 0
IF failures THEN ERROR 200
SYSTEM

handler:
last = ERR
SELECT CASE mode
    CASE 1: RESUME NEXT
    CASE 2: idx = 1: RESUME
    CASE 3: RESUME resumed
END SELECT

SUB check (what$, got#, want#)
    IF got# <> want# THEN
        PRINT "FAIL "; what$; ": expected"; want#; "got"; got#
        failures = failures + 1
    END IF
END SUB

SUB fails
    steps = 1
    ERROR 13
    steps = steps + 1
END SUB
