' expect: Critical Error #308: Line:7
REDIM a(10) AS LONG
DIM m AS _MEM
m = _MEM(a())
_MEMPUT m, m.OFFSET + 40, 5 AS LONG
ERASE a
_MEMPUT m, m.OFFSET, 1 AS LONG
SYSTEM
