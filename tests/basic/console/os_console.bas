' A console program's SHELL shares its output, in order; the console statements keep
' the output clean when it is not a terminal.
_CONSOLETITLE "not a terminal: no title escape"
PRINT "before"
PRINT SHELL("echo from the child")
_CONSOLE OFF
PRINT SHELL("exit 4")
_CONSOLE ON
SHELL "echo statement form"
PRINT COMMAND$ + "end"
SYSTEM
