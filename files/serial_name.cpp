// Serial device names: "COMn:" followed by speed, parity, data bits, stop bits and
// options, parsed into a FileSlot's serial fields.
#include <cstring>

#include "files/files.h"

namespace {
struct Field {
  char word[5];      // up to four letters, upper case; empty for a plain number
  bool has_number;
  int64_t number;
  bool one_and_half;  // "1.5"
  bool empty;
};
}  // namespace

// One comma-separated field of text[from, to); false when it is neither a number
// nor a word with an optional number.
static bool read_field(const uint8_t *text, int32_t from, int32_t to, Field *f) {
  // Clearing the whole Field first keeps word NUL-terminated after at most four letters, so strcmp
  // can read it, and starts number at zero for the digit loop.
  memset(f, 0, sizeof *f);
  // A field is empty when two commas meet or a comma ends the text, as in "COM1:,N". Such a field
  // takes the default in positional and is an error in option.
  f->empty = from == to;
  // "1.5" is caught here because its '.' would fail the digit loop below.
  if (to - from == 3 && text[from] == '1' && text[from + 1] == '.' && text[from + 2] == '5') {
    f->one_and_half = true;
    return true;
  }
  int32_t i = from, letters = 0;
  while (i < to && text[i] >= 'A' && text[i] <= 'Z') {
    if (letters == 4) return false;
    f->word[letters++] = char(text[i++]);
  }
  // has_number is set whenever anything follows the letters. So "E" leaves it false and "CD0" sets
  // it with number 0.
  if (i < to) f->has_number = true;
  for (; i < to; i++) {
    if (text[i] < '0' || text[i] > '9') return false;
    f->number = f->number * 10 + (text[i] - '0');
    // The cap rejects any digit run past eight digits and keeps number far from int64 overflow.
    // "123456789" fails on its ninth digit.
    if (f->number > 99999999) return false;
  }
  return true;
}

// Checks the fields by place: index 0 is speed, 1 parity, 2 data bits, and 3 stop bits. An empty
// field keeps the value already in s.
static bool positional(const Field &f, int32_t index, FileSlot *s) {
  if (f.empty) return true;
  switch (index) {
    case 0:
      // The speed must be a plain number of at least 1. "0", "E" and "E9600" all fail.
      if (f.word[0] || !f.has_number || f.number < 1) return false;
      s->baud = int32_t(f.number);
      return true;
    case 1: {
      static const char *const names[] = {"N", "E", "O", "S", "M", "PE"};
      if (f.has_number) return false;
      for (int p = 0; p < 6; p++)
        if (strcmp(f.word, names[p]) == 0) {
          // The stored parity is the name's place in the table: N=0, E=1, O=2, S=3, M=4, PE=5.
          s->parity = uint8_t(p == 5 ? 5 : p);
          return true;
        }
      return false;
    }
    case 2:
      if (f.word[0] || f.number < 5 || f.number > 8) return false;
      s->data_bits = uint8_t(f.number);
      return true;
    default:
      // Stop bits are kept in tenths: "1" gives 10, "1.5" gives 15 and "2" gives 20.
      if (f.one_and_half) s->stop_bits = 15;
      else if (!f.word[0] && (f.number == 1 || f.number == 2)) s->stop_bits = uint8_t(f.number * 10);
      else return false;
      return true;
  }
}

