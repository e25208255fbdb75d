10 REM A line-numbered program as the old collections print them
20 DEFINT I-K: CONST TOP = 3
30 DIM SHARED failures AS INTEGER
40 REMARKABLE: THIS LINE IS A REMARK
50 READ N: T = 0
60 FOR I = 1 TO N: READ V: T = T + V: NEXT
70 IF T <> 60 THEN PRINT "FAIL DATA": failures = failures + 1
80 READ W$, X$: IF W$ + X$ <> "HELLO, WORLD" THEN PRINT "FAIL STRINGS": failures = failures + 1
90 RESTORE 500: READ N: IF N <> 3 THEN PRINT "FAIL RESTORE": failures = failures + 1
100 J = 0
110 J = J + 1: IF J < TOP THEN 110
120 IF J <> 3 THEN ?"FAIL IF THEN LINE": failures = failures + 1
130 K = 2.5: IF K <> 2 THEN PRINT"FAIL DEFINT": failures = failures + 1
140 ON ERROR GOTO 900
150 ERROR 5
160 IF E <> 5 OR L <> 150 THEN PRINT "FAIL ERL"; E; L: failures = failures + 1
170 A = 1: B = 2: SWAP A, B: IF A <> 2 OR B <> 1 THEN PRINT "FAIL SWAP": failures = failures + 1
180 LET Z = UNSET + 1: IF Z <> 1 THEN PRINT "FAIL UNSET": failures = failures + 1
190 GOSUB 300: IF G <> 1 THEN PRINT "FAIL GOSUB": failures = failures + 1
200 ON ERROR GOTO 0: IF failures THEN ERROR 200
210 SYSTEM
300 G = 1: RETURN
500 DATA 3, 10, 20, 30
510 DATA "HELLO, ", WORLD
900 E = ERR: L = ERL: RESUME NEXT
