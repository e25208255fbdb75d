' Machine code: routines POKEd into memory and run with CALL ABSOLUTE, and the mouse
' services of CALL INTERRUPT and CALL INTERRUPTX.
DECLARE SUB check (what$, got&, want&)
DECLARE SUB poke.code (at%, code$)
TYPE RegType
    ax AS INTEGER
    bx AS INTEGER
    cx AS INTEGER
    dx AS INTEGER
    bp AS INTEGER
    si AS INTEGER
    di AS INTEGER
    flags AS INTEGER
END TYPE
TYPE RegTypeX
    ax AS INTEGER
    bx AS INTEGER
    cx AS INTEGER
    dx AS INTEGER
    bp AS INTEGER
    si AS INTEGER
    di AS INTEGER
    flags AS INTEGER
    ds AS INTEGER
    es AS INTEGER
END TYPE
DIM SHARED failures AS INTEGER
DIM inregs AS RegType, outregs AS RegType, xregs AS RegTypeX

' MOV AX,1234h / MOV [0],AX / RETF: stores in the data segment, where PEEK looks
DEF SEG = &H2000
poke.code 0, "B8 34 12 A3 00 00 CB"
CALL ABSOLUTE(0)
DEF SEG
check "word stored at DS:0", PEEK(0) + 256& * PEEK(1), &H1234

' The arguments are words on the stack, the last one nearest:
' MOV BP,SP / MOV AX,[BP+4] / MOV [2],AX / MOV AX,[BP+6] / MOV [4],AX / RETF
DEF SEG = &H2000
poke.code 16, "89 E5 8B 46 04 A3 02 00 8B 46 06 A3 04 00 CB"
first% = 300: second% = -2
CALL ABSOLUTE(first%, BYVAL second%, 16)
DEF SEG
check "first argument", PEEK(4) + 256& * PEEK(5), 300
check "second argument", PEEK(2) + 256& * PEEK(3), 65534

' A routine that asks the mouse driver for a reset from inside: MOV AX,0 / INT 33h /
' MOV [6],AX / MOV [8],BX / RETF
DEF SEG = &H2000
poke.code 48, "B8 00 00 CD 33 A3 06 00 89 1E 08 00 CB"
CALL ABSOLUTE(48)
DEF SEG
check "INT 33h from code: AX", PEEK(6) + 256& * PEEK(7), 65535
check "INT 33h from code: BX", PEEK(8), 2

inregs.ax = 0
CALL INTERRUPT(&H33, inregs, outregs)
check "reset AX", outregs.ax, -1
check "reset BX", outregs.bx, 2
inregs.ax = 3
CALL INTERRUPT(&H33, inregs, outregs)
check "no button held", outregs.bx, 0
inregs.ax = 5: inregs.bx = 6: inregs.cx = 7: inregs.dx = 8: inregs.si = 9: inregs.di = 10
CALL INTERRUPT(&H10, inregs, outregs)
check "INT 10h leaves CX", outregs.cx, 7
check "INT 10h leaves DI", outregs.di, 10
xregs.ax = 0: xregs.ds = &H1234: xregs.es = -1
CALL INTERRUPTX(&H33, xregs, xregs)
check "INTERRUPTX reset", xregs.ax, -1
check "INTERRUPTX keeps DS", xregs.ds, &H1234
check "INTERRUPTX keeps ES", xregs.es, -1

IF failures THEN ERROR 200
SYSTEM

SUB check (what$, got&, want&)
    IF got& <> want& THEN PRINT "FAIL "; what$; got&; want&: failures = failures + 1
END SUB

' Pokes hexadecimal bytes separated by spaces from offset at% of the DEF SEG segment.
SUB poke.code (at%, code$)
    FOR i% = 1 TO LEN(code$) STEP 3
        POKE at% + (i% - 1) \ 3, VAL("&H" + MID$(code$, i%, 2))
    NEXT
END SUB
