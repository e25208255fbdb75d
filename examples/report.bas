' A PRINT USING report from DATA statements.
PRINT "Item              Qty     Price      Total"
PRINT STRING$(43, "-")
READ n
FOR i = 1 TO n
    READ item$, qty, price#
    PRINT USING "\              \ ####  ####.##  #####.##"; item$; qty; price#; qty * price#
    total# = total# + qty * price#
NEXT
PRINT STRING$(43, "-")
PRINT USING "Total                           ######.##"; total#
END

DATA 4
DATA "Turkey", 1, 24.50
DATA "Potatoes", 3, 1.25
DATA "Carrots", 2, 0.80
DATA "Gravy", 2, 3.99
