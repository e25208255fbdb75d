' expect: Unhandled Error #9: Line:4
DIM a(5)
a(5) = 1
a(6) = 2
SYSTEM
