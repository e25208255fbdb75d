// Cursor and screen statements: LOCATE with its checks, the start-up screen's growth
// and the cursor shape, VIEW PRINT, CLS in its kinds, SCREEN(row, column), END's
// prompt and the function-key line.
#include "core/core.h"
#include "fixture.h"
#include "print_test_support.h"

#include <gtest/gtest.h>

#include <cstring>

// Mode 0 calls no SCREEN, so the start-up screen stays untouched, which growth needs.
static void open_mode(int32_t mode) {
  rt_test_init();
  if (mode) scr_screen(mode, 0, 0, 0, 0, 1);
  ASSERT_EQ(take_error(), 0u);
}

// A new, blank screen in the mode for each case of a table (through another mode,
// so that SCREEN builds it afresh).
static void fresh_screen(int32_t mode) {
  rt_test_init();
  scr_screen(2, 0, 0, 0, 0, 1);
  scr_screen(mode, 0, 0, 0, 0, 1);
  ASSERT_EQ(take_error(), 0u);
}

// The bits of passed mark which arguments were given: 1 row, 2 column, 4 cursor, 8 start, 16 stop.
// An argument that is not given is ignored whatever its value.
struct LocateCase {
  int row, column, cursor, start, stop, passed;
  uint32_t error;
};

// Screen 12 has 30 rows of 80 columns. Row 31, column 81, a given row or column of 0, cursor 2,
// and start or stop 32 each raise error 5, while cursor 1 with start 31 is accepted.
TEST(Locate, ChecksOnScreen12) {
  const LocateCase cases[] = {
      {30, 1, 0, 0, 0, 3, 0},   {29, 80, 0, 0, 0, 3, 0}, {31, 1, 0, 0, 0, 3, 5}, {0, 1, 0, 0, 0, 3, 5},
      {1, 81, 0, 0, 0, 3, 5},   {1, 0, 0, 0, 0, 2, 5},   {0, 0, 2, 0, 0, 4, 5},  {0, 0, 0, 32, 0, 8, 5},
      {0, 0, 0, 0, 32, 16, 5},  {0, 0, 1, 31, 0, 12, 0},
  };
  open_mode(12);
  for (const LocateCase &c : cases) {
    // The cursor is set to (7, 9) before each case so that a rejected call can be seen to leave it
    // alone.
    scr_locate(7, 9, 0, 0, 0, 3);
    scr_locate(c.row, c.column, c.cursor, c.start, c.stop, c.passed);
    EXPECT_EQ(take_error(), c.error) << c.row << "," << c.column << " passed " << c.passed;
    if (c.error) {  // nothing changes
      EXPECT_EQ(dest_image->cursor_row, 7);
      EXPECT_EQ(dest_image->cursor_col, 9);
    } else if (c.passed & 1) {
      EXPECT_EQ(dest_image->cursor_row, c.row);
    }
  }
  // A screen set up by SCREEN has growth turned off.
  EXPECT_EQ(auto_grow_allowed, 0);
}

TEST(Locate, RowsOutsideAViewPrintWindow) {
  open_mode(12);
  scr_view_print(5, 10, true);
  struct Case { int row; uint32_t error; };
  // With VIEW PRINT 5 TO 10, rows 4 and 11 give error 5, while rows 5 to 10 and row 30, the
  // screen's last row, are accepted.
  const Case cases[] = {{4, 5}, {5, 0}, {10, 0}, {11, 5}, {30, 0}};
  for (const Case &c : cases) {
    scr_locate(c.row, 0, 0, 0, 0, 1);
    EXPECT_EQ(take_error(), c.error) << c.row;
  }
}

