// Number text: STR$ of every numeric type, and the exact decimal digits beneath it.
#include "errors/errors.h"
#include "fixture.h"
#include "strings/number_private.h"
#include "strings/strings.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

// Copies exactly `length` bytes from the runtime string, so the comparison does not depend on a
// terminator, and embedded zero bytes would be kept.
static std::string text_of(const RtString *s) {
  return std::string(reinterpret_cast<const char *>(s->bytes), size_t(s->length));
}

namespace {

// Selects which num_str_* entry point str_of calls for a row.
enum Kind { I32, I64, U32, U64, SINGLE, DOUBLE, EXTENDED };

// One row of the STR$ table: the type to convert to, the value before conversion, and the exact
// text expected back.
struct StrCase {
  Kind kind;
  long double value;   // integers below 2^63 are exact here
  const char *text;
};

}  // namespace

// The long double is narrowed to the row's type before the call, so a SINGLE row checks the float
// nearest the listed value. For example, {SINGLE, 0.1L} converts float(0.1), and the expected "
// .1" must come from that float, not from 0.1L.
static RtString *str_of(const StrCase &c) {
  switch (c.kind) {
    case I32: return num_str_int(int32_t(c.value));
    case I64: return num_str_i64(int64_t(c.value));
    case U32: return num_str_uint(uint32_t(c.value));
    case U64: return num_str_u64(uint64_t(c.value));
    case SINGLE: return num_str_single(float(c.value));
    case DOUBLE: return num_str_double(double(c.value));
    case EXTENDED: return num_str_extended(c.value);
  }
  return nullptr;
}

