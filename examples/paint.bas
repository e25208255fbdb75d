' Paint: drag with the left mouse button held to paint, with the right one to rub
' out; the wheel changes the colour. Any key ends the program.
SCREEN 12
ink = 14
COLOR 15: PRINT "Drag to paint (left), rub out (right); wheel: colour; a key ends."
DO
    DO WHILE _MOUSEINPUT
        x = _MOUSEX: y = _MOUSEY
        ink = (ink + _MOUSEWHEEL + 14) MOD 15 + 1
        IF y < 20 THEN
            held = 0
        ELSEIF _MOUSEBUTTON(1) THEN
            ' A stroke 7 pixels wide from the last point, so fast drags leave no gaps.
            IF held = 0 THEN lastx = x: lasty = y
            FOR d = -3 TO 3
                LINE (lastx + d, lasty - 3)-(x + d, y - 3), ink
                LINE (lastx + d, lasty + 3)-(x + d, y + 3), ink
                LINE (lastx - 3, lasty + d)-(x - 3, y + d), ink
                LINE (lastx + 3, lasty + d)-(x + 3, y + d), ink
            NEXT
            LINE (x - 3, y - 3)-(x + 3, y + 3), ink, BF
            held = 1: lastx = x: lasty = y
        ELSE
            held = 0
            IF _MOUSEBUTTON(2) THEN LINE (x - 4, y - 4)-(x + 4, y + 4), 0, BF
        END IF
    LOOP
    _LIMIT 100
LOOP WHILE INKEY$ = ""
SYSTEM
