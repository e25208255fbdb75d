// Fuzz target: random keystrokes and target types on the INPUT line editor; after every
// key each target must hold what its field of the accepted line denotes (checked apart).
#include "fuzz_support.h"

#include "input/input_private.h"
#include "strings/strings.h"

#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Targets per input range from 1 to 6, because set_up_targets takes 1 + data[0] % MAX_TARGETS;
// every per-target array below is sized by it.
constexpr int32_t MAX_TARGETS = 6;
// The low bits of each word are the size in bits, read back through INPUT_SIZE_MASK, and the flags
// are ORed over them. INPUT_STRING is listed twice, so a pick lands on a string in 2 of the 15
// entries. For example, pick 6 gives INPUT_UNSIGNED | 8.
const uint32_t type_words[] = {
    INPUT_STRING, INPUT_STRING, 8, 16, 32, 64, INPUT_UNSIGNED | 8, INPUT_UNSIGNED | 16, INPUT_UNSIGNED | 32,
    INPUT_UNSIGNED | 64, INPUT_FLOAT | 32, INPUT_FLOAT | 64, INPUT_FLOAT | 256, INPUT_BIT_FIELD | 5,
    INPUT_BIT_FIELD | INPUT_UNSIGNED | 3,
};
// Keys that make numbers, radix literals, quotes and edits likely.
const char alphabet[] = "0123456789012345-+.,,\"&HhOoEeDdAFf 19\b\b\t";

// Sixteen bytes per target cover the widest compare, which is 10 bytes for the 256-size float.
uint8_t numbers[MAX_TARGETS][16];
uint8_t fixed_bytes[MAX_TARGETS][8];
int32_t fixed_length[MAX_TARGETS];  // 0: a variable-length string
// These are made once on the first input and reused by every later one.
RtString *strings[MAX_TARGETS];
uint64_t invariant_checks = 0;

void report() { fprintf(stderr, "input_fuzz: %llu invariant checks\n", (unsigned long long)invariant_checks); }

void check(bool condition) {
  if (!condition) __builtin_trap();
}

// The fields of an accepted line, split without the editor's code.
std::vector<std::string> split(const InputLine &edit) {
  // In line mode the whole line is one field. An empty line still yields one empty field, and a
  // trailing comma adds an empty last one: "1," gives "1" and "". An unclosed quote takes the rest
  // of the line.
  std::string text(reinterpret_cast<const char *>(edit.accepted), size_t(edit.accepted_length));
  if (edit.line_mode) return {text};
  std::vector<std::string> fields;
  size_t i = 0;
  for (;;) {
    std::string field;
    if (i < text.size() && text[i] == '"') {
      size_t close = text.find('"', i + 1);
      field = text.substr(i + 1, close == std::string::npos ? std::string::npos : close - i - 1);
      i = close == std::string::npos ? text.size() : close + 1;
      check(i == text.size() || text[i] == ',');  // nothing but a comma after the closing quote
    } else {
      size_t comma = text.find(',', i);
      field = text.substr(i, comma == std::string::npos ? std::string::npos : comma - i);
      i = comma == std::string::npos ? text.size() : comma;
    }
    fields.push_back(field);
    if (i >= text.size()) return fields;
    i++;  // the comma
  }
}

bool is_radix(const std::string &f) { return !f.empty() && f[0] == '&'; }

// "&" or "&H" alone stands for 0. Any second byte other than H or h means octal digits from index
// 2 on. Digits outside the base, or an overflow of 64 bits (errno set), trap.
uint64_t radix_value(const std::string &f) {
  if (f.size() <= 2) return 0;
  bool hex = f[1] == 'H' || f[1] == 'h';
  check(f.find_first_not_of(hex ? "0123456789ABCDEFabcdef" : "01234567", 2) == std::string::npos);
  errno = 0;
  uint64_t v = strtoull(f.c_str() + 2, nullptr, hex ? 16 : 8);
  check(errno == 0);
  return v;
}

