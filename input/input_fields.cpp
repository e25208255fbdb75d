// INPUT field checks: whether the text typed so far can still become a value of the
// target's type (strings, integers, radix literals, floating point), and the store.
#include "input/input_private.h"
#include "strings/strings.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

int32_t kbd_parse_radix_field(const uint8_t *text, int32_t length, uint64_t *value) {
  *value = 0;
  if (length <= 0) return 1;
  if (text[0] != '&') return 0;
  if (length == 1) return 1;
  int32_t kind = (text[1] == 'H' || text[1] == 'h') ? 1 : (text[1] == 'O' || text[1] == 'o') ? 2 : 0;
  if (kind == 1 && length > 18) return 0;
  // 22 octal digits hold 64 bits only when the first is 0 or 1.
  if (kind == 2 && (length > 24 || (length == 24 && text[2] != '0' && text[2] != '1'))) return 0;
  uint64_t v = 0;
  for (int32_t i = 2; kind && i < length; i++) {
    uint8_t c = text[i];
    int32_t digit = -1;
    if (c >= '0' && c <= '9') digit = c - '0';
    else if (kind == 1 && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    else if (kind == 1 && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    if (digit < 0 || (kind == 2 && digit > 7)) return 0;
    v = kind == 1 ? (v << 4) | uint64_t(digit) : (v << 3) | uint64_t(digit);
  }
  if (kind) *value = v;
  return kind;
}

static int32_t bits_of(uint32_t type) {
  int32_t bits = int32_t(type & INPUT_SIZE_MASK);
  return bits > 64 ? 64 : bits;
}

static uint64_t largest_unsigned(int32_t bits) { return bits >= 64 ? ~uint64_t(0) : (uint64_t(1) << bits) - 1; }

static int32_t radix_digits(uint64_t v, int32_t kind) {
  int32_t digits = 0;
  for (; v; v >>= kind == 1 ? 4 : 3) digits++;
  return digits;
}

// Decimal integer text: optional "-" (signed only), no leading zero before more digits,
// digits only, magnitude within the type. pattern receives the two's complement value.
static bool decimal_integer(const uint8_t *t, int32_t n, uint32_t type, uint64_t *pattern) {
  uint64_t largest = largest_unsigned(bits_of(type));
  bool is_unsigned = type & INPUT_UNSIGNED;
  int32_t i = 0;
  bool negative = t[0] == '-';
  if (negative) {
    if (is_unsigned) return false;
    i = 1;
  }
  if (i < n && t[i] == '0' && n - i > 1) return false;
  uint64_t limit = is_unsigned ? largest : negative ? (largest >> 1) + 1 : largest >> 1;
  uint64_t v = 0;
  for (; i < n; i++) {
    if (t[i] < '0' || t[i] > '9') return false;
    uint64_t digit = t[i] - '0';
    if (digit > limit || v > (limit - digit) / 10) return false;  // narrow bit fields: 9 > 7
    v = v * 10 + digit;
  }
  *pattern = negative ? 0 - v : v;
  return true;
}

static void store_integer(void *target, uint32_t type, uint64_t pattern) {
  if (type & INPUT_BIT_FIELD) return;  // checked against its width, never written
  uint8_t *bytes = static_cast<uint8_t *>(target);
  for (int32_t i = 0; i < bits_of(type) / 8; i++) bytes[i] = uint8_t(pattern >> (8 * i));
}

// NUL-terminated copy for the C conversions; D exponents read as E.
static void c_text(const uint8_t *t, int32_t n, char out[INPUT_LINE_MAX + 1]) {
  n = n < 0 ? 0 : n > INPUT_LINE_MAX ? INPUT_LINE_MAX : n;  // a field is part of one line
  for (int32_t i = 0; i < n; i++) out[i] = (t[i] == 'D' || t[i] == 'd') ? 'E' : char(t[i]);
  out[n] = 0;
}

static bool integer_field(void *target, uint32_t type, const uint8_t *t, int32_t n) {
  int32_t bits = bits_of(type);
  uint64_t pattern = 0, value;
  if (n == 0) return store_integer(target, type, 0), true;
  if (int32_t kind = kbd_parse_radix_field(t, n, &value)) {
    if (bits < 64 || (type & INPUT_BIT_FIELD)) {
      // No leading zeros: "&H0F" and "&H0" are refused, "&H" is still being typed.
      // "&" alone is too, or no radix literal could ever be typed.
      if (n > 1 && (value > largest_unsigned(bits) || radix_digits(value, kind) + 2 != n)) return false;
    }
    return store_integer(target, type, value), true;
  }
  if (!decimal_integer(t, n, type, &pattern)) return false;
  if (bits == 64 && !(type & INPUT_BIT_FIELD)) {
    // The value the "%I64i" / "%I64u" reading gives ("-" alone reads nothing: 0).
    char text[INPUT_LINE_MAX + 1];
    c_text(t, n, text);
    pattern = (type & INPUT_UNSIGNED) ? strtoull(text, nullptr, 10) : uint64_t(strtoll(text, nullptr, 10));
  }
  store_integer(target, type, pattern);
  return true;
}

static bool is_digit(uint8_t c) { return c >= '0' && c <= '9'; }

// The shape of a floating-point text so far, for the range check.
struct FloatShape {
  int32_t integer_digits;  // leading zero not counted
  int32_t fraction_digits; // a lone fraction digit 0 counts as none
  int32_t fraction_zeros;  // zero fraction digits before the first other one
  int64_t exponent;        // 0 until exponent digits are typed
  bool nonzero;
  char leading[8];         // the first significant digits
  int32_t leading_count;
};

static void take_significant(FloatShape *s, uint8_t c) {
  if (c != '0') s->nonzero = true;
  if (!s->nonzero && s->integer_digits == 0) return;  // zeros before the first significant digit
  if (s->leading_count < 8) s->leading[s->leading_count++] = char(c);
}

// The form of step 3: false when the text can no longer become a number.
static bool float_shape(const uint8_t *t, int32_t n, bool single, FloatShape *s) {
  *s = FloatShape{};
  int32_t i = t[0] == '-' ? 1 : 0, start = i;
  while (i < n && is_digit(t[i])) i++;
  if (i - start > 1 && t[start] == '0') return false;
  s->integer_digits = (i - start == 1 && t[start] == '0') ? 0 : i - start;
  for (int32_t k = start; k < i; k++) take_significant(s, t[k]);
  bool point = i < n && t[i] == '.';
  int32_t fraction_start = point ? ++i : i;
  while (i < n && is_digit(t[i])) {
    if (t[i] == '0' && !s->nonzero && i - fraction_start == s->fraction_zeros) s->fraction_zeros++;
    take_significant(s, t[i++]);
  }
  s->fraction_digits = i - fraction_start;
  if (s->fraction_digits == 1 && t[fraction_start] == '0') s->fraction_digits = s->fraction_zeros = 0;
  if (i == n) return true;
  uint8_t letter = t[i];
  if (letter != 'E' && letter != 'e' && letter != 'D' && letter != 'd') return false;
  if ((letter == 'D' || letter == 'd') && single) return false;
  if (!s->nonzero || (point && i == fraction_start)) return false;  // 0E5, 1.E5
  bool negative = ++i < n && t[i] == '-';
  if (i < n && (t[i] == '+' || t[i] == '-')) i++;
  int32_t exponent_start = i;
  for (; i < n && is_digit(t[i]); i++)
    if (s->exponent < 1000000) s->exponent = s->exponent * 10 + (t[i] - '0');  // far beyond any limit
  if (i - exponent_start > 1 && t[exponent_start] == '0') return false;
  if (negative) s->exponent = -s->exponent;
  return i == n;
}

struct FloatLimits {
  int32_t fraction_zeros_below, w_max, significant_max, w_min;
  const char *high, *low;
};
static const FloatLimits single_limits = {44, 39, 8, -44, "3402823", "1401298"};
static const FloatLimits double_limits = {323, 309, 16, -323, "17976931", "4940656"};

// The first digit that differs decides: sign +1 refuses a larger digit, -1 a smaller one.
static bool compare_leading(const FloatShape &s, const char *constant, int32_t sign) {
  for (int32_t i = 0; i < s.leading_count && constant[i]; i++) {
    int32_t d = s.leading[i] - constant[i];
    if (d != 0) return d * sign < 0;
  }
  return true;
}

static bool in_range(const FloatShape &s, const FloatLimits &l) {
  if (s.fraction_zeros >= l.fraction_zeros_below) return false;
  if (!s.nonzero) return true;
  int64_t w = s.integer_digits ? s.exponent + s.integer_digits : s.exponent - s.fraction_zeros;
  if (s.fraction_digits > 0) {
    int32_t significant = s.integer_digits ? s.integer_digits + s.fraction_digits : s.fraction_digits - s.fraction_zeros;
    if (significant > l.significant_max) return false;
  }
  if (w > l.w_max || w < l.w_min) return false;
  if (w == l.w_max) return compare_leading(s, l.high, 1);
  if (w == l.w_min) return compare_leading(s, l.low, -1);
  return true;
}

static bool float_field(void *target, uint32_t type, const uint8_t *t, int32_t n) {
  int32_t bits = int32_t(type & INPUT_SIZE_MASK);
  bool single = bits == 32, extended = bits == 256;
  int32_t bytes = single ? 4 : extended ? 10 : 8;
  memset(target, 0, size_t(bytes));
  if (n == 0) return true;
  long double value = 0;
  uint64_t literal;
  if (kbd_parse_radix_field(t, n, &literal)) {
    value = single ? (long double)(float)literal : extended ? (long double)literal : (long double)(double)literal;
  } else {
    FloatShape shape;
    if (!float_shape(t, n, single, &shape)) return false;
    if (!extended && !in_range(shape, single ? single_limits : double_limits)) return false;
    char text[INPUT_LINE_MAX + 1];
    c_text(t, n, text);
    value = single ? (long double)strtof(text, nullptr) : (long double)strtod(text, nullptr);
    // Past the range table's rounding, or beyond a double for an extended target:
    // an infinity (or a number read as 0) is no answer to store.
    if (std::isinf(value) || (value == 0 && shape.nonzero)) return false;
  }
  if (single) {
    float f = float(value);
    memcpy(target, &f, 4);
  } else if (extended) {
    memcpy(target, &value, 10);
  } else {
    double d = double(value);
    memcpy(target, &d, 8);
  }
  return true;
}

static bool string_field(RtString *target, const uint8_t *t, int32_t n) {
  if (target->is_fixed && n > target->length) return false;
  rtstr_assign(target, rtstr_from_bytes(t, n));
  return true;
}

bool kbd_input_field(int32_t target, const uint8_t *text, int32_t length) {
  uint32_t type = input_types[target];
  void *address = input_targets[target];
  if (type & INPUT_STRING) return string_field(static_cast<RtString *>(address), text, length);
  if (type & INPUT_FLOAT) return float_field(address, type, text, length);
  return integer_field(address, type, text, length);
}
