' Paint: drag with the left mouse button held to paint, with the right one to rub
' out; the wheel changes the colour. Any key ends the program.
SCREEN 12
ink = 14
COLOR 15: PRINT "Drag to paint (left), rub out (right); wheel: colour; a key ends."
DO
    DO WHILE _MOUSEINPUT
        row = _MOUSEY \ 16 + 1: col = _MOUSEX \ 8 + 1
        ink = (ink + _MOUSEWHEEL + 14) MOD 15 + 1
        IF row > 1 AND row < 30 THEN
            IF _MOUSEBUTTON(1) THEN COLOR ink: LOCATE row, col: PRINT CHR$(219);
            IF _MOUSEBUTTON(2) THEN LOCATE row, col: PRINT " ";
        END IF
    LOOP
    _LIMIT 100
LOOP WHILE INKEY$ = ""
SYSTEM
