' expect: Critical Error #305: Line:6
DIM a AS _MEM, b AS _MEM
a = _MEMNEW(10)
b = _MEMNEW(10)
_MEMFREE a
_MEMCOPY a, a.OFFSET, 10 TO b, b.OFFSET
SYSTEM
