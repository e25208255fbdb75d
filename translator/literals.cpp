// Numeric literals: their type from suffix, digits and exponent, their C++ text, and
// conversions of literals done while translating.
#include "translator/parser_private.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>

// A literal converted while translating: the C++ text of the value in the new type.
bool convert_literal(Expr *e, Ty ty) {
  // Non-numeric targets are refused and the expression is left as it was.
  if (!ty_is_num(ty)) return false;
  // INT64_MIN appears as a name in literal text, which strtold cannot parse.
  long double v = e->text == "INT64_MIN" ? -9223372036854775807.0L - 1 : std::strtold(e->text.c_str(), nullptr);
  if (ty_is_int(ty)) {
    // A float rounds to the nearest integer, ties to even under the default rounding mode: 2.5
    // gives 2, 3.7 gives 4.
    long double r = ty_is_int(e->ty) ? v : std::nearbyint(v);
    long double low = ty == Ty::I8 ? -128 : ty == Ty::I16 ? -32768 : ty == Ty::I32 ? -2147483648.0L : ty == Ty::I64 ? -9223372036854775807.0L : 0;
    long double high = ty == Ty::I8 ? 127 : ty == Ty::U8 ? 255 : ty == Ty::I16 ? 32767 : ty == Ty::U16 ? 65535 : ty == Ty::I32 ? 2147483647.0L
                       : ty == Ty::U32 ? 4294967295.0L : ty == Ty::I64 ? 9223372036854775807.0L : 18446744073709551615.0L;
    // Example: 300 converted to I8 exceeds 127, so this returns false with the text unchanged.
    if (!(r >= low && r <= high) || std::fabs(r) > 9007199254740992.0L) return false;  // the run time reports it
    char text[64];
    snprintf(text, sizeof text, "%lld%s", (long long)r, ty == Ty::I64 ? "ll" : "");
    // The unsigned form overwrites the signed one: 4 to U32 is "4u", to U64 "4ull", to I64 "4ll".
    if (ty_is_unsigned(ty)) snprintf(text, sizeof text, "%llu%s", (unsigned long long)r, ty == Ty::U64 ? "ull" : "u");
    e->text = text;
  } else {
    // Old C++ suffix letters are stripped and an integer gains ".0": "5ll" converted to single
    // becomes "5.0f".
    std::string digits = e->text;
    while (!digits.empty() && std::strchr("fFlLuU", digits.back())) digits.pop_back();
    if (ty_is_int(e->ty)) digits += ".0";
    if (ty == Ty::Sng && e->ty != Ty::Sng && !ty_is_int(e->ty)) return false;  // rounding to single happens at run time
    e->text = digits + (ty == Ty::Sng ? "f" : ty == Ty::Ext ? "L" : "");
  }
  e->ty = ty;
  return true;
}

