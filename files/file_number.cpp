// INPUT # into a numeric variable: one item scanned and fitted to the target type.
#include <cstring>

#include "errors/errors.h"
#include "files/files.h"
#include "files/files_private.h"

// Bytes past this limit are still read, so the file moves past the whole item, but they are
// dropped and set too_long, which later raises error 6.
constexpr int32_t ITEM_MAX = 4096;

// The value of item[0, length): the longest start that scans (12abc reads as 12).
// False on overflow.
static bool scan_item(const uint8_t *item, int32_t length, ScannedNumber *number) {
  int32_t position = 0;
  // If the whole item fails with a syntax error, the second scan covers only the bytes before the
  // position the first scan reached, so a valid start still counts; when even that fails the
  // number is zeroed and reads as 0.
  int32_t status = num_scan(item, &position, length, number);
  if (status == NUM_SCAN_SYNTAX) {
    int32_t end = position;
    position = 0;
    status = num_scan(item, &position, end, number);
    if (status == NUM_SCAN_SYNTAX) memset(number, 0, sizeof *number);
  }
  return status != NUM_SCAN_OVERFLOW;
}

static bool store(const ScannedNumber *number, void *target, uint32_t type) {
  // The low 16 bits give the width in bits, bit 0x20000000 marks a float target and bit 0x10000000
  // an unsigned one; anything else is signed.
  int32_t bits = int32_t(type & 0xFFFF);
  if (type & 0x20000000u) {
    long double v;
    if (!num_scanned_to_float(number, &v)) return false;
    if (bits == 32) {
      // A value beyond the largest finite float is refused before the narrowing cast.
      if (v > 3.402823466E+38L || v < -3.402823466E+38L) return false;
      *static_cast<float *>(target) = float(v);
    } else if (bits == 64) {
      *static_cast<double *>(target) = double(v);
    } else {
      *static_cast<long double *>(target) = v;
    }
    return true;
  }
  if (type & 0x10000000u) {
    uint64_t v;
    if (!num_scanned_to_u64(number, &v)) return false;
    // Any bit at or above the width means too large: for 8 bits, 256 >> 8 is 1 and fails.
    if (bits < 64 && v >> bits) return false;
    switch (bits) {
      case 8: *static_cast<uint8_t *>(target) = uint8_t(v); break;
      case 16: *static_cast<uint16_t *>(target) = uint16_t(v); break;
      case 32: *static_cast<uint32_t *>(target) = uint32_t(v); break;
      default: *static_cast<uint64_t *>(target) = v; break;
    }
    return true;
  }
  int64_t v;
  if (!num_scanned_to_i64(number, &v)) return false;
  // Signed values must lie in [-2^(bits-1), 2^(bits-1)): for 8 bits, -128 to 127, so 128 fails.
  if (bits < 64 && (v < -(int64_t(1) << (bits - 1)) || v >= (int64_t(1) << (bits - 1)))) return false;
  switch (bits) {
    case 8: *static_cast<int8_t *>(target) = int8_t(v); break;
    case 16: *static_cast<int16_t *>(target) = int16_t(v); break;
    case 32: *static_cast<int32_t *>(target) = int32_t(v); break;
    default: *static_cast<int64_t *>(target) = v; break;
  }
  return true;
}

void file_input_number(int32_t n, void *target, uint32_t type) {
  FileSlot *s = file_input_checked(n);
  if (!s) return;
  int32_t c = file_next_char(s);
  while (c == ' ') c = file_next_char(s);
  // End of file before any item gives error 62, unless the read has already raised an error.
  if (c < 0) {
    if (!err_pending()) err_raise(62);
    return;
  }
  uint8_t item[ITEM_MAX];
  int32_t length = 0;
  bool too_long = false;
  for (; c >= 0 && c != ' ' && c != ',' && !file_is_line_end(c); c = file_next_char(s)) {
    if (length < ITEM_MAX) item[length++] = uint8_t(c);
    else too_long = true;
  }
  // What ends the item: a comma or line end is taken; after a space, further spaces
  // and one comma or line end are taken too.
  if (c == ' ') {
    while (c == ' ') c = file_next_char(s);
    // Any other character after the spaces starts the next item and is pushed back.
    if (c >= 0 && c != ',' && !file_is_line_end(c)) file_unread_char_value(s, c);
  }
  if (file_is_line_end(c)) file_finish_line_end(s, c);
  // A read error stops here, before the target is touched.
  if (err_pending()) return;
  ScannedNumber number;
  // Every failing case returns before the target is written, so it keeps its old value.
  if (too_long || !scan_item(item, length, &number) || !store(&number, target, type)) err_raise(6);
}