// Runs every row through STR$ and checks the sign column, E versus D, and the switch between fixed
// and scientific notation. SINGLE 9999999 still fits in 7 significant digits and prints fixed.
// SINGLE 10000000 has a decimal exponent of 7, above the fixed limit of 6, so it becomes " 1E+07".
// SINGLE 12345678 also has exponent 7 and is rounded to 7 digits as " 1.234568E+07".
TEST(StrText, EveryTypeAsBasicWritesIt) {
  rt_test_init();
  volatile double three_tenths = 0.3, six_tenths = 0.6;  // a runtime sum, not a constant
  // The sum 0.3 + 0.6 is 0.8999999999999999 in double. Its sixteenth significant digit is a 9, so
  // the text is built from 15 digits, which round to 9 and print as " .9". For the same reason,
  // 0.99999999999999989 prints as " 1".
  const StrCase cases[] = {
      {I32, 0, " 0"}, {I64, 0, " 0"}, {U32, 0, " 0"}, {U64, 0, " 0"},
      {SINGLE, 0, " 0"}, {DOUBLE, 0, " 0"}, {EXTENDED, 0, " 0"},
      {SINGLE, -0.0L, " 0"}, {DOUBLE, -0.0L, " 0"},  // unlike PRINT USING, no minus
      {I32, 5, " 5"}, {I32, -5, "-5"}, {U32, 100, " 100"},
      {I32, -2147483648.0L, "-2147483648"},
      {I64, -9223372036854775807.0L - 1, "-9223372036854775808"},
      {SINGLE, 1.5L, " 1.5"}, {DOUBLE, 1.5L, " 1.5"},
      {SINGLE, 1234567, " 1234567"}, {SINGLE, 9999999, " 9999999"},
      {SINGLE, 10000000, " 1E+07"}, {SINGLE, 12345678, " 1.234568E+07"},
      {SINGLE, 0.0000001L, " .0000001"}, {SINGLE, 0.000000015L, " 1.5E-08"},
      {SINGLE, -0.5L, "-.5"}, {SINGLE, 0.1L, " .1"},
      {SINGLE, 3.4028234663852886e38L, " 3.402823E+38"},
      // 2^-11 = 4.8828125E-04 ends exactly on a 5: ties go to the even digit.
      {SINGLE, 0.00048828125L, " 4.882812E-04"},
      {DOUBLE, 1e16L, " 1D+16"}, {DOUBLE, 1e15L, " 1000000000000000"},
      // A 16th digit 9 shortens the digits, but fixed notation writes the value itself.
      {DOUBLE, 1000000000000009.0L, " 1000000000000009"},
      {DOUBLE, -4855084361942669.1L, "-4855084361942669"},
      {DOUBLE, 8999999999999999.0L, " 8999999999999999"},
      {DOUBLE, 1234567890123448.875L, " 1234567890123449"},
      {DOUBLE, 999999999999999.875L, " 1000000000000000"},
      {DOUBLE, 9007199254740992.0L, " 9007199254740992"},
      {DOUBLE, 1e100L, " 1D+100"}, {DOUBLE, 1.5e-300L, " 1.5D-300"},
      {DOUBLE, 1.0L / 3, " .3333333333333333"}, {DOUBLE, -0.25L, "-.25"},
      {DOUBLE, three_tenths + six_tenths, " .9"},
      {DOUBLE, 0.99999999999999989L, " 1"},
      {DOUBLE, 1e-16L, " .0000000000000001"}, {DOUBLE, -1e-17L, "-1D-17"},
      {DOUBLE, 123.456L, " 123.456"}, {DOUBLE, 0.00001L, " .00001"},
      {DOUBLE, 123456789012345678.0L, " 1.234567890123457D+17"},
      // 2^-24 = 5.9604644775390625E-08: a tie at the seventeenth digit.
      {DOUBLE, 0.000000059604644775390625L, " 5.960464477539062D-08"},
      {DOUBLE, DBL_MAX, " 1.797693134862316D+308"},
      {DOUBLE, 4.9406564584124654e-324L, " 4.940656458412465D-324"},
      {EXTENDED, 1.0L / 3, " .3333333333333333"}, {EXTENDED, -1.5L, "-1.5"},
  };
  // Each conversion leaves a temporary string behind. Recording temp_count here lets the single
  // release at the end free all of them, including the UINT64_MAX result.
  uint32_t mark = temp_count;
  for (const StrCase &c : cases) {
    // A row has no name of its own, so its expected text labels any failure.
    SCOPED_TRACE(c.text);
    EXPECT_EQ(text_of(str_of(c)), c.text);
  }
  // UINT64_MAX is beyond the 2^63 bound within which the table's long double values are relied on
  // to be exact, so it is passed to num_str_u64 directly.
  EXPECT_EQ(text_of(num_str_u64(UINT64_MAX)), " 18446744073709551615");
  rtstr_release_temps(mark, 0);
}

// Infinities and NaN keep the usual sign column: a space for positive and a minus for negative.
TEST(StrText, InfinityAndNotANumberAreNamed) {
  rt_test_init();
  EXPECT_EQ(text_of(num_str_double(HUGE_VAL)), " INF");
  EXPECT_EQ(text_of(num_str_single(-HUGE_VALF)), "-INF");
  EXPECT_EQ(text_of(num_str_double(std::nan(""))), " NAN");
  EXPECT_EQ(text_of(num_str_extended(1e400L)), " INF");  // beyond the double range
}

// A conversion returns a temporary string. Once err_raise has left error 5 pending, both the
// floating and the integer conversions return empty strings instead of digits.
TEST(StrText, ResultsAreTemporariesAndNothingHappensWhileAnErrorWaits) {
  rt_test_init();
  RtString *s = num_str_double(2.5);
  EXPECT_TRUE(s->is_temporary);
  err_raise(5);
  EXPECT_EQ(num_str_double(2.5)->length, 0);
  EXPECT_EQ(num_str_int(7)->length, 0);
}

