' SUBs, FUNCTIONs, SELECT CASE and an error handler.
DECLARE FUNCTION grade$ (score)
DECLARE SUB show (who$, score)
ON ERROR GOTO handler

show "Ada", 91
show "Brian", 78
show "Cleo", 55
PRINT
PRINT "The square root of -1:"
x = SQR(-1)
PRINT "Error"; code; "was handled and the program went on."
END

handler:
code = ERR
RESUME NEXT

FUNCTION grade$ (score)
    SELECT CASE score
        CASE IS >= 90: grade$ = "A"
        CASE 75 TO 89: grade$ = "B"
        CASE 60 TO 74: grade$ = "C"
        CASE ELSE: grade$ = "F"
    END SELECT
END FUNCTION

SUB show (who$, score)
    PRINT who$; TAB(10); score; TAB(20); "grade "; grade$(score)
END SUB