// This builds the expected bit pattern and compares it little-endian, byte by byte, over bits / 8
// bytes. An empty field or "-" expects 0. Decimal fields must be digits with at most a leading
// minus. A signed 8-bit target accepts -128 to 127, and a radix literal such as &H100 traps for 8
// bits. The shifts are guarded so that no shift by 64 happens.
void check_integer(const std::string &f, uint32_t type, const uint8_t *stored) {
  int32_t bits = int32_t(type & INPUT_SIZE_MASK);
  bool is_unsigned = type & INPUT_UNSIGNED;
  uint64_t pattern = 0;
  if (is_radix(f)) {
    pattern = radix_value(f);
    if (bits < 64) check(pattern >> bits == 0);
  } else if (!f.empty() && f != "-") {
    check(f.find_first_not_of("-0123456789") == std::string::npos && f.find('-', 1) == std::string::npos);
    errno = 0;
    if (is_unsigned) {
      check(f[0] != '-');
      pattern = strtoull(f.c_str(), nullptr, 10);
      check(errno == 0 && (bits == 64 || pattern >> bits == 0));
    } else {
      int64_t v = strtoll(f.c_str(), nullptr, 10);
      check(errno == 0);
      if (bits < 64) check(v >= -(int64_t(1) << (bits - 1)) && v < (int64_t(1) << (bits - 1)));
      pattern = uint64_t(v);
    }
  }
  // Bit fields are still range-checked above, though nothing is compared for them.
  if (type & INPUT_BIT_FIELD) return;  // never written
  for (int32_t i = 0; i < bits / 8; i++) check(stored[i] == uint8_t(pattern >> (8 * i)));
}

// A D exponent is read as E, so "1D3" is 1000. A radix literal goes through float or double so
// that it rounds the way the stored width does. A 32-bit field must stay finite and within
// FLT_MAX. The 256 size is compared as the first 10 bytes of a long double.
void check_float(std::string f, uint32_t type, const uint8_t *stored) {
  int32_t bits = int32_t(type & INPUT_SIZE_MASK);
  long double v = 0;
  if (is_radix(f)) {
    uint64_t literal = radix_value(f);
    v = bits == 32 ? (long double)(float)literal : bits == 64 ? (long double)(double)literal : (long double)literal;
  } else if (!f.empty()) {
    for (char &c : f)
      if (c == 'D' || c == 'd') c = 'E';
    v = bits == 32 ? (long double)strtof(f.c_str(), nullptr) : (long double)strtod(f.c_str(), nullptr);
    check(std::isfinite(v));
    if (bits == 32) check(std::fabs(v) <= FLT_MAX);
  }
  if (bits == 32) {
    float x = float(v);
    check(memcmp(stored, &x, 4) == 0);
  } else if (bits == 64) {
    double x = double(v);
    check(memcmp(stored, &x, 8) == 0);
  } else {
    check(memcmp(stored, &v, 10) == 0);
  }
}

// A fixed-length target holds the field padded with spaces to its length, so fixed length 3 with
// "ab" holds "ab ". A field longer than the fixed length traps.
void check_string(const std::string &f, int32_t i) {
  const RtString *s = static_cast<const RtString *>(input_targets[i]);
  std::string held(reinterpret_cast<const char *>(s->bytes), size_t(s->length));
  if (fixed_length[i]) {
    check(int32_t(f.size()) <= fixed_length[i]);
    check(held == f + std::string(size_t(fixed_length[i]) - f.size(), ' '));
  } else {
    check(held == f);
  }
}