// Expands mantissa * 2^exponent2 into decimal digits, keeping at most `capacity` of them. The
// static buffer holds EXACT_DIGITS_MAX digits plus two spare bytes. The std::string copy is made
// before the buffer can be reused by the next call. exponent10 is the power of ten of the first
// digit: 0.1 gives -1, and 2^100 gives 30.
static std::string exact_digits(uint64_t mantissa, int32_t exponent2, int32_t capacity,
                                int32_t *exponent10, bool *inexact) {
  static char buffer[EXACT_DIGITS_MAX + 2];
  // The initialiser fields are, in order: the buffer, the capacity, a count of 0, exponent10 of 0,
  // and inexact false. The expansion fills in the last three.
  DecimalDigits d{buffer, capacity, 0, 0, false};
  num_exact_decimal(mantissa, exponent2, &d);
  *exponent10 = d.exponent10;
  *inexact = d.inexact;
  return std::string(buffer, size_t(d.count));
}

TEST(ExactDecimal, ExpansionsAreExactAndCutWithoutRounding) {
  int32_t e10;
  bool inexact;
  // 0.1 as a double: 3602879701896397 * 2^-55.
  EXPECT_EQ(exact_digits(3602879701896397ull, -55, 100, &e10, &inexact),
            "1000000000000000055511151231257827021181583404541015625");
  // The first digit 1 sits in the tenths place, so the exponent is -1.
  EXPECT_EQ(e10, -1);
  EXPECT_FALSE(inexact);
  // With capacity 20, the first 20 digits are kept and the rest are cut without rounding. The
  // dropped digits begin with 1, so nothing rounds up, and inexact reports that nonzero digits
  // were lost.
  EXPECT_EQ(exact_digits(3602879701896397ull, -55, 20, &e10, &inexact), "10000000000000000555");
  EXPECT_TRUE(inexact);
  // A zero run inside the fraction: 1 + 2^-40 = 1.0000000000009094947017729282379150390625.
  EXPECT_EQ(exact_digits((1ull << 40) + 1, -40, 100, &e10, &inexact),
            "10000000000009094947017729282379150390625");
  // The value lies between 1 and 10, so the first digit is in the units place and the exponent is
  // 0.
  EXPECT_EQ(e10, 0);
  // 2^100 = 1267650600228229401496703205376, a whole number through the big divide.
  EXPECT_EQ(exact_digits(1, 100, 100, &e10, &inexact), "1267650600228229401496703205376");
  // 2^100 has 31 digits, so its first digit stands for 10^30.
  EXPECT_EQ(e10, 30);
  // The smallest extended subnormal, 2^-16445: 11,495 digits, starting 3.6451995...E-4951.
  std::string tiny = exact_digits(1, -16445, EXACT_DIGITS_MAX, &e10, &inexact);
  EXPECT_EQ(e10, -4951);
  EXPECT_EQ(tiny.substr(0, 8), "36451995");
  EXPECT_EQ(tiny.size(), 11495u);
  // 2^-k equals 5^k / 10^k, so the exact expansion of a negative power of two always ends in the
  // digit 5.
  EXPECT_EQ(tiny.back(), '5');
  EXPECT_FALSE(inexact);
  // The largest extended: (2^64 - 1) * 2^16320 = 1.18973149535723176502E+4932.
  std::string huge = exact_digits(UINT64_MAX, 16320, 21, &e10, &inexact);
  EXPECT_EQ(e10, 4932);
  EXPECT_EQ(huge, "118973149535723176502");
  // Only 21 of the thousands of digits fit, so the result is cut and marked inexact.
  EXPECT_TRUE(inexact);
}

