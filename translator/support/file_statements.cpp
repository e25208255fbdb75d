// What translated file statements share (see file_statements.h).
#include "translator/support/translate.h"

#include <cstring>

// layout holds flattened (offset, size) pairs. The fields are packed back to back in a buffer, on
// the stack up to 512 bytes and otherwise from malloc (error 257 if it fails). PUT writes the
// packed block; GET reads one and spreads it back to the offsets unless an error is pending.
void basic_file_record(int32_t n, int64_t position, bool given, void *record,
                       std::initializer_list<size_t> layout, bool put) {
  if (err_pending()) return;
  size_t total = 0;
  for (const size_t *pair = layout.begin(); pair != layout.end(); pair += 2) total += pair[1];
  uint8_t small[512];
  uint8_t *packed = total <= sizeof small ? small : static_cast<uint8_t *>(malloc(total));
  if (!packed) {
    err_raise(257);
    return;
  }
  uint8_t *bytes = static_cast<uint8_t *>(record);
  size_t at = 0;
  for (const size_t *pair = layout.begin(); pair != layout.end(); pair += 2) {
    if (put) memcpy(packed + at, bytes + pair[0], pair[1]);
    at += pair[1];
  }
  if (put) {
    file_put_block(n, position, given, packed, int64_t(total));
  } else {
    file_get_block(n, position, given, packed, int64_t(total));
    at = 0;
    for (const size_t *pair = layout.begin(); pair != layout.end(); pair += 2) {
      if (!err_pending()) memcpy(bytes + pair[0], packed + at, pair[1]);
      at += pair[1];
    }
  }
  if (packed != small) free(packed);
}

// The column of file n, clamped to INT32_MAX.
static TabDestination destination(int32_t n) {
  uint64_t column = file_column(n);
  return TabDestination{0, column > INT32_MAX ? INT32_MAX : int32_t(column), true};
}

RtString *basic_file_tab(int32_t n, int32_t column) { return rtstr_tab_text(column, destination(n)); }
RtString *basic_file_spc(int32_t n, int32_t count) { return rtstr_spc_text(count, destination(n)); }

void basic_file_write(int32_t n, RtString *text, bool quoted, bool last) {
  if (err_pending()) return;
  RtString *item = text;
  // A number's leading sign space is dropped by taking its text from position 2.
  if (!quoted && item->length > 0 && item->bytes[0] == ' ') item = rtstr_mid(item, 2, 0, false);
  if (quoted) item = rtstr_concat(rtstr_concat(LIT("\""), item), LIT("\""));
  if (!last) item = rtstr_concat(item, LIT(","));
  file_print(n, item, false, false, last);
}

void basic_file_using_end(BasicUsing *u, int32_t n, bool line_end) {
  // u->output is freed even when an error is pending.
  if (!err_pending()) file_print(n, u->output, false, false, line_end);
  rtstr_free(u->output);
}
