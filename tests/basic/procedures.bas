' Procedures: SUB and FUNCTION, arguments by reference and by value, BYVAL, STATIC,
' SHARED, recursion, EXIT SUB and FUNCTION, arrays as arguments, DEF FN.
DECLARE SUB check (what$, got#, want#)
DECLARE SUB double.it (n)
DECLARE FUNCTION fact# (n%)
DECLARE FUNCTION join$ (a$, b$)
DIM SHARED failures AS INTEGER, shared.count AS INTEGER
DIM values(1 TO 4)

v = 4
double.it v
check "by reference", v, 8
double.it (v)
check "a parenthesised variable is a copy", v, 8
double.it v + 1
check "an expression is a copy", v, 8
CALL bump(v)
check "CALL with BYVAL", v, 8
check "recursion", fact#(10), 3628800
check "string FUNCTION", LEN(join$("ab", "cd")), 4
w$ = "x"
CALL append.to(w$)
check "a string by reference", LEN(w$), 2
check "STATIC keeps its value", counter, 1
check "STATIC keeps its value", counter, 2
CALL tally
CALL tally
check "SHARED", shared.count, 2
check "EXIT FUNCTION", early(5), -1
check "EXIT FUNCTION not taken", early(-5), 1
FOR i = 1 TO 4: values(i) = i * i: NEXT
check "an array argument", total(values()), 30
DEF FNsquare (x) = x * x
check "DEF FN", FNsquare(7), 49
DEF FNbig (a, b)
    IF a > b THEN FNbig = a ELSE FNbig = b
END DEF
check "block DEF FN", FNbig(3, 9), 9
k = 3
check "locals are their own", locals.apart, 0
check "the caller's variable is untouched", k, 3

IF failures THEN ERROR 200
SYSTEM

SUB check (what$, got#, want#)
    IF got# <> want# THEN
        PRINT "FAIL "; what$; ": expected"; want#; "got"; got#
        failures = failures + 1
    END IF
END SUB

SUB double.it (n)
    n = n * 2
END SUB

SUB bump (BYVAL n)
    n = n + 100
END SUB

FUNCTION fact# (n%)
    IF n% <= 1 THEN fact# = 1 ELSE fact# = n% * fact#(n% - 1)
END FUNCTION

FUNCTION join$ (a$, b$)
    join$ = a$ + b$
END FUNCTION

SUB append.to (s$)
    s$ = s$ + "y"
END SUB

FUNCTION counter
    STATIC calls
    calls = calls + 1
    counter = calls
END FUNCTION

SUB tally
    SHARED shared.count AS INTEGER
    shared.count = shared.count + 1
END SUB

FUNCTION early (x)
    early = 1
    IF x > 0 THEN early = -1: EXIT FUNCTION
END FUNCTION

FUNCTION total (a())
    FOR i = LBOUND(a) TO UBOUND(a)
        t = t + a(i)
    NEXT
    total = t
END FUNCTION

FUNCTION locals.apart
    locals.apart = k
    k = 99
END FUNCTION
