' Driven by files_e2e: INPUT$(3) takes three key presses unechoed; F1 gives its 0 byte.
PRINT "ready"
k$ = INPUT$(3)
PRINT "got"; LEN(k$); ASC(k$); ASC(MID$(k$, 2)); ASC(RIGHT$(k$, 1))
DO: LOOP WHILE INKEY$ = ""
SYSTEM
