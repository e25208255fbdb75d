'$CONSOLE
' LPRINT through the spooler: spooler_tests runs this against its own scheduler, whose
' printable area is the printer page pixel for pixel, and reads the two pages back.
' Page 1, rows 1 to 6:
'   Hello    x
'    1             2
'    3.14
'   12345678901234567890
'   ABC
'      s
' Page 2: the (blank, black) text screen, printed with _PRINTIMAGE.
WIDTH LPRINT 20
LPRINT "Hello"; TAB(10); "x"
LPRINT 1, 2
LPRINT USING "##.##"; 3.14159
LPRINT "12345678901234567890ABC"
LPRINT SPC(3); "s"; CHR$(12);
_PRINTIMAGE 0
PRINT "printed"
