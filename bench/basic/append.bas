' The accumulating loop: a$ = a$ + ... over ROUNDS rounds (the first argument, 200000 by default).
rounds& = VAL(COMMAND$)
IF rounds& = 0 THEN rounds& = 200000
FOR i& = 1 TO rounds&
    a$ = a$ + CHR$(65 + i& MOD 26)
NEXT
IF LEN(a$) <> rounds& THEN ERROR 200
SYSTEM
