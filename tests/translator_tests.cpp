// The translator's diagnostics: bad programs with the exact message and position, all
// errors of a file in one run, and programs that translate.
#include "translator/basic.h"

#include <gtest/gtest.h>

// Same shape as in the memblocks tests: line_starts begins at 0 and gains the offset after each
// newline, and generation runs only when parsing reported nothing.
static std::vector<std::string> diagnose(const std::string &text) {
  SourceFile file;
  file.name = "t.bas";
  file.text = text;
  file.line_starts.push_back(0);
  for (size_t i = 0; i < text.size(); i++)
    if (text[i] == '\n') file.line_starts.push_back(i + 1);
  Diagnostics diag;
  diag.file = &file;
  Program program;
  parse_program(file, &program, &diag);
  if (diag.messages.empty()) generate_program(program, file);  // must not fail either
  return diag.messages;
}

// Messages carry the source line and a caret after the header. When there is no newline, find
// returns npos and substr keeps the whole string.
static std::string first_line(const std::string &message) { return message.substr(0, message.find('\n')); }

// Columns are 1-based. In "PRINT 1 +", the "+" is column 9, so column 10 is the end of the line,
// where the missing expression is reported.
TEST(TranslatorDiagnostics, BadProgramsGiveTheirMessageAndPosition) {
  const struct {
    const char *source;
    const char *message;
  } cases[] = {
      {"PRINT 1 +\n", "t.bas:1:10: expected an expression at the end of the line"},
      {"x = \"a\" + 1\n", "t.bas:1:9: type mismatch: + between STRING and INTEGER"},
      {"a$ = 5\n", "t.bas:1:6: type mismatch: INTEGER assigned to a string"},
      {"GOTO nowhere\n", "t.bas:1:6: label not defined: NOWHERE"},
      {"FOR i = 1 TO 3\nPRINT i\n", "t.bas:1:1: FOR without NEXT"},
      {"NEXT i\n", "t.bas:1:1: NEXT without FOR"},
      {"10 FOR I = 1 TO 3\n20 PRINT I\n", "t.bas:1:4: FOR without NEXT"},
      {"10 FOR I = 1 TO 3: NEXT I, A$\n", "t.bas:1:28: NEXT needs a numeric variable"},
      {"WHILE 1\n", "t.bas:1:1: WHILE without WEND"},
      {"IF 1 THEN\nPRINT\n", "t.bas:1:1: IF without END IF"},
      {"END IF\n", "t.bas:1:1: END IF without IF"},
      {"LINE (0, 0)-(10, 10), \"red\"\n", "t.bas:1:23: type mismatch: a number is needed"},
      {"DIM a$(5)\nPUT (0, 0), a$\n", "t.bas:2:13: GET and PUT need a numeric array"},
      {"DRAW 5\n", "t.bas:1:6: type mismatch: DRAW needs a string"},
      {"SOUND 440, 2\n", "t.bas:1:1: SOUND: not supported yet"},
      {"OPEN \"f\" FOR READING AS #1\n", "t.bas:1:14: expected RANDOM, BINARY, INPUT, OUTPUT or APPEND"},
      {"OPEN 5 FOR INPUT AS #1\n", "t.bas:1:6: OPEN needs a file name"},
      {"x = LEFT$(\"a\")\n", "t.bas:1:5: LEFT$ takes 2 arguments, not 1"},
      {"DECLARE SUB s (a)\nCALL s(1, 2)\nSUB s (a)\nEND SUB\n", "t.bas:2:1: argument-count mismatch: S takes 1 argument, not 2"},
      {"CALL missing\n", "t.bas:1:6: subprogram not defined: MISSING"},
      {"x = 40000%\n", "t.bas:1:5: overflow: 40000% does not fit in INTEGER"},
      {"DIM a AS WIDGET\n", "t.bas:1:10: unknown type WIDGET"},
      {"EXIT FOR\n", "t.bas:1:1: EXIT FOR outside a FOR loop"},
      {"SUB s\nx: GOTO y\nEND SUB\ny:\n", "t.bas:2:9: label Y is not in this procedure"},
      {"PRINT \"a\" @\n", "t.bas:1:11: unexpected character '@'"},
      {"10 PRINT\n10 PRINT\n", "t.bas:2:1: duplicate label 10"},
      {"SUB s\nRESUME NEXT\nEND SUB\n", "t.bas:2:1: RESUME is allowed only in module-level code, where the error handler is"},
      {"LINE INPUT #1, a\n", "t.bas:1:16: LINE INPUT # needs a string variable"},
      {"FIELD #1, 10 AS a\n", "t.bas:1:17: FIELD needs a string variable"},
      {"OPEN \"f\" FOR INPUT ACCESS ALL AS #1\n", "t.bas:1:27: expected READ or WRITE"},
      {"'$INCLUDE: 'lib.bi'\n", "t.bas:1:1: $INCLUDE: not supported yet"},
      {"DIM a(3) AS STRING * 4\n", "t.bas:1:5: arrays of STRING * n: not supported yet (a TYPE with a STRING * n element works)"},
      {"ON ERROR GOTO\n", "t.bas:1:14: expected a line number or label, found the end of the line"},
      {"RESTORE +\n", "t.bas:1:9: expected a line number or label, found '+'"},
      {"PRINT )\n", "t.bas:1:7: expected an expression, found ')'"},
      {"SELECT CASE 1\nCASE \"a\"\nEND SELECT\n", "t.bas:2:6: type mismatch: STRING where INTEGER is needed"},
      // Machine-code calls.
      {"CALL ABSOLUTE(\"x\", 0)\n", "t.bas:1:15: type mismatch: CALL ABSOLUTE passes numbers"},
      {"CALL ABSOLUTE(1, 2, 3, 4, 5, 6, 7, 8, 9, 10)\n", "t.bas:1:6: CALL ABSOLUTE takes at most 8 arguments and the offset"},
      {"DIM a AS INTEGER\nCALL INTERRUPT(&H33, a, a)\n", "t.bas:2:22: CALL INTERRUPT needs a register block: a variable of a TYPE"},
  };
  // Each case must give at least one message, and only the first message's header is checked, so
  // later follow-on errors do not matter.
  for (const auto &c : cases) {
    std::vector<std::string> messages = diagnose(c.source);
    ASSERT_FALSE(messages.empty()) << c.source;
    EXPECT_EQ(first_line(messages[0]), c.message) << c.source;
  }
}