// A row past 25 on the untouched start-up screen grows it to 80x50 with an 8-pixel font. The text
// and colours are kept, the new rows are blank, and the cursor is hidden with shape 4 to 4. The
// column is 1, though 33 was set first. After growth, growth is off, so row 51 fails.
TEST(Locate, GrowsTheUntouchedStartUpScreen) {
  open_mode(0);
  scr_color(14, 1, 0, 3);
  print_item("first row");
  scr_locate(25, 1, 0, 0, 0, 3);
  print_item("row 25", false);
  scr_locate(0, 33, 1, 2, 6, 30);  // the growth gives the new mode's cursor instead
  scr_locate(40, 0, 0, 0, 0, 1);
  ASSERT_EQ(take_error(), 0u);
  ImageSurface *page = dest_image;
  EXPECT_EQ(page->width, 80);
  EXPECT_EQ(page->height, 50);
  EXPECT_EQ(page->font, 8);
  EXPECT_EQ(screen_row(1), padded("first row"));
  EXPECT_EQ(screen_row(25), padded("row 25"));
  EXPECT_EQ(screen_row(26), blanks(80));
  EXPECT_EQ(page->cursor_row, 40);
  EXPECT_EQ(page->cursor_col, 1);
  EXPECT_EQ(page->fore_colour, 14u);
  EXPECT_EQ(page->back_colour, 1u);
  EXPECT_EQ(page->cursor_visible, 0);
  EXPECT_EQ(page->cursor_start, 4);
  EXPECT_EQ(page->cursor_stop, 4);
  EXPECT_EQ(auto_grow_allowed, 0);
  scr_locate(51, 0, 0, 0, 0, 1);
  EXPECT_EQ(take_error(), 5u);
}

// Growth is allowed here, yet row 51, column 81 and a VIEW PRINT window each give error 5 and
// leave the screen at 25 rows.
TEST(Locate, GrowthRefusals) {
  struct Case { int row, column, passed; bool view_print; };
  const Case cases[] = {{51, 0, 1, false}, {30, 81, 3, false}, {15, 0, 1, true}};
  for (const Case &c : cases) {
    fresh_screen(0);
    auto_grow_allowed = 1;
    if (c.view_print) scr_view_print(1, 10, true);
    scr_locate(c.row, c.column, 0, 0, 0, c.passed);
    EXPECT_EQ(take_error(), 5u) << c.row;
    EXPECT_EQ(dest_image->height, 25) << c.row;
  }
}

TEST(Locate, WrapStateAndCursorShapeOnEveryPage) {
  open_mode(0);
  // Eighty characters fill row 1 and leave a wrap owed. LOCATE with only the cursor flag keeps
  // that wrap, so CSRLIN already reports row 2.
  print_item(std::string(80, 'a'), false);
  scr_locate(0, 0, 1, 0, 0, 4);
  EXPECT_EQ(dest_image->wrap_pending, 2);  // still owed
  EXPECT_EQ(scr_csrlin(), 2);
  // Cursor visibility and shape are set on all eight pages, not only the current one.
  for (int32_t page = 0; page < 8; page++) EXPECT_EQ(scr_image_at(page_table[page])->cursor_visible, 1) << page;
  // Only stop is given, so start keeps its value of 4.
  scr_locate(0, 0, 0, 0, 7, 16);
  for (int32_t page = 0; page < 8; page++) {
    EXPECT_EQ(scr_image_at(page_table[page])->cursor_start, 4) << page;
    EXPECT_EQ(scr_image_at(page_table[page])->cursor_stop, 7) << page;
  }
  // Giving a column drops the owed wrap.
  scr_locate(0, 5, 0, 0, 0, 2);
  EXPECT_EQ(dest_image->wrap_pending, 0);
  EXPECT_EQ(scr_pos(0), 5);
}

// A top of 0, a top below the bottom, or a bottom of 26 gives error 5 and leaves the window at
// 1..24 and the cursor at (7, 7). No arguments sets 1..25. Success moves the cursor to the
// window's top row, column 1.
TEST(ViewPrint, Bounds) {
  struct Case { int top, bottom; bool given; uint32_t error; int want_top, want_bottom; };
  const Case cases[] = {
      {0, 5, true, 5, 1, 24},   {6, 5, true, 5, 1, 24}, {1, 26, true, 5, 1, 24},
      {3, 3, true, 0, 3, 3},    {1, 25, true, 0, 1, 25}, {9, 9, false, 0, 1, 25},
  };
  for (const Case &c : cases) {
    fresh_screen(0);
    scr_locate(7, 7, 0, 0, 0, 3);
    scr_view_print(c.top, c.bottom, c.given);
    EXPECT_EQ(take_error(), c.error) << c.top << "-" << c.bottom;
    EXPECT_EQ(dest_image->text_top, c.want_top);
    EXPECT_EQ(dest_image->text_bottom, c.want_bottom);
    EXPECT_EQ(dest_image->cursor_row, c.error ? 7 : c.want_top);
    EXPECT_EQ(dest_image->cursor_col, c.error ? 7 : 1);
  }
}

