' Shows what the mouse functions report, for the end-to-end tests: the position and
' buttons of the newest entry, the wheel and raw movement summed over all entries.
' M moves the pointer to column 40, row 12; Q ends.
PRINT "mouse probe"
DO
    DO WHILE _MOUSEINPUT
        wheel = wheel + _MOUSEWHEEL
        mx = mx + _MOUSEMOVEMENTX: my = my + _MOUSEMOVEMENTY
    LOOP
    LOCATE 2, 1
    PRINT "X="; _MOUSEX; "Y="; _MOUSEY; "B="; _MOUSEBUTTON(1); _MOUSEBUTTON(2); _MOUSEBUTTON(3);
    PRINT "W="; wheel; "M="; mx; my; SPACE$(8)
    k$ = INKEY$
    IF k$ = "m" THEN _MOUSEMOVE 40, 12
    _LIMIT 100
LOOP UNTIL k$ = "q"
SYSTEM