// Each row gives the stored digits, whether digits below them were already cut (inexact), how many
// digits to keep, the expected result, and the change in exponent10. Traces: "125" keeping 2 is an
// exact tie, so it stays at even 12. "135" is a tie that rounds up to 14. In "1251" the trailing 1
// breaks the tie, giving 13. "125" with inexact set also gives 13, because something lay below it.
// "995" carries to 100, which is trimmed to "1" with exponent10 one higher. "12" loses nothing.
TEST(ExactDecimal, HalfEvenRoundingLooksAtEveryDigitBehind) {
  struct Case {
    const char *digits;
    bool inexact;
    int32_t keep;
    const char *rounded;
    int32_t exponent_step;
  } cases[] = {
      {"125", false, 2, "12", 0}, {"135", false, 2, "14", 0}, {"1251", false, 2, "13", 0},
      {"125", true, 2, "13", 0},  {"124", true, 2, "12", 0},  {"995", false, 2, "1", 1},
      {"12", true, 2, "12", 0},
  };
  for (const Case &c : cases) {
    char buffer[16];
    std::strcpy(buffer, c.digits);
    // Capacity 15 leaves room in the 16-byte buffer. The starting exponent 3 is arbitrary, so only
    // the step added to it is checked.
    DecimalDigits d{buffer, 15, int32_t(std::strlen(c.digits)), 3, c.inexact};
    num_round_half_even(&d, c.keep);
    EXPECT_EQ(std::string(buffer, size_t(d.count)), c.rounded) << c.digits;
    EXPECT_EQ(d.exponent10, 3 + c.exponent_step) << c.digits;
  }
}

// glibc's printf rounds the exact expansion half to even; it serves as the reference.
static std::string reference_digits(long double v, int32_t precision, int32_t *exponent10) {
  // "%.*Le" with precision - 1 decimals gives exactly precision significant digits. Its digits,
  // with the sign and point removed, are compared with the rounded expansion.
  char text[400];
  std::snprintf(text, sizeof text, "%.*Le", precision - 1, v);
  std::string digits;
  // A leading minus is skipped, since only the digits and the exponent are compared.
  const char *p = text + (text[0] == '-');
  for (; *p != 'e'; p++) {
    if (*p != '.') digits += *p;
  }
  *exponent10 = std::atoi(p + 1);
  while (!digits.empty() && digits.back() == '0') digits.pop_back();
  // Trailing zeros have already been stripped, to match num_round_half_even, which returns "1"
  // rather than "10" after a carry.
  return digits;
}

// The capacity is precision + 1: one digit beyond the rounding point, plus the inexact flag for
// anything cut below it. That is all that half-even rounding needs to decide, as the "125" and
// "1251" rows show.
static std::string rounded_digits(uint64_t mantissa, int32_t exponent2, int32_t precision,
                                  int32_t *exponent10) {
  static char buffer[EXACT_DIGITS_MAX + 2];
  DecimalDigits d{buffer, precision + 1, 0, 0, false};
  num_exact_decimal(mantissa, exponent2, &d);
  num_round_half_even(&d, precision);
  *exponent10 = d.exponent10;
  return std::string(buffer, size_t(d.count));
}

