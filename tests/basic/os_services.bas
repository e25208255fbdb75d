' Operating-system services: COMMAND$, ENVIRON$ and ENVIRON, SHELL's forms and exit
' codes, the system's name.
DECLARE SUB checks (what$, got$, want$)
DECLARE SUB check (what$, got#, want#)
DIM SHARED failures AS INTEGER

checks "COMMAND$ without arguments", COMMAND$, ""
checks "_OS$", _OS$, "[LINUX][64BIT]"

ENVIRON "RT_OS_SERVICES=first value"
checks "ENVIRON then ENVIRON$", ENVIRON$("RT_OS_SERVICES"), "first value"
ENVIRON "RT_OS_SERVICES="
checks "an empty value removes it", ENVIRON$("RT_OS_SERVICES"), ""
checks "a variable never set", ENVIRON$("RT_OS_SERVICES_NEVER"), ""
checks "ENVIRON$(1) is name=value", STR$(INSTR(ENVIRON$(1), "=") > 1), STR$(-1)
checks "beyond the last entry", ENVIRON$(100000), ""
ON ERROR GOTO trap
caught = 0
x$ = ENVIRON$(0)
check "ENVIRON$(0) is error 5", caught, 5
ON ERROR GOTO 0

check "SHELL function: the exit code", SHELL("sh -c 'exit 7'"), 7
check "a built-in word runs in the shell", SHELL("exit 3"), 3
check "an unstartable command gives 1", SHELL("rt_no_such_program_here"), 1
check "an unstartable program with arguments gives 1", SHELL("rt_no_such_program_here -x"), 1
check "_SHELLHIDE", _SHELLHIDE("test 1 = 2"), 1
ENVIRON "RT_OS_CHILD=seen"
SHELL "echo $RT_OS_CHILD > os_services.out"
check "the child sees ENVIRON and the shell redirects", SHELL("grep -q seen os_services.out"), 0
SHELL _HIDE "rm os_services.out"
check "SHELL _HIDE waits", SHELL("test -e os_services.out"), 1
SHELL _DONTWAIT "true"
SHELL _HIDE _DONTWAIT "true"

IF failures THEN ERROR 200
SYSTEM

trap:
caught = ERR
RESUME NEXT

SUB checks (what$, got$, want$)
    IF got$ <> want$ THEN
        PRINT "FAIL "; what$; ": expected ["; want$; "] got ["; got$; "]"
        failures = failures + 1
    END IF
END SUB

SUB check (what$, got#, want#)
    IF got# <> want# THEN
        PRINT "FAIL "; what$; ": expected"; want#; "got"; got#
        failures = failures + 1
    END IF
END SUB
