' expect: Unknown Opcode \(90\)
' A NOP is outside the interpreter's instructions: the box, then exit code 86.
DEF SEG = &H2000
POKE 0, &H90
CALL ABSOLUTE(0)
PRINT "never"
SYSTEM
