' Memory blocks: every numeric type and strings through typed reads and writes,
' blocks of variables, arrays, user types and images, fills and overlapping copies.
DECLARE SUB check (what$, got#, want#)
DECLARE FUNCTION local.sum# ()
TYPE pair
    b AS LONG
    a AS INTEGER
    tag AS STRING * 2
END TYPE
DIM SHARED failures AS INTEGER
DIM m AS _MEM, n AS _MEM
DIM b AS _BYTE, ub AS _UNSIGNED _BYTE, i AS INTEGER, ui AS _UNSIGNED INTEGER
DIM l AS LONG, ul AS _UNSIGNED LONG, q AS _INTEGER64, uq AS _UNSIGNED _INTEGER64
DIM s AS SINGLE, d AS DOUBLE, f AS _FLOAT, o AS _OFFSET
DIM p AS pair, q2 AS pair, fixed AS STRING * 5

m = _MEMNEW(64)
check "a new block exists", _MEMEXISTS(m), -1
check "its size", m.SIZE, 64
check "its element size", m.ELEMENTSIZE, 1
check "its type", m.TYPE, 16384
check "no image", m.IMAGE, -1

' every numeric type written and read back, as a function and as a statement
_MEMPUT m, m.OFFSET, -5 AS _BYTE: check "_BYTE", _MEMGET(m, m.OFFSET, _BYTE), -5
_MEMGET m, m.OFFSET, b: check "_BYTE statement", b, -5
_MEMPUT m, m.OFFSET, 250 AS _UNSIGNED _BYTE: check "_UNSIGNED _BYTE", _MEMGET(m, m.OFFSET, _UNSIGNED _BYTE), 250
_MEMGET m, m.OFFSET, ub: check "_UNSIGNED _BYTE statement", ub, 250
_MEMPUT m, m.OFFSET + 1, -12345 AS INTEGER: check "INTEGER", _MEMGET(m, m.OFFSET + 1, INTEGER), -12345
_MEMGET m, m.OFFSET + 1, i: check "INTEGER statement", i, -12345
_MEMPUT m, m.OFFSET + 1, 65535 AS _UNSIGNED INTEGER: check "_UNSIGNED INTEGER", _MEMGET(m, m.OFFSET + 1, _UNSIGNED INTEGER), 65535
_MEMGET m, m.OFFSET + 1, ui: check "_UNSIGNED INTEGER statement", ui, 65535
_MEMPUT m, m.OFFSET + 3, -2000000000 AS LONG: check "LONG", _MEMGET(m, m.OFFSET + 3, LONG), -2000000000
_MEMGET m, m.OFFSET + 3, l: check "LONG statement", l, -2000000000
_MEMPUT m, m.OFFSET + 3, 4000000000 AS _UNSIGNED LONG: check "_UNSIGNED LONG", _MEMGET(m, m.OFFSET + 3, _UNSIGNED LONG), 4000000000
_MEMGET m, m.OFFSET + 3, ul: check "_UNSIGNED LONG statement", ul, 4000000000
_MEMPUT m, m.OFFSET + 7, -1099511627776 AS _INTEGER64: check "_INTEGER64", _MEMGET(m, m.OFFSET + 7, _INTEGER64), -1099511627776
_MEMGET m, m.OFFSET + 7, q: check "_INTEGER64 statement", q, -1099511627776
_MEMPUT m, m.OFFSET + 7, 4000000000000 AS _UNSIGNED _INTEGER64
check "_UNSIGNED _INTEGER64", _MEMGET(m, m.OFFSET + 7, _UNSIGNED _INTEGER64), 4000000000000
_MEMPUT m, m.OFFSET + 7, -1 AS _INTEGER64
_MEMGET m, m.OFFSET + 7, uq: check "_UNSIGNED _INTEGER64 statement", -(uq > 4000000000000), 1
_MEMPUT m, m.OFFSET + 15, 1.5 AS SINGLE: check "SINGLE", _MEMGET(m, m.OFFSET + 15, SINGLE), 1.5
_MEMGET m, m.OFFSET + 15, s: check "SINGLE statement", s, 1.5
_MEMPUT m, m.OFFSET + 19, 0.1# AS DOUBLE: check "DOUBLE", _MEMGET(m, m.OFFSET + 19, DOUBLE), 0.1#
_MEMGET m, m.OFFSET + 19, d: check "DOUBLE statement", d, 0.1#
f = 1 / 3: _MEMPUT m, m.OFFSET + 27, f
check "_FLOAT", CDBL(_MEMGET(m, m.OFFSET + 27, _FLOAT) - f), 0
o = m.OFFSET: _MEMPUT m, m.OFFSET + 48, o
check "_OFFSET", _MEMGET(m, m.OFFSET + 48, _OFFSET) - m.OFFSET, 0
_MEMGET m, m.OFFSET + 48, o: check "_OFFSET statement", o - m.OFFSET, 0

' strings: their bytes, and a read of a STRING * n
_MEMPUT m, m.OFFSET, "Marrow"
check "string bytes", ASC(_MEMGET(m, m.OFFSET + 1, STRING * 3)), ASC("a")
check "STRING * n length", LEN(_MEMGET(m, m.OFFSET + 1, STRING * 3)), 3
fixed = "xxxxx": _MEMGET m, m.OFFSET, fixed
check "into a fixed-length string", -(fixed = "Marro"), 1
w$ = "??": _MEMGET m, m.OFFSET + 4, w$
check "into a string: its length", -(w$ = "ow"), 1

' fill: 10 bytes of a 4-byte pattern, then a string pattern of odd length
_MEMFILL m, m.OFFSET, 10, &H44332211 AS LONG
check "fill: the pattern", _MEMGET(m, m.OFFSET + 4, LONG), &H44332211
check "fill: two bytes more", _MEMGET(m, m.OFFSET + 8, INTEGER), &H2211
_MEMFILL m, m.OFFSET, 7, "abc"
check "fill: string pattern", -(_MEMGET(m, m.OFFSET, STRING * 7) = "abcabca"), 1

' copy between overlapping regions, both ways
_MEMPUT m, m.OFFSET, "0123456789"
_MEMCOPY m, m.OFFSET, 6 TO m, m.OFFSET + 2
check "copy up", -(_MEMGET(m, m.OFFSET, STRING * 10) = "0101234589"), 1
_MEMCOPY m, m.OFFSET + 2, 6 TO m, m.OFFSET
check "copy down", -(_MEMGET(m, m.OFFSET, STRING * 10) = "0123454589"), 1

' blocks of variables, elements, whole arrays and user types
i = 0: n = _MEM(i)
_MEMPUT n, n.OFFSET, 4321 AS INTEGER
check "_MEM of a variable writes it", i, 4321
check "its size", n.SIZE, 2
DIM arr(1 TO 4) AS LONG
n = _MEM(arr())
check "whole array size", n.SIZE, 16
_MEMPUT n, n.OFFSET + 8, 77 AS LONG
check "through the array block", arr(3), 77
n = _MEM(arr(2))
check "element to the end", n.SIZE, 12
p.a = 7: p.b = 9: p.tag = "xy"
n = _MEM(p)
check "user type size", n.SIZE, 4 + 2 + 2
check "user type bytes", _MEMGET(n, n.OFFSET + 4, INTEGER), 7
_MEMPUT m, m.OFFSET, p
_MEMGET m, m.OFFSET, q2
check "a user type written and read back", q2.b, 9
q2 = _MEMGET(m, m.OFFSET, pair)
check "a user type as a value", q2.a, 7
n = _MEM(p.tag)
check "a field's block", n.SIZE, 2
_MEMPUT n, n.OFFSET, "ab"
check "written through the field's block", -(p.tag = "ab"), 1
n = _MEM(fixed)
check "fixed string block", n.SIZE, 5
n = _MEM(m.OFFSET + 4, 2)
check "block by address", _MEMGET(n, n.OFFSET, INTEGER), _MEMGET(m, m.OFFSET + 4, INTEGER)

' freeing, and a block of a FUNCTION's local that ended with the call
_MEMFREE n
check "a freed block", _MEMEXISTS(n), 0
check "a local's block lives during the call", local.sum#, 42
_MEMFREE m
check "freed", _MEMEXISTS(m), 0
m = _MEMNEW(0)
check "0 bytes: valid", _MEMEXISTS(m), -1
check "0 bytes: offset 1", m.OFFSET, 1
_MEMFILL m, m.OFFSET, 0, 1 AS _BYTE

' an image's pixels: the text page's cells
n = _MEMIMAGE(0)
check "image size", n.SIZE, 80 * 25 * 2
check "image element", n.ELEMENTSIZE, 2
check "image type", n.TYPE, 3202
LOCATE 1, 1: PRINT "Q";
check "image bytes", _MEMGET(n, n.OFFSET, _UNSIGNED _BYTE), ASC("Q")
m = _MEMIMAGE
check "the destination's block", m.OFFSET - n.OFFSET, 0

IF failures THEN ERROR 200
SYSTEM

FUNCTION local.sum#
    DIM k AS LONG, kb AS _MEM
    kb = _MEM(k)
    _MEMPUT kb, kb.OFFSET, 42 AS LONG
    local.sum# = k
END FUNCTION

SUB check (what$, got#, want#)
    IF got# <> want# THEN
        PRINT "FAIL "; what$; ": expected"; want#; "got"; got#
        failures = failures + 1
    END IF
END SUB
