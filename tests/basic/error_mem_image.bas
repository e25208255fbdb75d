' expect: Critical Error #308: Line:5
DIM m AS _MEM
m = _MEMIMAGE(0)
SCREEN 12
_MEMPUT m, m.OFFSET, 1 AS _BYTE
PRINT "not reached"
SYSTEM
