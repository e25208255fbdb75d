' expect: Unhandled Error #3: Line:3
PRINT "before"
RETURN
SYSTEM
