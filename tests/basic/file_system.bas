' File-system commands, BSAVE and BLOAD from BASIC: what each command does and the
' error it raises, in a scratch folder made and removed by the program.
DECLARE SUB check (what$, got#, want#)
DIM SHARED failures AS INTEGER
ON ERROR GOTO handler

scratch$ = "fscmd_scratch"
IF _DIREXISTS(scratch$) THEN KILL scratch$ + "\sub\*": RMDIR scratch$ + "\sub": KILL scratch$ + "\*": RMDIR scratch$
code = 0: MKDIR scratch$: check "MKDIR", code, 0
code = 0: MKDIR UCASE$(scratch$): check "MKDIR of an existing folder", code, 75
CHDIR scratch$

DEF SEG = 80
FOR i = 0 TO 15: POKE i, i * 3: NEXT
code = 0: BSAVE "IMAGE.BIN", 0, 16: check "BSAVE", code, 0
check "a saved file exists", _FILEEXISTS("image.bin"), -1
check "a file is no folder", _DIREXISTS("IMAGE.BIN"), 0
FOR i = 0 TO 15: POKE i, 0: NEXT
BLOAD "image.bin"
check "BLOAD to the saved place", PEEK(15), 45
DEF SEG = &H2000
BLOAD "IMAGE.BIN", 100
check "BLOAD at an offset of DEF SEG", PEEK(115), 45
code = 0: BSAVE "BIG.BIN", -1, 65537: check "BSAVE of 65,537 bytes", code, 6
code = 0: BLOAD "/etc/passwd": check "BLOAD of a file without the marker", code, 54
code = 0: BLOAD "NOTHERE.BIN": check "BLOAD of a missing file", code, 53
code = 0: k$ = INPUT$(-1): check "INPUT$ of a negative count", code, 52
code = 0: k$ = INPUT$(1, #7): check "INPUT$ from a file number not open", code, 52

code = 0: NAME "IMAGE.BIN" AS "COPY.BIN": check "NAME", code, 0
BSAVE "IMAGE.BIN", 0, 16
code = 0: NAME "IMAGE.BIN" AS "copy.bin": check "NAME onto an existing file", code, 75
code = 0: NAME "MISSING.BIN" AS "X.BIN": check "NAME of a missing file", code, 53

MKDIR "sub"
check "a folder exists", _DIREXISTS("SUB"), -1
check "a folder is no file", _FILEEXISTS("sub"), 0
BSAVE "sub\inner.bin", 0, 1
code = 0: RMDIR "sub": check "RMDIR of a folder with a file", code, 75
code = 0: KILL "s*": check "KILL of only a folder", code, 53
code = 0: KILL "*.BIN": check "KILL of a pattern", code, 0
check "KILL took the files", _FILEEXISTS("COPY.BIN") + _FILEEXISTS("IMAGE.BIN"), 0
check "KILL left the subfolder", _FILEEXISTS("SUB\INNER.BIN"), -1
code = 0: CHDIR "nowhere": check "CHDIR to a missing folder", code, 76

code = 0: FILES: check "FILES", code, 0
code = 0: FILES "sub\": check "FILES of a subfolder", code, 0
code = 0: FILES "*.none": check "FILES without a match", code, 53

KILL "sub\*": RMDIR "sub"
CHDIR ".."
code = 0: RMDIR scratch$: check "RMDIR", code, 0
check "the scratch folder is gone", _DIREXISTS(scratch$), 0

ON ERROR GOTO 0
IF failures THEN ERROR 200
SYSTEM

handler:
code = ERR
RESUME NEXT

SUB check (what$, got#, want#)
    IF got# <> want# THEN
        PRINT "FAIL "; what$; ": expected"; want#; "got"; got#
        failures = failures + 1
    END IF
END SUB
