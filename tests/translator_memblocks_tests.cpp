// The translator's memory-block forms: what it refuses, because a block could then
// reach bytes its lock does not stand for, and with which message.
#include "translator/basic.h"

#include <gtest/gtest.h>

// line_starts holds 0 plus the offset after each newline, so an error's offset maps to a line and
// column. Code generation runs only when parsing gave no messages, so every accepted program also
// passes through generate_program.
static std::vector<std::string> diagnose(const std::string &text) {
  SourceFile file{"t.bas", text, {0}};
  for (size_t i = 0; i < text.size(); i++)
    if (text[i] == '\n') file.line_starts.push_back(i + 1);
  Diagnostics diag;
  diag.file = &file;
  Program program;
  parse_program(file, &program, &diag);
  if (diag.messages.empty()) generate_program(program, file);
  return diag.messages;
}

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
  for (const auto &c : cases) {
    std::vector<std::string> messages = diagnose(decl + c.source);
    ASSERT_FALSE(messages.empty()) << c.source;
    // Only the first line of the first message is compared: the header with file, line, column and
    // text.
    EXPECT_EQ(messages[0].substr(0, messages[0].find('\n')), c.message) << c.source;
  }
}