// An option field; seen holds the options met so far, one bit each.
static bool option(const Field &f, uint32_t *seen, FileSlot *s, bool *op_given) {
  static const char *const names[] = {"RS", "BIN", "ASC", "LF", "RB", "TB", "CD", "CS", "DS", "OP"};
  int which = -1;
  for (int i = 0; i < 10; i++)
    if (strcmp(f.word, names[i]) == 0) which = i;
  // This rejects an unknown word, an option already given and a number over 65535. "CS500,CS100"
  // fails on the second CS.
  if (which < 0 || (*seen & (1u << which)) || f.number > 65535) return false;
  *seen |= 1u << which;
  // RS, BIN, ASC and LF are the first four names, so "LF5" fails here.
  if (which < 4 && f.has_number) return false;  // flags take no number
  int32_t value = int32_t(f.number);
  switch (which) {
    case 0: s->rts_off = 1; break;
    case 1: s->ascii_mode = 0; break;
    case 2: s->ascii_mode = 1; break;
    case 3: s->line_feed = 1; break;
    case 6: s->cd_timeout = f.has_number ? value : 0; break;
    case 7: s->cs_timeout = f.has_number ? value : 1000; break;
    case 8: s->ds_timeout = f.has_number ? value : 1000; break;
    case 9:
      s->open_timeout = f.has_number ? value : 10000;
      *op_given = true;
      break;
    default: break;  // RB and TB: accepted, no effect
  }
  return true;
}

// Returns 0 for a name that is not a COM device, so it can be treated as an ordinary file, and -1
// for a COM device name with bad fields. It returns 1 when s has been filled. "COM1.TXT" gives 0,
// while "COM1:9600,X" gives -1.
int32_t file_parse_device(const uint8_t *name, int32_t length, FileSlot *s) {
  if (length < 4) return 0;
  for (int i = 0; i < 3; i++)
    if ((name[i] & 0xDF) != "COM"[i]) return 0;
  int32_t i = 3;
  int64_t port = 0;
  while (i < length && name[i] >= '0' && name[i] <= '9') {
    if (i == 3 && name[i] == '0') return 0;
    // Port growth stops past 1000, so a long run of digits cannot overflow but still fails the 255
    // limit below.
    if (port < 1000) port = port * 10 + (name[i] - '0');
    i++;
  }
  if (i == length || name[i] != ':') return 0;
  // A colon with no digits ("COM:") or a port above 255 is a bad device name, not an ordinary
  // file.
  if (i == 3 || port > 255) return -1;
  s->com_port = int32_t(port);
  // The defaults are 300 speed, parity 1 (E in the parity table) and 7 data bits. A stop_bits of 0
  // means it is chosen after parsing. Fields not set here keep whatever s already held.
  s->baud = 300;
  s->parity = 1;
  s->data_bits = 7;
  s->stop_bits = 0;
  s->cs_timeout = 1000;
  s->ds_timeout = 1000;
  uint8_t text[256];
  int32_t end = 0;
  for (i++; i < length; i++) {
    if (end == int32_t(sizeof text)) return -1;
    uint8_t c = name[i];
    text[end++] = c >= 'a' && c <= 'z' ? uint8_t(c - 32) : c;
  }
  uint32_t seen = 0;
  bool op_given = false;
  // The loop also runs when from equals end, so a trailing comma adds one last empty field. Fields
  // from index 4 on are options and may not be empty.
  for (int32_t from = 0, index = 0; from <= end; index++) {
    int32_t to = from;
    while (to < end && text[to] != ',') to++;
    if (index == 0 && to == end && from == end) break;  // "COM1:" alone
    Field f;
    if (!read_field(text, from, to, &f)) return -1;
    if (index < 4 ? !positional(f, index, s) : (f.empty || !option(f, &seen, s, &op_given))) return -1;
    from = to + 1;
  }
  // At 110 or less the default is 1.5 stop bits for 5 data bits and 2 otherwise; above that it is
  // 1. "COM1:110,N,5" gives 15.
  if (s->stop_bits == 0) s->stop_bits = s->baud <= 110 ? (s->data_bits == 5 ? 15 : 20) : 10;
  if (!s->ascii_mode) s->line_feed = 0;
  if (!op_given) {
    // Without OP, the open time-out is ten times the larger of CD and DS, capped at 65535. With
    // the DS default of 1000 it is 10000.
    int32_t larger = s->cd_timeout > s->ds_timeout ? s->cd_timeout : s->ds_timeout;
    s->open_timeout = larger * 10 > 65535 ? 65535 : larger * 10;
  }
  return 1;
}