TEST(ExactDecimal, AgreesWithAnIndependentRoundingForRandomValues) {
  // A fixed starting state makes every run draw the same values, so a failure can be reproduced.
  uint64_t state = 0x9E3779B97F4A7C15ull;
  auto next = [&state] {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    // The shift-xor folds high bits of the linear step into the low bits that the callers use.
    return state ^ (state >> 29);
  };
  const int32_t precisions[] = {1, 7, 16, 17, 40, 300};
  for (int32_t n = 0; n < 1500; n++) {
    uint64_t bits = next();
    double dv;
    std::memcpy(&dv, &bits, sizeof dv);
    // Zero and non-finite doubles are skipped. The exact expansion works only on a nonzero finite
    // mantissa and exponent.
    if (!std::isfinite(dv) || dv == 0) continue;
    long double xv;
    // This builds an x87 80-bit extended value byte by byte. The first 8 bytes are the 64-bit
    // significand with its explicit leading bit 63, and the next 2 bytes are the sign and exponent
    // word.
    uint8_t raw[16] = {};
    // On two draws out of three, bit 63 is forced on, giving a normal value. On the rest it may be
    // clear.
    uint64_t m = next() | (n % 3 ? uint64_t(1) << 63 : 0);  // some subnormal patterns
    // Taking the exponent modulo 0x7FFF keeps it below the all-ones value, so the pattern is never
    // infinity or NaN, and the sign bit stays clear.
    uint16_t top = uint16_t(next() % 0x7FFF);
    // A significand without bit 63 is paired with exponent 0, which makes a subnormal (or zero)
    // rather than an unnormal pattern.
    if ((m >> 63) == 0) top = 0;
    std::memcpy(raw, &m, 8);
    std::memcpy(raw + 8, &top, 2);
    std::memcpy(&xv, raw, sizeof xv);
    for (int32_t precision : precisions) {
      int32_t e_ref, e_ours;
      // The split gives the mantissa and binary exponent that exact_digits and rounded_digits
      // take, with the value equal to mantissa * 2^exponent2.
      BinaryFloat f = num_split_double(dv);
      std::string ours = rounded_digits(f.mantissa, f.exponent2, precision, &e_ours);
      ASSERT_EQ(ours, reference_digits(dv, precision, &e_ref)) << dv << " P=" << precision;
      ASSERT_EQ(e_ours, e_ref);
      // A zero significand with exponent 0 is zero, which the comparison cannot take, so only the
      // extended half of the round is skipped.
      if (xv == 0) continue;
      BinaryFloat g = num_split_extended(xv);
      ours = rounded_digits(g.mantissa, g.exponent2, precision, &e_ours);
      ASSERT_EQ(ours, reference_digits(xv, precision, &e_ref)) << double(xv) << " P=" << precision;
      ASSERT_EQ(e_ours, e_ref);
    }
  }
}

// ---- STR$ against the C library's formatted output ------------------------------------------
// The reference follows BASIC's steps literally with "% .*E" and "% .*f", which glibc
// writes from the exact binary value, rounding half to even.

namespace {

// BASIC's notation rules for one type. P is the number of significant digits and letter is the
// exponent letter. Fixed notation is used when the decimal exponent is at most fixed_max and the
// exponent minus the kept digit count is at least fixed_min_diff. When nine_rule is set, a P-th
// digit of 9 makes the text use P - 1 digits.
struct Notation {
  int32_t precision;  // significant digits P
  char letter;
  int32_t fixed_max;
  int32_t fixed_min_diff;
  bool nine_rule;
};

// Single traces: .0000001 has exponent -7 and 1 digit, and -8 meets the -8 limit, so it is fixed.
// 1.5E-08 has exponent -8 and 2 digits, giving -10, so it is scientific.
constexpr Notation single_notation{7, 'E', 6, -8, false};
// Double traces: 1E+15 is fixed and 1E+16 is scientific, through fixed_max. .0000000000000001
// gives -17 and is fixed, while -1D-17 gives -18 and is scientific, through fixed_min_diff.
constexpr Notation double_notation{16, 'D', 15, -17, true};

}  // namespace

// Mantissa digits and exponent of "% .*E" with `digits` significant digits.
static std::string scientific_digits(double v, int32_t digits, int32_t *exponent10) {
  // "% .*E" writes a space or a minus first. With at most 17 digits, a point, and an exponent of
  // up to three digits, the text fits in 64 bytes.
  char text[64];
  std::snprintf(text, sizeof text, "% .*E", digits - 1, v);
  std::string mantissa;
  // Starting one character in skips the sign column.
  const char *p = text + 1;
  for (; *p != 'E'; p++) {
    if (*p != '.') mantissa += *p;
  }
  *exponent10 = std::atoi(p + 1);
  return mantissa;
}