// Parsing goes on after each error, so all three lines report. A full message is the header, the
// source line and a caret under column 6, that is five spaces and "^".
TEST(TranslatorDiagnostics, EveryErrorOfARunWithTheLineAndACaret) {
  std::vector<std::string> messages = diagnose("PRINT 1 +\nx$ = 2\nGOTO 99\n");
  ASSERT_EQ(messages.size(), 3u);
  // The caret line puts one character per column before the caret, so column 6 becomes five
  // spaces.
  EXPECT_EQ(messages[1], "t.bas:2:6: type mismatch: INTEGER assigned to a string\nx$ = 2\n     ^\n");
  EXPECT_EQ(first_line(messages[2]), "t.bas:3:6: label not defined: 99");
}

// Line-numbered programs with unspaced keywords, "?" for PRINT, nested FOR/NEXT, event traps and
// DEF FN must all produce no messages.
TEST(TranslatorDiagnostics, OldProgramsAndStructuredProgramsTranslate) {
  const char *good[] = {
      "10 REMARKABLE PROGRAM\n20 PRINT\"HI\"\n30 ?\"THERE\":GOTO40\n40 IF X THEN 10 ELSE 20\n",
      "DEFINT A-Z\nDIM a(1 TO 3, 2) AS STRING, f AS STRING * 4\nTYPE t\n x AS LONG\nEND TYPE\nDIM v AS t\nv.x = a(1, 0) = f\n",
      "FOR i = 1 TO 2: FOR j = 1 TO 2: NEXT j, i\nDO: LOOP UNTIL INKEY$ <> \"\"\n",
      // NEXT finds its FOR at run time in a numbered program: unmatched ones are error 1 there
      "10 FOR I = 1 TO 3: IF I = 2 THEN NEXT I\n20 NEXT\n30 NEXT J: EXIT FOR\n",
      "ON KEY(1) GOSUB k\nKEY(1) ON\nON TIMER(1) GOSUB k\nTIMER ON\nEND\nk: RETURN\n",
      "x = 1: DEF FNf (a) = a * x\nPRINT USING \"##.#\"; FNf(2); : PRINT TAB(5); SPC(2); 1, 2\n",
  };
  for (const char *source : good) EXPECT_TRUE(diagnose(source).empty()) << source << diagnose(source)[0];
}

// File-system commands and INPUT$: the forms that become runtime calls, and bad ones.
TEST(TranslatorDiagnostics, FileSystemCommandsAndInputChars) {
  const struct {
    const char *source;
    const char *message;  // "" when the program translates
  } cases[] = {
      {"KILL \"*.TXT\": NAME \"a\" AS \"b\": FILES: FILES \"sub\\\"\n", ""},
      {"BSAVE \"f\", -1, 65536: BLOAD \"f\": BLOAD \"f\", 5\n", ""},
      {"CHDIR \"..\": MKDIR \"x\": RMDIR \"x\"\n", ""},
      {"k$ = INPUT$(3) + INPUT$(2, #1) + INPUT$(1, f%)\n", ""},
      {"IF _FILEEXISTS(\"f\") AND _DIREXISTS(\"d\") THEN PRINT\n", ""},
      {"KILL 5\n", "t.bas:1:6: type mismatch: KILL needs a string"},
      {"NAME \"a\", \"b\"\n", "t.bas:1:9: expected AS, found ','"},
      {"BSAVE \"f\", 0\n", "t.bas:1:13: expected ',', found the end of the line"},
      {"BLOAD 1\n", "t.bas:1:7: type mismatch: BLOAD needs a string"},
      {"x$ = INPUT$(\"a\")\n", "t.bas:1:13: type mismatch: STRING where LONG is needed"},
      {"x$ = INPUT$(1, #1, 2)\n", "t.bas:1:18: expected ')', found ','"},
      {"FILES \"a\", \"b\"\n", "t.bas:1:10: expected the end of the statement, found ','"},
  };
  for (const auto &c : cases) {
    std::vector<std::string> messages = diagnose(c.source);
    EXPECT_EQ(messages.empty() ? "" : first_line(messages[0]), c.message) << c.source;
  }
}

