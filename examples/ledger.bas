' A small ledger: records in a RANDOM file, read back, some updated, and a report
' with PRINT USING on the screen and in ledger.txt.
TYPE Entry
    account AS STRING * 10
    balance AS DOUBLE
    postings AS INTEGER
END TYPE
DIM e AS Entry

OPEN "ledger.dat" FOR OUTPUT AS #1: CLOSE #1
OPEN "ledger.dat" FOR RANDOM AS #1 LEN = 20
READ n
FOR i = 1 TO n
    READ e.account, e.balance
    e.postings = 1
    PUT #1, i, e
NEXT

' Deposits to two accounts: each record is read, changed and written back.
FOR k = 1 TO 2
    READ i, amount#
    GET #1, i, e
    e.balance = e.balance + amount#
    e.postings = e.postings + 1
    PUT #1, i, e
NEXT

OPEN "ledger.txt" FOR OUTPUT AS #2
PRINT "Account      Postings     Balance"
PRINT #2, "Account      Postings     Balance"
total# = 0
FOR i = 1 TO LOF(1) \ 20
    GET #1, i, e
    PRINT USING "\        \   ##      ######.##"; e.account; e.postings; e.balance
    PRINT #2, USING "\        \   ##      ######.##"; e.account; e.postings; e.balance
    total# = total# + e.balance
NEXT
PRINT USING "Total                 ######.##"; total#
PRINT #2, USING "Total                 ######.##"; total#
CLOSE
END

DATA 3
DATA "Rent", 450.00
DATA "Groceries", 120.50
DATA "Savings", 1000.00
DATA 2, 25.25
DATA 3, 100.00
