' Arrays: DIM with bounds, several dimensions, LBOUND and UBOUND, implicit arrays,
' OPTION BASE, REDIM, ERASE, error 9, user types and their arrays.
DECLARE SUB check (what$, got#, want#)
DIM SHARED failures AS INTEGER
TYPE Spot
    x AS INTEGER
    y AS SINGLE
    label AS STRING * 4
END TYPE
ON ERROR GOTO trap

DIM a(10)
FOR i = 0 TO 10: a(i) = i * 2: NEXT
check "DIM from 0", a(10), 20
DIM b(-2 TO 2) AS INTEGER
b(-2) = 7
check "negative lower bound", b(-2), 7
check "LBOUND", LBOUND(b), -2
check "UBOUND", UBOUND(b), 2
DIM grid(1 TO 3, 1 TO 4) AS LONG
FOR r = 1 TO 3: FOR c = 1 TO 4: grid(r, c) = r * 10 + c: NEXT c, r
check "two dimensions", grid(2, 3), 23
check "UBOUND of the second dimension", UBOUND(grid, 2), 4
implicit(5) = 3
check "an array used without DIM", implicit(5), 3
check "has 11 elements", UBOUND(implicit), 10
DIM names$(3)
names$(1) = "one"
check "string array", LEN(names$(1) + names$(2)), 3
REDIM d(5)
d(5) = 1
REDIM d(1 TO 20)
check "REDIM clears", d(5), 0
check "REDIM bounds", UBOUND(d), 20
REDIM grow$(1 TO 2)
grow$(1) = "kept": grow$(2) = "also"
REDIM PRESERVE grow$(0 TO 5)
check "REDIM PRESERVE keeps the elements", (grow$(1) + grow$(2) = "keptalso"), -1
check "REDIM PRESERVE adds empty ones", LEN(grow$(5)), 0
REDIM PRESERVE grow$(2 TO 3)
check "REDIM PRESERVE drops the others", (grow$(2) = "also" AND grow$(3) = ""), -1
ERASE a
check "ERASE clears a static array", a(10), 0
ERASE d
caught = 0
d(1) = 1
check "an erased dynamic array is gone", caught, 9
caught = 0
b(3) = 1
check "subscript out of range is error 9", caught, 9
DIM p AS Spot
p.x = 3: p.y = 1.5: p.label = "ab"
check "user type", p.x + p.y, 4.5
check "fixed string element", LEN(p.label), 4
DIM pts(2) AS Spot
pts(1).x = 9
pts(2) = pts(1)
check "array of a user type", pts(2).x, 9
OPTION BASE 1
DIM e(3)
check "OPTION BASE 1", LBOUND(e), 1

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
