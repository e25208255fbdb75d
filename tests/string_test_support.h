// Helpers for string tests: variables, disposable temporaries and byte views.
#pragma once

#include "errors/errors.h"
#include "strings/string_private.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

// A permanent string variable holding text.
inline RtString *make_variable(const std::string &text) {
  RtString *v = rtstr_new(0, false);
  RtString *t = rtstr_new(uint32_t(text.size()), true);
  if (!text.empty()) memcpy(t->bytes, text.data(), text.size());
  return rtstr_assign(v, t);
}

// A disposable temporary holding text.
inline RtString *make_temp(const std::string &text) {
  RtString *t = rtstr_new(uint32_t(text.size()), true);
  if (!text.empty()) memcpy(t->bytes, text.data(), text.size());
  return t;
}

inline std::string bytes_of(const RtString *s) {
  return std::string(reinterpret_cast<const char *>(s->bytes), size_t(s->length));
}

// Takes the pending error, if any, so the next operation runs again.
inline uint32_t take_error() { return pending_error.exchange(0); }

// Every live entry of the main list holds its own slot and ascending bytes.
inline void expect_main_list_consistent() {
  const uint8_t *previous_end = string_area;
  for (int32_t i = 0; i < string_list.count; i++) {
    const RtString *s = string_list.entries[i];
    if (s == list_hole) continue;
    EXPECT_EQ(s->list_slot, i);
    EXPECT_GE(s->bytes, previous_end);
    previous_end = s->bytes + s->length;
    EXPECT_LE(size_t(previous_end - string_area), string_used);
  }
}
