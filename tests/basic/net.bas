' TCP/IP connections: a host, a client and the accepted connection in one program,
' with the file statements on connection handles.
DECLARE SUB checks (what$, got$, want$)
DECLARE SUB check (what$, got#, want#)
DECLARE FUNCTION arrived$ (h AS LONG, count AS LONG)
DECLARE SUB waitlof (h AS LONG, count AS LONG)
DIM SHARED failures AS INTEGER, code AS INTEGER

' a free port: from a random start, the first one a host can open
RANDOMIZE TIMER
port = 20000 + INT(RND * 30000)
DO
    host& = _OPENHOST("TCP/IP:" + LTRIM$(STR$(port)))
    IF host& = 0 THEN port = port + 1
LOOP WHILE host& = 0
p$ = LTRIM$(STR$(port))
check "a host handle is negative", SGN(host&), -1
check "nobody waiting", _OPENCONNECTION(host&), 0

client& = _OPENCLIENT("tcp/ip:" + p$ + ":127.0.0.1")
check "a client handle is negative", SGN(client&), -1
start# = TIMER
DO
    conn& = _OPENCONNECTION(host&)
LOOP WHILE conn& = 0 AND TIMER - start# < 10
check "the host accepts", SGN(conn&), -1

a$ = "AB": PUT #client&, , a$
a$ = "CD": PUT #client&, , a$
checks "two PUTs arrive in order", arrived$(conn&, 4), "ABCD"
b$ = "back": PUT #conn&, , b$
checks "the accepted end answers", arrived$(client&, 4), "back"

' a 4-byte integer whose last byte comes later
whole$ = MKL$(123456789)
part$ = LEFT$(whole$, 3): PUT #client&, , part$
waitlof conn&, 3
check "LOF counts buffered bytes", LOF(conn&), 3
v& = 7
GET #conn&, , v&
check "a short GET leaves the variable", v&, 7
check "EOF after a short GET", EOF(conn&), -1
part$ = RIGHT$(whole$, 1): PUT #client&, , part$
waitlof conn&, 4
GET #conn&, , v&
check "the integer once whole", v&, 123456789
check "EOF after a whole GET", EOF(conn&), 0
check "LOF after it", LOF(conn&), 0

' a fixed-length string takes its length and leaves the rest buffered
DIM four AS STRING * 4
a$ = "WXYZ12": PUT #client&, , a$
waitlof conn&, 6
GET #conn&, , four
checks "a fixed-length GET", four, "WXYZ"
check "the rest stays", LOF(conn&), 2
GET #conn&, , four
checks "too few bytes leave it", four, "WXYZ"
GET #conn&, , b$
checks "a string GET takes the rest", b$, "12"

ON ERROR GOTO handler
code = 0: x& = _OPENCLIENT("TCP/IP:80")
check "a client address without a host", code, 5
code = 0: x& = _OPENHOST("UDP:80")
check "another protocol", code, 5
code = 0: x& = _OPENCLIENT("TCP/IP:70000:127.0.0.1")
check "a port above 65535 gives 0", x&, 0
check "without an error", code, 0
code = 0: x& = _OPENCONNECTION(client&)
check "accepting on a client", code, 258
code = 0: n = LOF(host&)
check "LOF of a host", code, 52
code = 0: PUT #-100, , a$
check "PUT to no connection", code, 52

CLOSE client&
code = 0: GET #conn&, , a$
checks "a closed peer sends nothing", a$, ""
check "and is no error", code, 0
CLOSE
code = 0: n = LOF(conn&)
check "CLOSE alone closes connections", code, 52
x& = _OPENCLIENT("TCP/IP:" + p$ + ":localhost")
check "but the host still listens", SGN(x&), -1
CLOSE x&
CLOSE host&
x& = _OPENCLIENT("TCP/IP:" + p$ + ":localhost")
check "a closed host listens no more", x&, 0

IF failures THEN ERROR 200
SYSTEM

handler:
code = ERR
RESUME NEXT

' Everything that arrives on h until count bytes have come (10 seconds at most).
FUNCTION arrived$ (h AS LONG, count AS LONG)
    t# = TIMER
    DO
        GET #h, , s$
        all$ = all$ + s$
    LOOP WHILE LEN(all$) < count AND TIMER - t# < 10
    arrived$ = all$
END FUNCTION

SUB waitlof (h AS LONG, count AS LONG)
    t# = TIMER
    DO WHILE LOF(h) < count AND TIMER - t# < 10: LOOP
END SUB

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