// This is called after settling, both before the first key and after each key. The editor's line
// must equal the accepted copy. The line may hold fewer fields than targets, but never more.
void check_invariant(const InputLine &edit) {
  invariant_checks++;
  check(edit.line_length == edit.accepted_length && edit.accepted_length <= INPUT_ACCEPTED_MAX + 1);
  check(memcmp(edit.line, edit.accepted, size_t(edit.accepted_length)) == 0);
  std::vector<std::string> fields = split(edit);
  check(int32_t(fields.size()) <= edit.count);
  for (int32_t i = 0; i < edit.count; i++) {
    std::string f = i < int32_t(fields.size()) ? fields[size_t(i)] : "";  // beyond the line: cleared
    uint32_t type = input_types[i];
    const uint8_t *stored = static_cast<const uint8_t *>(input_targets[i]);
    if (type & INPUT_STRING) check_string(f, i);
    else if (type & INPUT_FLOAT) check_float(f, type, stored);
    else check_integer(f, type, stored);
  }
}

// This reads one byte for the count and one per target. Past the end of the input a pick is 0,
// which is INPUT_STRING. Bit 0x80 makes target 0 a line-mode string. Once INPUT_LINE is set, the
// type no longer equals INPUT_STRING, so a line-mode target is always variable-length. For
// example, pick 75 (0x4B) is 75 % 15 = 0, a string, and with bit 0x40 set its length is 1 + 9 % 7
// = 3. Fixed lengths of 1 to 7 fit in the 8 bytes of fixed_bytes.
int32_t set_up_targets(const uint8_t *data, size_t size, size_t *used) {
  int32_t count = 1 + data[0] % MAX_TARGETS;
  *used = 1;
  for (int32_t i = 0; i < count; i++) {
    uint8_t pick = *used < size ? data[(*used)++] : 0;
    uint32_t type = type_words[pick % (sizeof type_words / sizeof type_words[0])];
    fixed_length[i] = 0;
    if (type == INPUT_STRING && i == 0 && (pick & 0x80)) type |= INPUT_LINE;
    if (type == INPUT_STRING && (pick & 0x40)) fixed_length[i] = 1 + (pick >> 3) % 7;
    input_types[i] = type;
    if (fixed_length[i]) input_targets[i] = rtstr_wrap_fixed(fixed_bytes[i], fixed_length[i], false);
    else if (type & INPUT_STRING) input_targets[i] = strings[i];
    else input_targets[i] = numbers[i];
  }
  return count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  fuzz_init_once();
  // The report is registered with atexit, so the count appears once when the run ends.
  static bool ready = false;
  if (!ready) {
    for (RtString *&s : strings) s = rtstr_new(0, false);
    atexit(report);
    ready = true;
  }
  if (size == 0) return 0;
  // Temporaries are released back to this mark after each key and again at the end.
  uint32_t mark = temp_count;
  size_t used;
  int32_t count = set_up_targets(data, size, &used);
  // Filling with 0x5A means a number the clear step left untouched no longer matches its expected
  // pattern of an empty field.
  memset(numbers, 0x5A, sizeof numbers);
  InputLine edit;
  kbd_input_begin(&edit, count);
  kbd_input_clear_targets(count);
  kbd_input_settle(&edit);
  check_invariant(edit);
  for (size_t i = used; i < size;) {
    uint8_t key;
    // When the editor owes a space, a space is fed without using an input byte. Otherwise bytes
    // below 160 map into alphabet, whose 40 keys exclude the terminating NUL, so byte 3 is '3';
    // bytes of 160 and up pass through unchanged.
    if (!kbd_input_owed_space(&edit)) {
      uint8_t b = data[i++];
      key = b < 160 ? uint8_t(alphabet[b % (sizeof alphabet - 1)]) : b;
    } else {
      key = ' ';
    }
    // Enter stops the loop before another settle and check, so the last state checked is the one
    // after the previous key.
    if (kbd_input_key(&edit, key) == INPUT_KEY_ENTER) break;
    kbd_input_settle(&edit);
    check_invariant(edit);
    rtstr_release_temps(mark, 0);
  }
  // Only the fixed-length wrappers are freed here; the variable strings stay for the next input.
  for (int32_t i = 0; i < count; i++)
    if (fixed_length[i]) rtstr_free(static_cast<RtString *>(input_targets[i]));
  // Any error left pending by the editor traps here.
  check(fuzz_end_input(mark) == 0);
  return 0;
}
