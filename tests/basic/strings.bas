' Strings: literals, concatenation, comparison, the string functions, number text.
DECLARE SUB checks (what$, got$, want$)
DECLARE SUB check (what$, got#, want#)
DIM SHARED failures AS INTEGER

a$ = "Hello": b$ = "World"
checks "concatenation", a$ + ", " + b$, "Hello, World"
check "equal", (a$ = "Hello"), -1
check "less", ("ABC" < "ABD"), -1
check "shorter is less", ("AB" < "ABC"), -1
check "greater or equal", ("b" >= "a"), -1
check "not equal", (a$ <> b$), -1
checks "LEFT$", LEFT$(a$, 2), "He"
checks "RIGHT$", RIGHT$(a$, 3), "llo"
checks "MID$ with length", MID$(a$, 2, 3), "ell"
checks "MID$ to the end", MID$(a$, 3), "llo"
check "INSTR", INSTR(a$, "l"), 3
check "INSTR from a start", INSTR(4, a$, "l"), 4
check "INSTR not found", INSTR(a$, "z"), 0
checks "UCASE$", UCASE$("MiXeD"), "MIXED"
checks "LCASE$", LCASE$("MiXeD"), "mixed"
checks "LTRIM$ and RTRIM$", LTRIM$(RTRIM$("  pad  ")), "pad"
checks "SPACE$", "[" + SPACE$(3) + "]", "[   ]"
checks "STRING$ of a code", STRING$(3, 42), "***"
checks "STRING$ of a text", STRING$(2, "xyz"), "xx"
checks "CHR$", CHR$(65) + CHR$(66), "AB"
check "ASC", ASC("A"), 65
check "LEN", LEN(a$ + b$), 10
checks "STR$ of a positive number", STR$(42), " 42"
checks "STR$ of a negative number", STR$(-1.5), "-1.5"
check "VAL", VAL("  12.5xyz"), 12.5
check "VAL of hexadecimal", VAL("&H10"), 16
checks "HEX$", HEX$(255), "FF"
checks "OCT$", OCT$(8), "10"
s$ = "abcdef"
MID$(s$, 2, 2) = "XY"
checks "MID$ statement", s$, "aXYdef"
f$ = ""
FOR i = 1 TO 1000
    f$ = f$ + CHR$(65 + i MOD 26)
NEXT
check "appending in a loop", LEN(f$), 1000
checks "appended text", LEFT$(f$, 3) + RIGHT$(f$, 1), "BCDM"
DIM fixed AS STRING * 5
fixed = "AB"
checks "fixed length pads", fixed, "AB   "
fixed = "ABCDEFG"
checks "fixed length cuts", fixed, "ABCDE"
LSET fixed = "xy"
checks "LSET", fixed, "xy   "
RSET fixed = "xy"
checks "RSET", fixed, "   xy"
checks "quotes and high bytes", CHR$(34) + "?" + CHR$(200), CHR$(34) + "?" + CHR$(200)
t$ = "one": u$ = "two"
SWAP t$, u$
checks "SWAP of strings", t$ + u$, "twoone"

IF failures THEN ERROR 200
SYSTEM

SUB checks (what$, got$, want$)
    IF got$ <> want$ THEN
        PRINT "FAIL "; what$; ": expected ["; want$; "] got ["; got$; "]"
        failures = failures + 1
    END IF
END SUB

SUB check (what$, got#, want#)
    IF got# <> want# THEN
        PRINT "FAIL "; what$; ": expected"; want#; "got"; got#
        failures = failures + 1
    END IF
END SUB