// Rows 1..25 of the text page each filled with their letter.
static void fill_text_page() {
  // A text page stores two bytes per cell with the character first, so row r is filled with 'A' +
  // r.
  ImageSurface *page = dest_image;
  for (int32_t r = 0; r < page->height; r++)
    for (int32_t c = 0; c < page->width; c++) page->pixels[(r * page->width + c) * 2] = uint8_t('A' + r);
}

// Without an argument, CLS clears the VIEW PRINT window and row 25. Kind 0 clears all 25 rows,
// kind 1 clears nothing on a text screen, and kind 2 clears only the window. Each leaves the
// cursor on the window's top row.
TEST(Cls, KindsOnATextScreen) {
  struct Case { int kind, passed; const char *cleared; };  // cleared: one flag per row 1..25
  const Case cases[] = {
      {0, 0, "0000111111000000000000001"},
      {0, 1, "1111111111111111111111111"},
      {1, 1, "0000000000000000000000000"},
      {2, 1, "0000111111000000000000000"},
  };
  for (const Case &c : cases) {
    fresh_screen(0);
    scr_view_print(5, 10, true);
    scr_color(18, 0, 0, 1);
    fill_text_page();
    dest_image->cursor_row = 8;
    // Bit 2 of passed marks the colour as given, and bit 1 the kind.
    scr_cls(c.kind, 3, c.passed | 2);
    ASSERT_EQ(take_error(), 0u);
    for (int32_t row = 1; row <= 25; row++) {
      bool cleared = c.cleared[row - 1] == '1';
      EXPECT_EQ(screen_row(row), cleared ? blanks(80) : std::string(80, char('A' + row - 1)))
          << "kind " << c.kind << " passed " << c.passed << " row " << row;
      if (cleared) {
        // Colour 18 is 16 + 2, so the attribute is blink 0x80, background 3 as 0x30, and
        // foreground 2.
        EXPECT_EQ(scr_screen_char(row, 1, 1, 1), 0x30 | 0x80 | 2);  // colour 3 behind blinking 18
      }
    }
    EXPECT_EQ(dest_image->cursor_row, 5);
  }
  scr_cls(3, 0, 1);
  EXPECT_EQ(take_error(), 5u);
}

TEST(Cls, GraphicsScreenFillsAndCentresTheCursor) {
  open_mode(12);
  ImageSurface *page = dest_image;
  // Colour 16 is out of range on screen 12 and gives error 5.
  scr_cls(0, 16, 2);
  EXPECT_EQ(take_error(), 5u);
  scr_view_print(3, 4, true);
  scr_cls(2, 9, 3);  // the text window only, across the whole width
  // With 16-pixel rows, text rows 3 and 4 cover pixel rows 32 to 63, and the fill covers exactly
  // them.
  EXPECT_EQ(page->pixels[32 * 640 - 1], 0);
  EXPECT_EQ(page->pixels[32 * 640], 9);
  EXPECT_EQ(page->pixels[64 * 640 - 1], 9);
  EXPECT_EQ(page->pixels[64 * 640], 0);
  EXPECT_EQ(page->cursor_row, 3);
  // A viewport with WINDOW mapping: CLS fills it and centres the graphics cursor in it.
  GraphicsState &g = page->gfx;
  // The viewport covers pixels 100..299 by 100..199, with WINDOW mapping it to (-1, -1)-(1, 1).
  g.view_x1 = 100, g.view_y1 = 100, g.view_x2 = 299, g.view_y2 = 199;
  g.view_origin_x = 100, g.view_origin_y = 100;
  g.coord_mode = 2;
  g.scale_x = 199 / 2.0f, g.offset_x = 199 / 2.0f;  // WINDOW (-1, -1)-(1, 1)
  g.scale_y = -99 / 2.0f, g.offset_y = 99 / 2.0f;
  // Only the viewport is filled, and the graphics cursor lands near (0, 0) in WINDOW coordinates.
  scr_cls(0, 5, 2);
  EXPECT_EQ(page->pixels[100 * 640 + 100], 5);
  EXPECT_EQ(page->pixels[199 * 640 + 299], 5);
  EXPECT_EQ(page->pixels[99 * 640 + 100], 0);
  EXPECT_EQ(page->pixels[100 * 640 + 300], 0);
  EXPECT_NEAR(g.gfx_x, 0.0f, 0.02f);
  EXPECT_NEAR(g.gfx_y, 0.0f, 0.03f);
  g.coord_mode = 0;
  scr_cls(0, 0, 1);  // CLS 0: the whole image
  EXPECT_EQ(page->pixels[0], 0);
  EXPECT_EQ(page->pixels[100 * 640 + 100], 0);
  EXPECT_FLOAT_EQ(g.gfx_x, 100 + 100 - 100);  // middle of the viewport, no mapping
}

