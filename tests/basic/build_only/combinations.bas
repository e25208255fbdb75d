' Built, never run: unusual combinations of types, targets and statements must give C++ that compiles.
DEFLNG L
TYPE Inner
  v AS DOUBLE
  s AS STRING * 3
END TYPE
TYPE Outer
  i AS Inner
  n AS _UNSIGNED INTEGER
END TYPE
DIM o AS Outer, arr(3) AS Outer, fs AS STRING * 6, big&&, ub~%%
DIM SHARED g$(2, 2)
o.i.v = 1.5: o.i.s = "abcdef": arr(1).i.s = o.i.s
SWAP arr(1), arr(2)
SWAP o.i.v, arr(2).i.v
READ fs, o.n, arr(0).i.s, big&&
INPUT "a, b"; arr(1).i.v, o.i.s, g$(1, 1), ub~%%
LINE INPUT fs
PRINT o.i.s; arr(2).i.v; fs; big&&; ub~%%; o.n
PRINT USING "&  ##.##  \  \"; o.i.s; o.i.v; fs
x = FNsq(3) + LEN(o.i.s) + lcount
CALL proc(o, arr(), (x), fs, g$(1, 1))
z$ = f$(g$(), 1)
ON ERROR GOTO h
RETURN 10
10 ERASE arr
REDIM dyn(x TO x + 5) AS STRING
MID$(g$(0, 0), 1) = "zz"
LSET o.i.s = "q"
IF o.i.s = "q  " THEN PRINT "ok" ELSE 10
ON x GOSUB 10, h
KEY 1, "hello"
DEF SEG = &HB800: POKE 0, PEEK(1): DEF SEG
LOCATE , 5: COLOR , 1: CLS 2: WIDTH 80: VIEW PRINT 1 TO 20: VIEW PRINT
RANDOMIZE USING 5: r! = RND(-1) + RND
PALETTE: PALETTE 1, 63: SCREEN 0, , 0, 0: PCOPY 0, 1: SLEEP 1: _LIMIT 60: _DELAY 0.1
OUT &H3C8, 0: i% = INP(&H3DA): WAIT &H3DA, 8
d$ = DATE$: t$ = TIME$: c$ = COMMAND$: DATE$ = d$: TIME$ = t$
m$ = MKI$(1) + MKL$(2) + MKS$(3) + MKD$(4): q = CVI(m$) + CVL(m$) + CVS(m$) + CVD(m$)
e## = EXP(1##) + LOG(2#) + SIN(1) + COS(1) + TAN(1) + ATN(1) + SQR(2&&)
h$ = HEX$(-1&&) + OCT$(255~%%) + HEX$(1.5#) + STR$(1~&&) + STR$(e##)
k& = _ROUND(2.5) + CLNG(3.5) + CINT(-0.5) + SGN(-3&&) + ABS(-4~%)
w = 1 IMP 0 EQV 1 XOR 2 OR 3 AND NOT 4 = 5 <> 6 < 7 > 8 <= 9 >= 10
STOP
h: RESUME 10
DATA "abc", 7, xyz, 123456789012
DEF FNsq (a) = a * a
SUB proc (p AS Outer, a() AS Outer, BYVAL y, s$, t$)
  STATIC calls AS INTEGER
  calls = calls + 1
  p.i.v = y + a(1).n
  s$ = t$ + s$
  DIM lst(2) AS STRING
  lst(1) = s$
  IF calls > 3 THEN EXIT SUB
  GOSUB inner
  EXIT SUB
inner:
  RETURN
END SUB
FUNCTION f$ (a$(), n)
  f$ = a$(n, n) + STRING$(2, "x")
END FUNCTION
