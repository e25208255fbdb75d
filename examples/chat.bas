' Chat on localhost: the first copy started hosts the chat, later copies join it.
' Every line typed goes to everyone in the chat; Esc leaves.
' Command line: [port [name]]; port 7319 and the name "guest" when not given.
DECLARE SUB showline (text$)
DECLARE SUB relay (text$, source AS INTEGER)
CONST MAXCONNS = 16
DIM SHARED shown$(1 TO 20), inbuf$(1 TO MAXCONNS)
DIM SHARED conn(1 TO MAXCONNS) AS LONG, conns AS INTEGER

args$ = LTRIM$(RTRIM$(COMMAND$))
port$ = "7319": myname$ = "guest"
IF LEN(args$) > 0 THEN
    gap = INSTR(args$, " ")
    IF gap > 0 THEN
        port$ = LEFT$(args$, gap - 1)
        myname$ = LTRIM$(MID$(args$, gap + 1))
    ELSE
        port$ = args$
    END IF
END IF

COLOR 14, 1
title$ = " Chat on port " + port$ + " - you are " + myname$ + " - Esc leaves"
LOCATE 1, 1: PRINT LEFT$(title$ + SPACE$(80), 80);
COLOR 7, 0
ishost = 0
c = _OPENCLIENT("TCP/IP:" + port$ + ":localhost")
IF c <> 0 THEN
    conns = 1: conn(1) = c
    showline "Joined the chat on port " + port$
ELSE
    host = _OPENHOST("TCP/IP:" + port$)
    IF host = 0 THEN
        showline "Cannot use port " + port$ + ": press a key"
        SLEEP
        SYSTEM
    END IF
    ishost = -1
    showline "Hosting the chat on port " + port$
END IF

typed$ = ""
DO
    IF ishost THEN
        c = _OPENCONNECTION(host)
        IF c <> 0 AND conns < MAXCONNS THEN
            conns = conns + 1: conn(conns) = c
            showline "A guest joined"
        ELSEIF c <> 0 THEN
            CLOSE c
        END IF
    END IF
    FOR i = 1 TO conns
        GET #conn(i), , got$
        inbuf$(i) = inbuf$(i) + got$
        lf = INSTR(inbuf$(i), CHR$(10))
        DO WHILE lf > 0
            msg$ = LEFT$(inbuf$(i), lf - 1)
            inbuf$(i) = MID$(inbuf$(i), lf + 1)
            showline msg$
            IF ishost THEN relay msg$, i
            lf = INSTR(inbuf$(i), CHR$(10))
        LOOP
    NEXT
    k$ = INKEY$
    IF k$ = CHR$(27) THEN EXIT DO
    IF k$ = CHR$(13) THEN
        IF LEN(typed$) > 0 THEN
            msg$ = myname$ + ": " + typed$
            showline msg$
            relay msg$, 0
            typed$ = ""
        END IF
    ELSEIF k$ = CHR$(8) THEN
        IF LEN(typed$) > 0 THEN typed$ = LEFT$(typed$, LEN(typed$) - 1)
    ELSEIF LEN(k$) = 1 THEN
        IF ASC(k$) >= 32 AND LEN(typed$) < 70 THEN typed$ = typed$ + k$
    END IF
    LOCATE 24, 1: PRINT "> "; typed$; SPACE$(77 - LEN(typed$));
    _LIMIT 60
LOOP
CLOSE
SYSTEM

' Shows a line under the others, the oldest leaving at the top.
SUB showline (text$)
    FOR i = 1 TO 19: shown$(i) = shown$(i + 1): NEXT
    shown$(20) = LEFT$(text$, 80)
    FOR i = 1 TO 20
        LOCATE i + 2, 1: PRINT shown$(i); SPACE$(80 - LEN(shown$(i)));
    NEXT
END SUB

' Sends a line to every connection but the one it came from (0: typed here).
SUB relay (text$, source AS INTEGER)
    out$ = text$ + CHR$(10)
    FOR i = 1 TO conns
        IF i <> source THEN PUT #conn(i), , out$
    NEXT
END SUB
