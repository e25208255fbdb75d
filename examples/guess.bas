' Guess the number: INPUT, RND and a loop that ends when the guess is right.
RANDOMIZE TIMER
secret = INT(RND * 100) + 1
tries = 0
PRINT "I am thinking of a number from 1 to 100."
DO
    INPUT "Your guess"; guess
    tries = tries + 1
    SELECT CASE guess
        CASE IS < secret: PRINT "Higher."
        CASE IS > secret: PRINT "Lower."
    END SELECT
LOOP UNTIL guess = secret
PRINT "Right! You took"; tries; "tries."
END
