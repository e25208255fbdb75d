// DOS wildcards on long names, matched as Windows directory searches match them.
// The pattern is first rewritten the way Windows rewrites it (a trailing "*.*" is
// "*"; "*" before "." stops at the name's last dot; "?" may stand for nothing at a dot
// or the end; "." before "?", "*" or the end may stand for the end of a dotless
// name), then run as a set of states over the name, one character at a time, so that
// no pattern takes more than length x length steps.
#include "files/files.h"

#include <cstring>

namespace {

enum Token : uint8_t { LITERAL, ANY_RUN, RUN_TO_LAST_DOT, ONE_OR_NONE, DOT_OR_END };

struct Compiled {
  Token kind[FILE_PATTERN_MAX];
  uint8_t byte[FILE_PATTERN_MAX];
  int32_t count;
};

uint8_t folded(uint8_t c) { return c >= 'a' && c <= 'z' ? uint8_t(c - 32) : c; }

void compile(const uint8_t *pattern, int32_t length, Compiled *out) {
  if (length >= 3 && memcmp(pattern + length - 3, "*.*", 3) == 0) length -= 2;
  out->count = 0;
  for (int32_t i = 0; i < length; i++) {
    uint8_t c = pattern[i];
    uint8_t next = i + 1 < length ? pattern[i + 1] : 0;
    Token kind = LITERAL;
    if (c == '*') kind = next == '.' ? RUN_TO_LAST_DOT : ANY_RUN;
    else if (c == '?') kind = ONE_OR_NONE;
    else if (c == '.' && (i + 1 == length || next == '?' || next == '*')) kind = DOT_OR_END;
    out->kind[out->count] = kind;
    out->byte[out->count] = folded(c);
    out->count++;
  }
}

// Adds the states reachable without taking a character; at is the name position.
void close_over(const Compiled &p, bool *states, const uint8_t *name, int32_t length, int32_t at) {
  bool at_dot_or_end = at == length || name[at] == '.';
  for (int32_t j = 0; j < p.count; j++) {
    if (!states[j]) continue;
    switch (p.kind[j]) {
      case ANY_RUN:
      case RUN_TO_LAST_DOT: states[j + 1] = true; break;
      case ONE_OR_NONE:
        if (at_dot_or_end) {
          int32_t end = j;
          while (end < p.count && p.kind[end] == ONE_OR_NONE) end++;
          states[end] = true;
        }
        break;
      case DOT_OR_END:
        if (at == length) states[j + 1] = true;
        break;
      case LITERAL: break;
    }
  }
}

}  // namespace

bool file_wildcard_match(const uint8_t *pattern, int32_t pattern_length, const uint8_t *name, int32_t name_length) {
  if (pattern_length < 0 || pattern_length >= FILE_PATTERN_MAX || name_length < 0) return false;
  Compiled p;
  compile(pattern, pattern_length, &p);
  int32_t last_dot = -1;
  for (int32_t i = 0; i < name_length; i++)
    if (name[i] == '.') last_dot = i;
  bool states[FILE_PATTERN_MAX + 1] = {}, next[FILE_PATTERN_MAX + 1];
  states[0] = true;
  for (int32_t at = 0; at < name_length; at++) {
    close_over(p, states, name, name_length, at);
    memset(next, 0, sizeof next);
    uint8_t c = folded(name[at]);
    bool any = false;
    for (int32_t j = 0; j < p.count; j++) {
      if (!states[j]) continue;
      switch (p.kind[j]) {
        case ANY_RUN: next[j] = true; break;
        case RUN_TO_LAST_DOT: next[j] = next[j] || at != last_dot; break;
        case ONE_OR_NONE: next[j + 1] = next[j + 1] || c != '.'; break;
        case DOT_OR_END: next[j + 1] = next[j + 1] || c == '.'; break;
        case LITERAL: next[j + 1] = next[j + 1] || c == p.byte[j]; break;
      }
      any = any || next[j] || next[j + 1];
    }
    if (!any) return false;
    memcpy(states, next, sizeof states);
  }
  close_over(p, states, name, name_length, name_length);
  return states[p.count];
}

bool file_has_wildcards(const uint8_t *text, int32_t length) {
  for (int32_t i = 0; i < length; i++)
    if (text[i] == '*' || text[i] == '?') return true;
  return false;
}