// Builds the text BASIC would write for v by following the notation rules step by step, using the
// C library for all rounding.
static std::string reference_str(double v, const Notation &r) {
  int32_t e;
  std::string mantissa = scientific_digits(v, r.precision, &e);
  // With a trailing 9, the digits come from one fewer significant digit, and the exponent is
  // re-read because the rounding may carry. A 0 is appended to restore the length, and the zero
  // trim then removes it. Example: 0.99999999999999989 gives 9999999999999999, which is redone as
  // 100000000000000 with exponent 0 and becomes " 1".
  if (r.nine_rule && mantissa.back() == '9') mantissa = scientific_digits(v, r.precision - 1, &e) + "0";
  int32_t d = r.precision;
  while (d > 0 && mantissa[size_t(d - 1)] == '0') d--;
  // Only a zero value yields all-zero digits. Both +0 and -0 print as " 0", without a minus.
  if (d == 0) return " 0";
  char text[400];
  if (e <= r.fixed_max && e - d >= r.fixed_min_diff) {
    // d - e - 1 decimals keep d significant digits when the first digit is at 10^e. For example,
    // 123.456 has d 6 and e 2, which gives 3 decimals. "% .*f" rounds the binary value itself, not
    // the shortened digits, which is why 1000000000000009 prints in full.
    std::snprintf(text, sizeof text, "% .*f", d - e - 1 > 0 ? d - e - 1 : 0, v);
    std::string fixed = text;
    // BASIC drops the 0 before the point, so " 0.25" becomes " .25". Only values below 1 have a 0
    // in that position.
    if (fixed[1] == '0') fixed.erase(1, 1);
    return fixed;
  }
  // The point and the remaining digits appear only when more than one digit is kept, as in "
  // 1E+07". "%02d" gives the exponent at least two digits, as in E+07, D+100 and D-324.
  std::string out(1, std::signbit(v) ? '-' : ' ');
  out += mantissa[0];
  if (d > 1) out += "." + mantissa.substr(1, size_t(d - 1));
  std::snprintf(text, sizeof text, "%c%c%02d", r.letter, e < 0 ? '-' : '+', e < 0 ? -e : e);
  return out + text;
}

