' Graphics statements: each form parses, runs and leaves the pixels that POINT reads.
DECLARE SUB check (what$, got#, want#)
DIM SHARED failures AS INTEGER, first$
ON ERROR GOTO trap

SCREEN 12
PSET (10, 10), 4
check "PSET", POINT(10, 10), 4
PSET STEP(5, 0)
check "PSET STEP with the foreground colour", POINT(15, 10), 15
PRESET (15, 10)
check "PRESET takes the background", POINT(15, 10), 0
check "POINT(2) is the cursor's x", POINT(2), 15
LINE (0, 20)-(15, 20), 2, , &HAAAA
check "a styled line draws its first pixel", POINT(0, 20), 2
check "and leaves the second", POINT(1, 20), 0
LINE -STEP(0, 5), 3
check "LINE from the cursor", POINT(15, 25), 3
LINE (30, 30)-(40, 40), 5, B
check "B draws the corner", POINT(40, 40), 5
check "B leaves the inside", POINT(35, 35), 0
LINE (30, 30)-STEP(10, 10), 6, BF
check "BF fills", POINT(35, 35), 6
CIRCLE (100, 100), 20, 7
check "CIRCLE's right extreme", POINT(120, 100), 7
CIRCLE STEP(0, 0), 10, 8, 0, 3.14159
check "an upper half", POINT(100, 90), 8
check "no lower half", POINT(100, 110), 0
PAINT (100, 100), 9, 7
check "PAINT stops at its border", POINT(100, 115), 9
check "PAINT stays inside", POINT(100, 125), 0
DRAW "BM200,200 C10 R10 D10 L10 U10"
check "DRAW's square", POINT(210, 210), 10
check "DRAW's cursor comes back", POINT(2), 200
t$ = "C11 R5"
DRAW t$ + "D5"
check "DRAW with a string expression", POINT(205, 205), 11
part$ = "R5"
DRAW "BM300,100 C12 X" + VARPTR$(part$) + ";"
check "DRAW runs a substring", POINT(305, 100), 12
n% = 4
DRAW "D=" + VARPTR$(n%) + ";"
check "DRAW takes a variable's value", POINT(305, 104), 12
check "and stops there", POINT(305, 105), 0
DIM pic%(100)
GET (30, 30)-(40, 40), pic%
check "GET's width field", pic%(0), 11
check "GET's height", pic%(1), 11
PUT (300, 300), pic%, PSET
check "PUT PSET", POINT(305, 305), 6
PUT (300, 300), pic%
check "PUT XOR twice clears", POINT(305, 305), 0
DIM row&(10)
GET (0, 20)-(7, 20), row&(2)
check "GET into an element", row&(2), 65544
VIEW (400, 400)-(499, 449), 1, 15
PSET (0, 0), 12
check "VIEW moves the origin", POINT(0, 0), 12
VIEW SCREEN (400, 400)-(499, 449)
check "POINT outside the viewport", POINT(0, 0), -1
VIEW
WINDOW (0, 0)-(1, 1)
PSET (1, 1), 13
check "WINDOW's y goes up", POINT(0), 639
check "the top row", POINT(1), 0
WINDOW SCREEN (0, 0)-(1, 1)
check "the cursor keeps its pixel", POINT(1), 0
PSET (1, 1), 13
check "WINDOW SCREEN's y goes down", POINT(1), 479
WINDOW
caught = 0: CIRCLE (10, 10), 5, 1, 7
check "CIRCLE with an angle above 2 pi", caught, 5
caught = 0: DRAW "Q"
check "an unknown DRAW command", caught, 5
caught = 0: PUT (630, 470), pic%, PSET
check "PUT off the image", caught, 5
PUT (630, 470), pic%, _CLIP PSET
check "PUT _CLIP draws the visible part", POINT(635, 475), 6

ON ERROR GOTO 0
IF failures THEN
    SCREEN 0
    PRINT failures; "failures, the first: "; first$
    ERROR 200
END IF
SYSTEM

trap:
caught = ERR
RESUME NEXT

SUB check (what$, got#, want#)
    IF got# <> want# THEN
        IF failures = 0 THEN first$ = what$ + STR$(got#) + " <>" + STR$(want#)
        failures = failures + 1
    END IF
END SUB
