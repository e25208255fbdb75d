' expect: Unhandled Error #5: Line:3
PRINT "DRAW needs a graphics screen"
DRAW "R10"
SYSTEM
