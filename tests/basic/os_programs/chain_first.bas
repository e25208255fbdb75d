' CHAIN, first half: text on two pages of SCREEN 12 in a changed palette colour, then
' CHAIN to the second half with this program's own arguments.
SCREEN 12
PALETTE 1, 63
COLOR 1
PRINT "CHAINED SCREEN"
PCOPY 0, 1
LOCATE 5, 3
PRINT "row five"
CHAIN "chain_second " + COMMAND$
PRINT "CHAIN came back"
