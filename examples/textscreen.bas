' A text-screen demo: COLOR, LOCATE and boxes of code-page-437 line characters.
DECLARE SUB box (top, left, bottom, right, colour)
SCREEN 0
COLOR 7, 0
CLS
box 2, 5, 8, 40, 14
box 10, 20, 20, 70, 11
COLOR 15, 0
LOCATE 5, 10: PRINT "Marrowvale runtime"
LOCATE 15, 32: PRINT "Text screen demo"
FOR c = 1 TO 15
    COLOR c, 0
    LOCATE 22, 4 * c: PRINT CHR$(219); CHR$(219);
NEXT
COLOR 7, 0
LOCATE 24, 1: PRINT "Press a key";
SLEEP
END

SUB box (top, left, bottom, right, colour)
    COLOR colour, 0
    LOCATE top, left: PRINT CHR$(201); STRING$(right - left - 1, 205); CHR$(187);
    FOR r = top + 1 TO bottom - 1
        LOCATE r, left: PRINT CHR$(186); SPACE$(right - left - 1); CHR$(186);
    NEXT
    LOCATE bottom, left: PRINT CHR$(200); STRING$(right - left - 1, 205); CHR$(188);
END SUB