// The six statements form one program, so a single diagnose call must report nothing for all of
// them. The bad forms are then checked one at a time.
TEST(TranslatorDiagnostics, OperatingSystemStatements) {
  const char *good =
      "ENVIRON \"A=1\": PRINT ENVIRON$(\"A\"); ENVIRON$(1); ENVIRON$(2.5); COMMAND$; _OS$\n"
      "SHELL: SHELL \"ls\": SHELL _HIDE \"ls\": SHELL _DONTWAIT \"ls\": SHELL _HIDE _DONTWAIT \"ls\"\n"
      "SHELL _DONTWAIT: x& = SHELL(\"ls\") + _SHELLHIDE(\"ls\")\n"
      "_CLIPBOARD$ = \"t\": PRINT _CLIPBOARD$: _CONSOLE ON: _CONSOLE OFF: _CONSOLETITLE \"t\"\n"
      "_SCREENHIDE: _SCREENSHOW: i& = _SCREENIMAGE: j& = _SCREENIMAGE(0, 0, 9, 9)\n"
      "_SCREENCLICK 1, 2: _SCREENPRINT \"a\": RUN \"other\": CHAIN \"next\"\n";
  std::vector<std::string> messages = diagnose(good);
  EXPECT_TRUE(messages.empty()) << messages[0];
  const struct {
    const char *source, *message;
  } bad[] = {
      {"RUN\n", "t.bas:1:1: RUN: only RUN of another program (RUN file$) is supported"},
      {"SHELL _HIDE\n", "t.bas:1:1: SHELL _HIDE needs a command"},
      {"_CONSOLE 1\n", "t.bas:1:10: expected ON or OFF"},
      {"CHAIN 5\n", "t.bas:1:7: type mismatch: CHAIN needs a string"},
  };
  // messages is reused for each bad form, and each must give a message whose first line matches.
  for (const auto &c : bad) {
    messages = diagnose(c.source);
    ASSERT_FALSE(messages.empty()) << c.source;
    EXPECT_EQ(first_line(messages[0]), c.message) << c.source;
  }
}

// Memory blocks: forms that could forge a block or let it outlive its memory.
TEST(TranslatorMemBlocks, FormsThatCouldForgeOrOutliveABlockAreRefused) {
  const std::string decl = "DIM m AS _MEM, n AS _MEM\n";
  const struct {
    const char *source, *message;
  } cases[] = {
      {"m.SIZE = 5\n", "t.bas:2:1: cannot assign to M.SIZE: the fields of _MEM are read-only"},
      {"INPUT m.OFFSET\n", "t.bas:2:7: cannot assign to M.OFFSET: the fields of _MEM are read-only"},
      {"_MEMGET m, m.OFFSET, n\n", "t.bas:2:22: _MEMGET cannot make a _MEM block from bytes"},
      {"n = _MEMGET(m, m.OFFSET, _MEM)\n", "t.bas:2:5: _MEMGET cannot make a _MEM block from bytes"},
      {"TYPE holder\nb AS _MEM\nEND TYPE\nDIM h AS holder\n_MEMGET m, 0, h\n", "t.bas:6:15: _MEMGET cannot make a _MEM block from bytes"},
      {"n = _MEM(m)\n", "t.bas:2:10: _MEM cannot reach the bytes of a _MEM block"},
      {"a$ = \"x\": m = _MEM(a$)\n", "t.bas:2:20: _MEM needs a fixed-length string: the bytes of other strings move"},
      {"DIM s$(3): m = _MEM(s$())\n", "t.bas:2:21: _MEM needs a fixed-length string: the bytes of other strings move"},
      {"m = _MEM(1)\n", "t.bas:2:10: _MEM needs a variable"},
      {"_MEMFREE x\n", "t.bas:2:10: _MEMFREE needs a _MEM variable"},
      {"x = _MEMEXISTS(5)\n", "t.bas:2:16: type mismatch: a _MEM block is needed"},
      {"_MEMEXISTS m\n", "t.bas:2:1: _MEMEXISTS is a function, not a statement"},
      {"x = _MEMGET(m, 0, STRING)\n", "t.bas:2:5: _MEMGET reads a STRING * n, whose length it knows"},
      {"_MEMPUT m, 0, m.SIZE AS STRING\n", "t.bas:2:15: type mismatch: AS converts only numbers"},
  };
  // Only the first message is checked, so the duplicate fields of later messages do not matter.
  for (const auto &c : cases) {
    std::vector<std::string> messages = diagnose(decl + c.source);
    ASSERT_FALSE(messages.empty()) << c.source;
    EXPECT_EQ(first_line(messages[0]), c.message) << c.source;
  }
}
