' CHAIN of a program that exists only as BASIC source: its path comes as COMMAND$.
SCREEN 12
PRINT "BEFORE THE CHAIN"
CHAIN COMMAND$