TEST(ScreenChar, TextPage) {
  open_mode(0);
  scr_color(20, 3, 0, 3);
  scr_locate(2, 4, 0, 0, 0, 3);
  print_item("Q", false);
  EXPECT_EQ(scr_screen_char(2, 4, 0, 0), 'Q');
  EXPECT_EQ(scr_screen_char(2, 4, 0, 1), 'Q');  // a zero flag is the character form
  // Colour 20 is blink plus 4, on background 3.
  EXPECT_EQ(scr_screen_char(2, 4, 1, 1), 0x80 | 0x30 | 4);
  struct Case { int row, col; };
  const Case bad[] = {{0, 1}, {26, 1}, {1, 0}, {1, 81}};
  for (const Case &c : bad) {
    // Each off-screen position returns 0 and gives error 5.
    EXPECT_EQ(scr_screen_char(c.row, c.col, 0, 0), 0);
    EXPECT_EQ(take_error(), 5u) << c.row << "," << c.col;
  }
}

// On a graphics page, characters are read back by matching glyphs, and flag 1 returns the ink
// colour, 10 here. A cell that matches no glyph reads as 32 with flag 0 and as 0 with flag 1.
TEST(ScreenChar, GraphicsPageMatchesGlyphs) {
  open_mode(12);
  scr_color(10, 0, 0, 3);
  scr_locate(30, 78, 0, 0, 0, 3);
  print_item("Az", false);
  struct Case { int row, col, flag, passed, want; };
  const Case cases[] = {
      {30, 78, 0, 0, 'A'}, {30, 79, 0, 0, 'z'}, {30, 78, 1, 1, 10}, {30, 80, 0, 0, 32}, {30, 80, 1, 1, 1},
  };
  for (const Case &c : cases) EXPECT_EQ(scr_screen_char(c.row, c.col, c.flag, c.passed), c.want) << c.col;
  dest_image->pixels[0] = 6;  // one ink pixel that no glyph has alone
  EXPECT_EQ(scr_screen_char(1, 1, 0, 0), 32);
  EXPECT_EQ(scr_screen_char(1, 1, 1, 1), 0);
  EXPECT_EQ(scr_screen_char(31, 1, 0, 0), 0);
  EXPECT_EQ(take_error(), 5u);
  // Switching to a double-width font makes every read fail with error 5.
  font_set(9, 0, 0);  // a double-width font cannot be read back
  EXPECT_EQ(scr_screen_char(1, 1, 0, 0), 0);
  EXPECT_EQ(take_error(), 5u);
}

TEST(EndPrompt, BottomRowOfTextAndGraphicsScreens) {
  const std::string prompt = "Press any key to continue";
  struct Case { int mode, rows; };
  const Case cases[] = {{0, 25}, {12, 30}};
  for (const Case &c : cases) {
    fresh_screen(c.mode);
    for (int32_t row = 1; row < c.rows; row++) print_item("row " + std::to_string(row), row < c.rows - 1);
    scr_locate(c.rows, 1, 0, 0, 0, 3);
    print_item(std::string(30, '#'), false);
    scr_set_dest(-scr_new_image(64, 64, 13, true));  // END prints on the visible page, not here
    scr_end_prompt();
    ASSERT_EQ(take_error(), 0u);
    EXPECT_EQ(dest_image, display_image.load());
    // The prompt replaces the whole last row, including the 30 '#' characters, while the row above
    // is kept.
    EXPECT_EQ(screen_row(c.rows), padded(prompt)) << c.mode;
    EXPECT_EQ(screen_row(c.rows - 1), padded("row " + std::to_string(c.rows - 1))) << c.mode;
    EXPECT_EQ(dest_image->cursor_row, c.rows);
    // Column 26 lies just past the 25-character prompt.
    EXPECT_EQ(dest_image->cursor_col, 26);
  }
}

