'$CONSOLE
' Echo host of the connection load test: listens on a free port, says which on its
' first line, and sends back every byte each connection brings until each of the
' clients has had its share. Command line: clients, bytes per client.
args$ = COMMAND$
gap = INSTR(args$, " ")
IF gap = 0 THEN PRINT "usage: echo_host clients bytes": SYSTEM
clients = VAL(LEFT$(args$, gap - 1))  ' VAL would read "50 1048576" as one number
share# = VAL(MID$(args$, gap + 1))
IF clients < 1 OR share# < 1 THEN PRINT "usage: echo_host clients bytes": SYSTEM

RANDOMIZE TIMER
port = 20000 + INT(RND * 30000)
DO
    host& = _OPENHOST("TCP/IP:" + LTRIM$(STR$(port)))
    IF host& = 0 THEN port = port + 1
LOOP WHILE host& = 0
PRINT "port"; port

DIM conn(1 TO clients) AS LONG, echoed(1 TO clients) AS DOUBLE
opened = 0: finished = 0
DO
    IF opened < clients THEN
        c& = _OPENCONNECTION(host&)
        IF c& <> 0 THEN opened = opened + 1: conn(opened) = c&
    END IF
    moved = 0
    FOR i = 1 TO opened
        IF conn(i) <> 0 THEN
            GET #conn(i), , s$
            IF LEN(s$) > 0 THEN
                PUT #conn(i), , s$
                echoed(i) = echoed(i) + LEN(s$)
                moved = -1
                IF echoed(i) >= share# THEN CLOSE conn(i): conn(i) = 0: finished = finished + 1
            END IF
        END IF
    NEXT
    IF NOT moved THEN _DELAY 0.001
LOOP UNTIL finished = clients
PRINT "echoed"; clients; "connections"
SYSTEM
