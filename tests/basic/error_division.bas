' expect: Division by zero
a = 0
PRINT 1 / a
SYSTEM
