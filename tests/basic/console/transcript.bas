'$CONSOLE
' A console program fed from standard input: zones, TAB, SPC, numbers, INPUT's prompt.
PRINT "a", "b", "c"
PRINT "x"; TAB(6); "y"; SPC(2); "z"
PRINT 1; -2; 3.5; 1E+20; 1 / 3
INPUT "Name"; n$
INPUT "Two numbers", a, b
LINE INPUT "Line: "; l$
PRINT "Hello, "; n$; "!"; a + b; "["; l$; "]"
END
