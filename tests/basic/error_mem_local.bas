' expect: Critical Error #308: Line:6
DECLARE FUNCTION leak (b AS _MEM)
DIM m AS _MEM
x = leak(m)
PRINT "the local ended with the call"
v& = _MEMGET(m, m.OFFSET, LONG)
PRINT "not reached"
SYSTEM

FUNCTION leak (b AS _MEM)
    DIM k AS LONG
    b = _MEM(k)
    leak = 1
END FUNCTION
