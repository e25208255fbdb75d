' Hiding and showing the window: hidden until the test has seen it go and says go on,
' then shown until a key, hidden again, and END without its prompt.
PRINT "SHOWN"
SLEEP
_SCREENHIDE
DO
    _DELAY 0.05
LOOP UNTIL SHELL("test -e window_hide.go") = 0
_SCREENSHOW
SLEEP
_SCREENHIDE
END
