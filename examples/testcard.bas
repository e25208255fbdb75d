' A test card of the graphics statements, on SCREEN 12 and then on SCREEN 13: styled
' lines, boxes, circles and arcs, a pie slice, PAINT, a DRAW figure with turns and
' scaling, and a GET/PUT sprite moved with XOR over a background. A key goes on.
DECLARE SUB slide_ball (x1%, x2%, top%, bottom%, r%, stripes%, fill%)
DIM SHARED ball%(200)

SCREEN 12
LOCATE 1, 2: PRINT "Test card, SCREEN 12"
' Styled lines
styles& = 0
FOR i = 0 TO 5
    READ styles&
    LINE (16, 40 + i * 8)-(300, 40 + i * 8), 15, , styles&
NEXT
DATA &HFFFF, &HAAAA, &HF0F0, &HFF00, &HCCCC, &H8888
LINE (16, 96)-(300, 150), 14, , &HF0F0
LINE (-40, 150)-(300, 96), 12, , &HFF00
' Boxes
LINE (330, 40)-(420, 100), 14, B
LINE (440, 40)-(530, 100), 4, BF
LINE (550, 40)-STEP(70, 60), 10, B, &HAAAA
' Circles, an arc, an ellipse and a pie slice
CIRCLE (80, 240), 60, 11
CIRCLE (80, 240), 40, 10, 0, 3.14159
CIRCLE (230, 240), 60, 13, , , .5
CIRCLE (380, 240), 60, 12, -.5, -2.5
' PAINT inside an outline
CIRCLE (540, 240), 55, 2
PAINT (540, 240), 9, 2
LINE (500, 230)-(580, 250), 2, B
PAINT (540, 240), 14, 2
' A DRAW figure: a square, scaled, and a star turned step by step
DRAW "BM40,330 C15 S8 R20 D20 L20 U20 S4"
FOR a = 0 TO 330 STEP 30
    DRAW "BM150,380 TA" + STR$(a) + " C" + STR$(1 + a \ 30) + " NU40"
NEXT
DRAW "TA0 BM250,340 C6 E20 F20 G20 H20 BR10 P14,6"
' A view with upward y
VIEW (300, 320)-(460, 440), 1, 15
WINDOW (0, -1.2)-(6.2832, 1.2)
FOR t! = 0 TO 6.2832 STEP .02
    PSET (t!, SIN(t!)), 14
NEXT
LINE (0, 0)-(6.2832, 0), 7, , &HCCCC
VIEW
WINDOW
slide_ball 480, 630, 320, 470, 8, 8, 12
PUT (490, 330), ball%, PSET
PUT (520, 330), ball%, OR
SLEEP

SCREEN 13
LOCATE 1, 2: PRINT "Test card, SCREEN 13"
' The 256 colours
FOR c = 0 TO 255
    x = 8 + (c MOD 16) * 6: y = 16 + (c \ 16) * 6
    LINE (x, y)-STEP(5, 5), c, BF
NEXT
LINE (7, 15)-(104, 112), 15, B
' Styled lines and a box
LINE (120, 16)-(310, 16), 15, , &HAAAA
LINE (120, 20)-(310, 40), 40, , &HF0F0
LINE (120, 44)-(200, 70), 44, B
' Circles squeezed by the mode's aspect, an arc and a pie slice
CIRCLE (250, 90), 40, 48
CIRCLE (250, 90), 25, 52, .5, 2.5
CIRCLE (160, 110), 30, 36, -.3, -5.5
' PAINT
CIRCLE (40, 160), 25, 32
PAINT (40, 160), 104, 32
' DRAW with scaling and turns
DRAW "BM110,150 C14 S4 R20 D20 L20 U20"
DRAW "BM180,160 S2 C56 TA45 R30 D30 L30 U30 TA0"
slide_ball 220, 310, 140, 195, 6, 24, 40
PUT (230, 145), ball%
SLEEP
END

' A ball drawn in the bottom left corner, taken with GET and moved with XOR over
' stripes between x1 and x2; it stays where it ends.
SUB slide_ball (x1%, x2%, top%, bottom%, r%, stripes%, fill%)
    FOR x = x1% TO x2% STEP 2 * r% - 4
        LINE (x, top%)-(x + r% \ 2, bottom%), stripes%, BF
    NEXT
    cy = bottom% - r%
    CIRCLE (r% + 2, cy), r%, 15
    PAINT (r% + 2, cy), fill%, 15
    GET (2, cy - r%)-(2 * r% + 2, cy + r%), ball%
    LINE (2, cy - r%)-(2 * r% + 2, cy + r%), 0, BF
    y = (top% + bottom%) \ 2
    FOR x = x1% TO x2% - 4 * r% STEP r% \ 2 + 1
        PUT (x, y), ball%, XOR
        PUT (x, y), ball%, XOR
    NEXT
    PUT (x2% - 4 * r%, y), ball%, XOR
END SUB
