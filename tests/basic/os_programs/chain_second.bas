' CHAIN, second half: the screen, palette and cursor come from the first half; this
' half only adds COMMAND$ where the cursor was left, and the test reads the window.
PRINT "COMMAND$=[" + COMMAND$ + "]"
END
