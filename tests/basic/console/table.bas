10 REM A multiplication table as the old books print it: odd rows only, up to N
20 INPUT "HOW MANY ROWS"; N
30 FOR I = 1 TO N
40 IF I MOD 2 = 0 THEN NEXT I: GOTO 100
50 PRINT I; "|";
60 FOR J = 1 TO 5
70 PRINT TAB(4 * J + 2); I * J;
80 NEXT J: PRINT
90 NEXT I
100 PRINT "DONE"
110 END
