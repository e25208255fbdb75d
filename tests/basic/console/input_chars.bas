' INPUT$ in the terminal: bytes of standard input, none echoed, Enter as CHR$(13)
a$ = INPUT$(3)
PRINT "["; a$; "]"
b$ = INPUT$(4)
PRINT LEN(b$); ASC(MID$(b$, 2, 1)); "["; RIGHT$(b$, 2); "]"
PRINT LEN(INPUT$(0))
