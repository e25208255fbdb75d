' expect: Critical Error #300: Line:4
DIM m AS _MEM
m = _MEMNEW(10)
v& = _MEMGET(m, m.OFFSET + 7, LONG)
SYSTEM