namespace {

struct Random {
  uint64_t state;
  uint64_t next() {  // splitmix64
    uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // n must be positive, since the modulo by zero is undefined.
  int32_t below(int32_t n) { return int32_t(next() % uint64_t(n)); }
};

}  // namespace

// A decimal text of `count` digits (a run of nines at the end when asked) times 10^power,
// read by the C library: values that sit on BASIC's digit and notation boundaries.
static double decimal_value(Random &rng, int32_t count, int32_t power, bool nines) {
  // The text has the form "d.ddd…E<power>". At most 17 digits, the point and a two-digit signed
  // exponent fit in 48 bytes. strtod then rounds the text to the nearest double.
  char text[48];
  int32_t n = 0;
  // When nines are asked for, `plain` is drawn from 0 to count - 1, so at least the last digit is
  // a 9.
  int32_t plain = nines ? rng.below(count) : count;
  for (int32_t i = 0; i < count; i++) {
    text[n++] = char(i < plain ? '0' + rng.below(10) : '9');
    if (i == 0) text[n++] = '.';
  }
  // A leading digit of 0 is replaced by 1, so that all `count` digits are significant.
  if (text[0] == '0') text[0] = '1';
  std::snprintf(text + n, sizeof text - size_t(n), "E%d", power);
  return std::strtod(text, nullptr);
}

// n % 5 cycles through five kinds of values so that each kind gets an equal share of the draws.
// Every kind except the raw bit pattern gets a random sign at the end.
static double random_double(Random &rng, int32_t n) {
  double v;
  switch (n % 5) {
    case 0: {  // any finite pattern: every magnitude, subnormals too
      uint64_t bits = rng.next();
      // If the exponent field is all ones (infinity or NaN), flipping bit 62 clears the top
      // exponent bit and makes the pattern finite.
      if (((bits >> 52) & 0x7FF) == 0x7FF) bits ^= uint64_t(1) << 62;
      std::memcpy(&v, &bits, sizeof v);
      return v;
    }
    case 1:  // whole numbers from 1E15 to 2^53, some with a quarter fraction
      // The offset stays below 8007199254740992, so the whole part runs from 1E15 up to one less
      // than 2^53. The added 0, 0.25, 0.5 or 0.75 gives the fraction.
      v = double(1000000000000000ull + rng.next() % 8007199254740992ull) + 0.25 * rng.below(4);
      break;
    // Up to 17 digits with a decimal exponent from -22 to 19.
    case 2: v = decimal_value(rng, 1 + rng.below(17), rng.below(42) - 22, false); break;
    // 14 to 17 digits ending in nines. These lie on the 16-digit boundary where the nine rule and
    // carries decide the text.
    case 3: v = decimal_value(rng, 14 + rng.below(4), rng.below(42) - 22, true); break;
    default: {  // a few steps from a power of ten
      // Starting from a power between 10^-25 and 10^20, the loop moves the value up to three
      // representable steps toward zero or toward infinity. Each pass takes one step and brings
      // `steps` one closer to 0.
      v = std::pow(10.0, rng.below(46) - 25);
      for (int32_t steps = rng.below(7) - 3; steps != 0; steps += steps < 0 ? 1 : -1) {
        v = std::nextafter(v, steps < 0 ? 0.0 : HUGE_VAL);
      }
    }
  }
  return rng.below(2) ? -v : v;
}

static float random_single(Random &rng, int32_t n) {
  float v;
  switch (n % 3) {
    case 0: {
      uint32_t bits = uint32_t(rng.next());
      // As for doubles, flipping bit 30 makes an all-ones float exponent finite.
      if (((bits >> 23) & 0xFF) == 0xFF) bits ^= uint32_t(1) << 30;
      std::memcpy(&v, &bits, sizeof v);
      return v;
    }
    // 1 to 9 digits with a decimal exponent from -12 to 9, ending in nines on a random half of the
    // draws.
    case 1: v = float(decimal_value(rng, 1 + rng.below(9), rng.below(22) - 12, rng.below(2))); break;
    default: {
      // The power runs from 10^-12 to 10^11 before being narrowed to float, and then up to three
      // float steps are taken.
      v = float(std::pow(10.0, rng.below(24) - 12));
      for (int32_t steps = rng.below(7) - 3; steps != 0; steps += steps < 0 ? 1 : -1) {
        v = std::nextafter(v, steps < 0 ? 0.0f : HUGE_VALF);
      }
    }
  }
  return rng.below(2) ? -v : v;
}

// STR$ of `count` values drawn at random against the reference; stops at the first
// difference.
template <typename T>
static void compare_with_reference(uint64_t seed, int32_t count, T (*draw)(Random &, int32_t),
                                   RtString *(*str)(T), const Notation &rules) {
  // Every comparison starts from the same seed, so a reported value can be drawn again by
  // rerunning the test.
  rt_test_init();
  Random rng{seed};
  uint32_t mark = temp_count;
  for (int32_t n = 0; n < count; n++) {
    T v = draw(rng, n);
    std::string ours = text_of(str(v));
    // The temporaries are released on every value, so a million conversions never pile up strings.
    // `ours` already holds its own copy of the bytes.
    rtstr_release_temps(mark, 0);
    // The reference reads double(v), which holds a float exactly. hexfloat prints the exact binary
    // value of a failing input, and ASSERT stops at the first difference.
    ASSERT_EQ(ours, reference_str(double(v), rules)) << "value " << std::hexfloat << v;
  }
}

TEST(StrText, DoublesAgreeWithTheFormattedOutputReference) {
  compare_with_reference<double>(20261213, 1000000, random_double, num_str_double, double_notation);
}

TEST(StrText, SinglesAgreeWithTheFormattedOutputReference) {
  compare_with_reference<float>(1213, 300000, random_single, num_str_single, single_notation);
}
