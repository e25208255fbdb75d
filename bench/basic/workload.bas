' A string-and-number workload, timed against workload_hand.cpp, its translation by hand.
DIM total AS DOUBLE, count AS LONG, i AS LONG
FOR i = 1 TO 3000000
    s$ = STR$(i MOD 1000)
    total = total + VAL(s$) * 1.5
    IF LEN(s$) > 3 THEN count = count + 1
    t$ = LEFT$(s$, 2) + "x"
NEXT
SYSTEM
