' Driven by translator_e2e: F1 is trapped by ON KEY(1) GOSUB; the count shows on screen.
ON KEY(1) GOSUB pressed
KEY(1) ON
PRINT "ready"
DO: LOOP UNTIL hits > 0
KEY(1) OFF
PRINT "trapped"; hits
DO: LOOP WHILE INKEY$ = ""
SYSTEM

pressed:
hits = hits + 1
RETURN
