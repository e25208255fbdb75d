// Fuzz target: the DOS wildcard matcher against a backtracking matcher of the same
// rules, on a pattern and a name split at the input's first NUL byte.
#include "files/files.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

// The tokens mean: LITERAL is a case-folded byte; ANY_RUN is '*'; RUN_TO_LAST_DOT is a '*'
// followed by '.'; ONE_OR_NONE is '?'; DOT_OR_END is a '.' that ends the pattern or comes before
// '?' or '*'.
enum Kind { LITERAL, ANY_RUN, RUN_TO_LAST_DOT, ONE_OR_NONE, DOT_OR_END };
struct Token {
  Kind kind;
  uint8_t byte;
};

// Only ASCII lowercase letters are raised, and the comparison in compute folds name bytes the same
// way.
uint8_t folded(uint8_t c) { return c >= 'a' && c <= 'z' ? uint8_t(c - 32) : c; }

// A trailing "*.*" shrinks to its '*', so "A*.*" compiles as "A*" and also matches names without a
// dot. Each remaining byte becomes one token, and the return value is the token count.
int compile(const uint8_t *p, int length, Token *out) {
  if (length >= 3 && memcmp(p + length - 3, "*.*", 3) == 0) length -= 2;
  for (int i = 0; i < length; i++) {
    uint8_t next = i + 1 < length ? p[i + 1] : 0;
    Kind k = LITERAL;
    if (p[i] == '*') k = next == '.' ? RUN_TO_LAST_DOT : ANY_RUN;
    else if (p[i] == '?') k = ONE_OR_NONE;
    else if (p[i] == '.' && (i + 1 == length || next == '?' || next == '*')) k = DOT_OR_END;
    out[i] = Token{k, folded(p[i])};
  }
  return length;
}

struct Name {
  const uint8_t *bytes;
  int length, last_dot;
};

// Backtracking over (token, name position), each pair answered once.
struct Reference {
  const Token *tokens;
  int count;
  Name name;
  // The entry point allows patterns and names of at most 16 bytes, so j and at each run from 0 to
  // 16.
  int8_t memo[17][18];  // -1 not yet known

  bool match(int j, int at) {
    int8_t &known = memo[j][at];
    if (known < 0) known = compute(j, at);
    return known;
  }

  // The RUN_TO_LAST_DOT loop still tries an end at last_dot before stopping. With no dot, last_dot
  // is -1 and the run may reach the end of the name.
  bool compute(int j, int at) {
    if (j == count) return at == name.length;
    bool end = at == name.length;
    const Token &t = tokens[j];
    switch (t.kind) {
      case LITERAL: return !end && folded(name.bytes[at]) == t.byte && match(j + 1, at + 1);
      case ANY_RUN:
        for (int k = at; k <= name.length; k++)
          if (match(j + 1, k)) return true;
        return false;
      case RUN_TO_LAST_DOT:
        for (int k = at; k <= name.length; k++) {
          if (match(j + 1, k)) return true;
          if (k == name.last_dot) return false;  // the run never takes the last dot
        }
        return false;
      case ONE_OR_NONE: {
        if (!end && name.bytes[at] != '.') return match(j + 1, at + 1);
        int run = j;
        while (run < count && tokens[run].kind == ONE_OR_NONE) run++;
        return match(run, at);
      }
      // At the end of the name this matches without consuming anything; elsewhere it needs a
      // literal dot.
      case DOT_OR_END:
        if (end) return match(j + 1, at);
        return name.bytes[at] == '.' && match(j + 1, at + 1);
    }
    return false;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const uint8_t *split = static_cast<const uint8_t *>(memchr(data, 0, size));
  if (!split) return 0;
  int pattern_length = int(split - data);
  // last_dot stays -1 when the name has no dot.
  Name name{split + 1, int(size) - pattern_length - 1, -1};
  for (int i = 0; i < name.length; i++)
    if (name.bytes[i] == '.') name.last_dot = i;
  bool got = file_wildcard_match(data, pattern_length, name.bytes, name.length);
  // Patterns of FILE_PATTERN_MAX bytes or longer must never match.
  if (pattern_length >= FILE_PATTERN_MAX) {
    if (got) __builtin_trap();
    return 0;
  }
  if (pattern_length <= 16 && name.length <= 16) {
    Token tokens[16];
    Reference reference{tokens, compile(data, pattern_length, tokens), name, {}};
    memset(reference.memo, -1, sizeof reference.memo);
    if (got != reference.match(0, 0)) __builtin_trap();
  }
  // "*" matches every name.
  if (!file_wildcard_match(reinterpret_cast<const uint8_t *>("*"), 1, name.bytes, name.length)) __builtin_trap();
  return 0;
}
