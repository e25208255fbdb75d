// Helpers of the print engine and cursor tests: PRINT as translated code does it,
// and reading text back from the current page.
#pragma once

#include "errors/errors.h"
#include "screen/glyphs.h"
#include "screen/screen.h"
#include "strings/strings.h"

#include <cstdint>
#include <string>

inline uint32_t take_error() {
  uint32_t code = pending_error.load();
  pending_error.store(0);
  return code;
}

// PRINT item; or PRINT item (line end): the pre-wrap, the item, then the line end.
inline void print_item(const std::string &text, bool line_end = true) {
  RtString *s = rtstr_from_bytes(text.data(), int32_t(text.size()));
  scr_print_fit(s);
  scr_print(s, 0);
  rtstr_free(s);
  if (line_end) scr_print(null_string, 1);
}

// PRINT of raw bytes without pre-wrap and without line end.
inline void print_raw(const void *bytes, int32_t length) {
  RtString *s = rtstr_from_bytes(bytes, length);
  scr_print(s, 0);
  rtstr_free(s);
}

// The characters of a row of source_image, text or graphics, read with SCREEN(r, c).
inline std::string screen_row(int32_t row) {
  int32_t columns = source_image->is_text ? source_image->width : source_image->width / 8;
  std::string s;
  for (int32_t col = 1; col <= columns; col++) s += char(scr_screen_char(row, col, 0, 0));
  return s;
}

inline std::string blanks(size_t n) { return std::string(n, ' '); }

// row padded with blanks to the page width
inline std::string padded(const std::string &text, size_t width = 80) { return text + blanks(width - text.size()); }

// The text of a row of 8 x 16 cells of a printed picture, matched against the glyphs;
// ink(x, y) says 1 for ink, 0 for paper, -1 for neither. '?' marks a cell matching none.
template <class Ink>
std::string glyph_row(Ink ink, int32_t row, int32_t columns) {
  std::string text;
  for (int32_t col = 0; col < columns; col++) {
    char found = '?';
    for (int code = 32; code < 127 && found == '?'; code++) {
      bool same = true;
      for (int r = 0; r < 16 && same; r++)
        for (int j = 0; j < 8 && same; j++)
          same = ink(col * 8 + j, (row - 1) * 16 + r) == ((glyphs_8x16[code * 16 + r] & (0x80 >> j)) ? 1 : 0);
      if (same) found = char(code);
    }
    text += found;
  }
  return text;
}
