' Arithmetic: precedence, the type of each operation, conversions, overflow.
DECLARE SUB check (what$, got#, want#)
DIM SHARED failures AS INTEGER
ON ERROR GOTO trap

check "precedence", 2 + 3 * 4, 14
check "power before unary minus", -2 ^ 2, -4
check "power from left to right", 2 ^ 3 ^ 2, 64
check "integer division", 7 \ 2, 3
check "integer division rounds its operands", 7.6 \ 2, 4
check "integer division truncates", -7 \ 2, -3
check "MOD", 7 MOD 3, 1
check "MOD keeps the dividend's sign", -7 MOD 3, -1
check "MOD rounds ties to even", 7.5 MOD 3, 2
check "division is floating", 7 / 2, 3.5
check "true is -1", (3 > 2), -1
check "false is 0", (3 < 2), 0
check "NOT", NOT 0, -1
check "AND", 12 AND 10, 8
check "OR", 12 OR 10, 14
check "XOR", 12 XOR 10, 6
check "EQV", 5 EQV 3, NOT (5 XOR 3)
check "IMP", 0 IMP 0, -1
check "NOT takes the comparison", NOT 2 = 3, -1
check "comparisons before AND", 1 < 2 AND 3 < 4, -1
check "CINT ties to even", CINT(2.5), 2
check "CINT ties to even upwards", CINT(3.5), 4
check "CINT of a negative tie", CINT(-2.5), -2
s! = 2.5: i% = s!
check "assignment to INTEGER rounds", i%, 2
s! = -3.5: l& = s!
check "assignment to LONG rounds", l&, -4
check "INT floors", INT(-2.5), -3
check "FIX truncates", FIX(-2.5), -2
check "ABS", ABS(-3), 3
check "SGN", SGN(-0.5), -1
check "SQR", SQR(16), 4
check "single precision", 1 / 3, CSNG(1 / 3)
d# = 1# / 3
check "double precision", d#, 1# / 3#
check "hexadecimal", &HFF, 255
check "&HFFFF is an INTEGER", &HFFFF, -1
check "octal", &O17, 15
check "exponent", 1E3, 1000
check "LONG literal", 40000 + 1, 40001
x = 5: x = x + 1
check "implicit SINGLE", x, 6
y% = 7: z% = y% * 2
check "INTEGER product", z%, 14
b%% = 100: c~%% = 200
check "_BYTE and _UNSIGNED _BYTE", b%% + c~%%, 300
q&& = 2147483647: q&& = q&& + 1
check "_INTEGER64", q&&, 2147483648#
e## = 1: e## = e## / 3
check "_FLOAT", CDBL(e## * 3), 1

caught = 0: i% = 32767
i% = i% + 1
check "INTEGER overflow is error 6", caught, 6
check "the failed assignment keeps the value", i%, 32767
caught = 0: l& = 2147483647
l& = l& * 2
check "LONG overflow is error 6", caught, 6
caught = 0: i% = 40000.7
check "conversion overflow is error 6", caught, 6
caught = 0: u~% = -1
check "negative to unsigned is error 6", caught, 6

ON ERROR GOTO 0
IF failures THEN ERROR 200
SYSTEM

trap:
caught = ERR
RESUME NEXT

SUB check (what$, got#, want#)
    IF got# <> want# THEN
        PRINT "FAIL "; what$; ": expected"; want#; "got"; got#
        failures = failures + 1
    END IF
END SUB