// Numeric literal: its type from the suffix, the digits and the exponent letter.
Expr *number_literal(Parser *p, const Token &t) {
  std::string text = t.text, base;
  // suffix_type splits the type suffix off into base; Ty::None means none was written.
  Ty suffix = suffix_type(text, &base);
  if (base.size() > 1 && base[0] == '&') {
    // The letter after & picks the radix; any letter other than H or O means binary.
    int radix = std::toupper(static_cast<unsigned char>(base[1])) == 'H' ? 16 : std::toupper(static_cast<unsigned char>(base[1])) == 'O' ? 8 : 2;
    unsigned long long v = 0;
    size_t digits = 0;
    for (size_t i = 2; i < base.size(); i++, digits++) {
      int c = std::toupper(static_cast<unsigned char>(base[i]));
      // Letters past F map to 99, above every radix, so "&B12" fails on its 2.
      int d = std::isdigit(c) ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : 99;
      if (d >= radix) {
        error_at(p, t.pos, "bad digit in " + base);
        return make_number(Ty::I16, "0", t.pos);
      }
      unsigned long long next = v * radix + d;
      // d is below radix, so dividing back recovers v exactly unless the multiply wrapped past 64
      // bits.
      if (next / radix != v) {
        error_at(p, t.pos, "overflow: " + base + " does not fit in 64 bits");
        return make_number(Ty::I16, "0", t.pos);
      }
      v = next;
    }
    // Without a suffix the type is the narrowest of I16, I32 and I64 whose width holds the bits:
    // &HFFFF is I16, &H10000 is I32; a non-integer suffix gives I64.
    Ty ty = suffix != Ty::None ? suffix : v <= 0xFFFF ? Ty::I16 : v <= 0xFFFFFFFFull ? Ty::I32 : Ty::I64;
    if (!ty_is_int(ty)) ty = Ty::I64;
    // a radix literal gives the bits: &HFFFF is -1 as an INTEGER
    long long value = ty == Ty::I16 ? (long long)(int16_t)v : ty == Ty::I32 ? (long long)(int32_t)v : (long long)v;
    // Unsigned types print the raw bits with "ull"; the most negative 64-bit value is written as
    // INT64_MIN because its positive part does not fit in a long long literal.
    std::string out = ty_is_unsigned(ty) ? std::to_string(v) + "ull" : value == INT64_MIN ? "INT64_MIN" : std::to_string(value) + (ty == Ty::I64 ? "ll" : "");
    return make_number(ty, out, t.pos);
  }
  bool has_point = base.find_first_of(".EeDd") != std::string::npos;
  // A D exponent always means double, whatever the digit count.
  bool d_exponent = base.find_first_of("Dd") != std::string::npos;
  std::string digits;
  for (char c : base) {
    if (c == 'E' || c == 'e' || c == 'D' || c == 'd') break;
    if (std::isdigit(static_cast<unsigned char>(c))) digits += c;
  }
  size_t first = digits.find_first_not_of('0');
  // Significant digits are counted after leading zeros: "0.0001234" has 4 and is single,
  // "1.2345678" has 8 and is double.
  size_t significant = first == std::string::npos ? 0 : digits.size() - first;
  Ty ty = suffix;
  if (ty == Ty::None) {
    if (d_exponent) ty = Ty::Dbl;
    else if (has_point) ty = significant > 7 ? Ty::Dbl : Ty::Sng;
    else {
      long double v = std::strtold(base.c_str(), nullptr);
      // A plain whole number takes the smallest fitting type: 40000 is I32, 3000000000 becomes
      // double.
      ty = v <= 32767 ? Ty::I16 : v <= 2147483647.0L ? Ty::I32 : Ty::Dbl;
    }
  }
  std::string c = base;
  // D exponents become e so that strtold and the C++ text can read them.
  for (char &ch : c)
    if (ch == 'D' || ch == 'd') ch = 'e';
  if (ty_is_int(ty)) {
    if (has_point) {
      error_at(p, t.pos, "an integer literal has no decimal point or exponent");
      return make_number(ty, "0", t.pos);
    }
    long double v = std::strtold(c.c_str(), nullptr);
    long double high = ty == Ty::I8 ? 127 : ty == Ty::U8 ? 255 : ty == Ty::I16 ? 32767 : ty == Ty::U16 ? 65535
                       : ty == Ty::I32 ? 2147483647.0L : ty == Ty::U32 ? 4294967295.0L : ty == Ty::I64 ? 9223372036854775807.0L : 18446744073709551615.0L;
    // Example: 70000 with an I16 suffix exceeds 32767, so it is reported and replaced by 0.
    if (v > high) {
      error_at(p, t.pos, "overflow: " + t.text + " does not fit in " + ty_name(ty));
      return make_number(ty, "0", t.pos);
    }
    size_t nz = c.find_first_not_of('0');
    // Leading zeros go so that C++ does not read "010" as octal; all zeros leave "0".
    c = nz == std::string::npos ? "0" : c.substr(nz);
    return make_number(ty, c + (ty_is_unsigned(ty) ? "ull" : ty == Ty::I64 ? "ll" : ""), t.pos);
  }
  // Float text always gets a point or exponent and a leading digit: "5" becomes "5.0" and ".5"
  // becomes "0.5", then f is added for single and L for Ext.
  if (c.find_first_of(".eE") == std::string::npos) c += ".0";
  if (c[0] == '.') c = "0" + c;
  long double v = std::strtold(c.c_str(), nullptr);
  // Values above the largest finite single or double value are reported as overflow.
  if ((ty == Ty::Sng && v > 3.402823466e38L) || (ty == Ty::Dbl && v > 1.7976931348623157e308L)) {
    error_at(p, t.pos, "overflow: " + t.text + " does not fit in " + ty_name(ty));
    return make_number(ty, "0.0", t.pos);
  }
  return make_number(ty, c + (ty == Ty::Sng ? "f" : ty == Ty::Ext ? "L" : ""), t.pos);
}

