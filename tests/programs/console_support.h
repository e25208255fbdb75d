// Statement shapes shared by the console test programs: PRINT items as the
// translation writes them.
#pragma once

#include "core/core.h"
#include "errors/errors.h"
#include "screen/screen.h"
#include "strings/strings.h"

#define LIT(text) rtstr_from_bytes(text, sizeof(text) - 1)

// PRINT item; -- a permanent copy, the pre-wrap, the item.
inline void print_item(RtString *item) {
  RtString *copy = rtstr_assign(rtstr_new(0, false), item);
  if (!err_pending()) {
    scr_print_fit(copy);
    scr_print(copy, 0);
  }
  rtstr_free(copy);
}

// PRINT n; -- the number's text and the blank behind it.
inline void print_number(RtString *text) { print_item(rtstr_concat(text, LIT(" "))); }

inline void print_end() {
  if (!err_pending()) scr_print(null_string, 1);
}