static void set_key_text(int slot, const char *text) {
  // The slot's old text is dropped before KEY defines it.
  key_trap_slots[slot].soft_key_text = nullptr;
  scr_key_define(slot, rtstr_from_cstr(text));
}

TEST(KeyLine, DrawnInReverseVideoOnTheLastRowOfPageZero) {
  open_mode(0);
  set_key_text(1, "LIST\r");
  set_key_text(10, "TENTEN");
  scr_locate(3, 3, 0, 0, 0, 3);
  scr_key_on();
  // Each key takes 8 columns: its number, then up to six characters of its text. The carriage
  // return shows as byte 0x1B, and key 10's number takes two columns.
  EXPECT_EQ(screen_row(25), "1LIST\x1b  2       3       4       5       6       7       8       9       10TENTEN");
  EXPECT_EQ(scr_screen_char(25, 1, 1, 1), 0x07);  // the number in the normal colours
  EXPECT_EQ(scr_screen_char(25, 2, 1, 1), 0x70);  // the text reversed
  EXPECT_EQ(scr_screen_char(25, 8, 1, 1), 0x70);
  EXPECT_EQ(dest_image->cursor_row, 3);
  EXPECT_EQ(dest_image->cursor_col, 3);
  // CLS 2 leaves the key line alone; CLS redraws it.
  dest_image->pixels[24 * 160] = 'x';
  scr_cls(2, 0, 1);
  EXPECT_EQ(scr_screen_char(25, 1, 0, 0), 'x');
  scr_cls(0, 0, 0);
  EXPECT_EQ(scr_screen_char(25, 1, 0, 0), '1');
  scr_key_off();
  EXPECT_EQ(screen_row(25), blanks(80));
}

TEST(KeyLine, RedrawnOnTheNewPageAfterAModeChange) {
  open_mode(0);
  set_key_text(2, "RUN");
  scr_key_on();
  scr_screen(12, 0, 0, 0, 0, 1);
  // On screen 12 the key line is drawn on row 30.
  EXPECT_EQ(screen_row(30).substr(0, 16), "1       2RUN    ");
  EXPECT_EQ(dest_image->cursor_row, 1);  // the cursor stays where the mode change put it
  EXPECT_EQ(dest_image->cursor_col, 1);
}

TEST(KeyLine, ListAndDefinitions) {
  open_mode(0);
  set_key_text(1, "A\tB");
  set_key_text(31, "TWELVE");
  scr_key_list();
  // One line is listed for each of F1 to F12, with a tab shown as a blank, and slot 31 lists as
  // F12. The cursor ends below them on row 13.
  EXPECT_EQ(screen_row(1), padded("F1  A B"));
  EXPECT_EQ(screen_row(2), padded("F2  "));
  EXPECT_EQ(screen_row(10), padded("F10 "));
  EXPECT_EQ(screen_row(12), padded("F12 TWELVE"));
  EXPECT_EQ(dest_image->cursor_row, 13);
  // Sixteen bytes is too long, and slot 12 takes no text, so both give error 5.
  scr_key_define(3, rtstr_from_cstr("0123456789ABCDEF"));  // 16 bytes
  EXPECT_EQ(take_error(), 5u);
  scr_key_define(12, rtstr_from_cstr("X"));
  EXPECT_EQ(take_error(), 5u);
  // The first two bytes are joined into the shift flags, 0x04 | 0x40 = 0x44, and the third byte is
  // the scan code.
  scr_key_define(15, rtstr_from_bytes("\x04\x40\x2c", 3));
  EXPECT_EQ(key_trap_slots[15].scan_code, 0x2c);
  EXPECT_EQ(key_trap_slots[15].shift_flags, 0x44);
  // An empty string clears the scan code without an error.
  scr_key_define(15, rtstr_from_cstr(""));
  EXPECT_EQ(key_trap_slots[15].scan_code, 0);
  EXPECT_EQ(take_error(), 0u);
}
