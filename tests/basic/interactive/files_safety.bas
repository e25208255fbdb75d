' Data safety: 10,000 lines with PRINT #, then the program waits to be closed. A second
' copy finds the lock file taken (LOCK READ WRITE) and records the error it got.
ON ERROR GOTO refused
OPEN "safety.lock" FOR RANDOM LOCK READ WRITE AS #2
OPEN "safety.txt" FOR OUTPUT AS #1
FOR i = 1 TO 10000
    PRINT #1, "line"; i
NEXT
PRINT "written"
DO
    SLEEP 1
LOOP

refused:
OPEN "refused.txt" FOR OUTPUT AS #3
PRINT #3, ERR
CLOSE #3
SYSTEM
