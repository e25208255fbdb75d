// The number reader of DRAW: digits with a decimal point, a sign before them, or "="
// with a reference to a variable in the data segment.
#include "graphics/graphics_private.h"
#include "strings/strings.h"

#include <cstring>

// A variable's value by its type byte; false for an unknown type.
static bool variable_value(uint8_t type, int32_t offset, double *value) {
  const uint8_t *p = conventional_memory + DATA_SEGMENT_START + offset;
  auto load = [p](auto v) {
    memcpy(&v, p, sizeof v);
    return v;
  };
  switch (type) {
    case 1: *value = load(int8_t()); return true;
    case 129: *value = load(uint8_t()); return true;
    case 2: *value = load(int16_t()); return true;
    case 130: *value = load(uint16_t()); return true;
    case 20: *value = load(int32_t()); return true;
    case 148: *value = load(uint32_t()); return true;
    case 5: *value = double(load(int64_t())); return true;
    case 133: *value = double(load(uint64_t())); return true;
    case 4: *value = load(float()); return true;
    case 8: *value = load(double()); return true;
    case 6: {
      long double v = 0;
      memcpy(&v, p, 10);  // the 80-bit extended format of x86
      *value = double(v);
      return true;
    }
    default: return false;
  }
}

DrawNumber gfx_draw_number(const uint8_t *text, int32_t length, int32_t *at) {
  DrawNumber n{0, false, false, true};
  int32_t i = *at;
  while (i < length && (text[i] == ' ' || text[i] == '\t')) i++;
  double sign = 1, scale = 0;  // scale: the place value of the next digit after the point
  bool started = false, point = false;
  for (; i < length; i++) {
    uint8_t c = text[i];
    if (c == '=') {
      if (started) {
        n.invalid = true;
        break;
      }
      if (i + 4 > length) {  // a reference cut short
        n.invalid = true;
        i = length;
        break;
      }
      int32_t offset = text[i + 2] | text[i + 3] << 8;
      n.invalid = !variable_value(text[i + 1], offset, &n.value);
      n.missing = false;
      i += 4;
      break;
    }
    if (c >= '0' && c <= '9') {
      started = true;
      n.missing = false;
      n.incomplete = false;
      if (point) {
        n.value += (c - '0') * scale;
        scale /= 10;
      } else {
        n.value = n.value * 10 + (c - '0');
      }
    } else if (c == '.') {
      if (point) break;
      point = started = true;
      scale = 0.1;
      n.incomplete = true;
    } else if (c == '+' || c == '-') {
      if (!n.missing || point) break;
      if (c == '-') sign = -sign;
      started = true;
      n.incomplete = true;
    } else {
      break;
    }
  }
  n.value *= sign;
  *at = i;
  return n;
}
