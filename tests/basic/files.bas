' Files: OPEN in both forms, PRINT #, WRITE #, INPUT #, LINE INPUT #, GET and PUT with
' records of a TYPE, FIELD with LSET and RSET, SEEK, LOC, LOF, EOF, LOCK, CLOSE.
DECLARE SUB checks (what$, got$, want$)
DECLARE SUB check (what$, got#, want#)
DIM SHARED failures AS INTEGER
TYPE Part
    code AS INTEGER
    price AS DOUBLE
    label AS STRING * 6
END TYPE

ON ERROR GOTO trap
OPEN "basic_files_seq.tmp" FOR OUTPUT AS #1
PRINT #1, "alpha"; 42; -7
PRINT #1, "x", "y"
WRITE #1, "quoted, text", 3.5, -2
PRINT #1, USING "##.## & "; 3.14159; "end"
CLOSE #1

OPEN "I", #2, "basic_files_seq.tmp"
LINE INPUT #2, l$
checks "PRINT # of a string and numbers", l$, "alpha 42 -7 "
LINE INPUT #2, l$
checks "PRINT # zones", l$, "x             y"
INPUT #2, a$, b, c%
checks "WRITE # quotes strings", a$, "quoted, text"
check "WRITE # numbers", b, 3.5
check "WRITE # integers", c%, -2
LINE INPUT #2, l$
checks "PRINT # USING", l$, " 3.14 end "
check "EOF at the end", EOF(2), -1
LINE INPUT #2, l$
check "LINE INPUT # at the end raises 62", lasterr, 62
CLOSE

f = FREEFILE
check "FREEFILE after CLOSE", f, 1
OPEN "basic_files_seq.tmp" FOR APPEND AS #f
PRINT #f, "appended"
CLOSE #f
OPEN "basic_files_seq.tmp" FOR INPUT AS #1
n = 0
DO WHILE NOT EOF(1)
    LINE INPUT #1, l$
    n = n + 1
LOOP
check "APPEND keeps the lines", n, 5
checks "the appended line", l$, "appended"
OPEN "basic_files_seq.tmp" FOR INPUT AS #1
check "OPEN of a used number raises 55", lasterr, 55
CLOSE #1
OPEN "basic_files_missing.tmp" FOR INPUT AS #1
check "a missing INPUT file raises 53", lasterr, 53

DIM p AS Part, q AS Part
OPEN "basic_files_parts.tmp" FOR OUTPUT AS #1: CLOSE #1
OPEN "basic_files_parts.tmp" FOR RANDOM AS #1 LEN = 16
FOR i = 1 TO 3
    p.code = i * 10: p.price = i * 1.25: p.label = "part" + STR$(i)
    PUT #1, i, p
NEXT
check "LOF of three packed records", LOF(1), 48
GET #1, 2, q
check "GET of a record: integer", q.code, 20
check "GET of a record: double", q.price, 2.5
checks "GET of a record: fixed string", q.label, "part 2"
check "LOC after GET", LOC(1), 3
SEEK #1, 1
GET #1, , q
check "GET after SEEK", q.code, 10
check "SEEK()", SEEK(1), 2
LOCK #1, 1 TO 2
UNLOCK #1, 1 TO 2
CLOSE #1

OPEN "basic_files_field.tmp" FOR RANDOM AS #1 LEN = 12
FIELD #1, 4 AS n$, 8 AS t$
LSET n$ = "ab"
RSET t$ = "right"
PUT #1, 1
LSET n$ = "zz"
GET #1, 1
checks "FIELD with LSET", n$, "ab  "
checks "FIELD with RSET", t$, "   right"
CLOSE #1
OPEN "basic_files_field.tmp" FOR BINARY AS #1
x$ = SPACE$(12)
GET #1, 1, x$
checks "the record's bytes", x$, "ab     right"
y% = 0
PUT #1, 13, y%
check "PUT of an integer grows the file", LOF(1), 14
CLOSE

IF failures THEN ERROR 200
SYSTEM

trap:
lasterr = ERR
RESUME NEXT

SUB checks (what$, got$, want$)
    IF got$ <> want$ THEN
        PRINT "FAIL "; what$; ": expected ["; want$; "] got ["; got$; "]"
        failures = failures + 1
    END IF
END SUB

SUB check (what$, got#, want#)
    IF got# <> want# THEN
        PRINT "FAIL "; what$; ": expected"; want#; "got"; got#
        failures = failures + 1
    END IF
END SUB
