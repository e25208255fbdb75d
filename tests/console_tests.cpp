// The console's code page and the byte reader on a real terminal: typed UTF-8 comes
// back as code page 437, broken or foreign characters as a question mark.
#include "core/core.h"
#include "fixture.h"
#include "input/input.h"
#include "screen/screen.h"
#include "errors/errors.h"
#include "strings/strings.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>
#include <vector>

// Every byte above 127 has its own character, and it maps back to the byte.
TEST(ConsoleCodePage, HighHalfRoundTrips) {
  for (int code = 128; code < 256; code++) {
    uint32_t ch = scr_cp437_unicode(uint8_t(code));
    EXPECT_GE(ch, 0xA0u) << code;
    EXPECT_EQ(scr_cp437_from_unicode(ch), code) << code;
  }
  EXPECT_EQ(scr_cp437_from_unicode(0x2554), 201);  // ╔
  EXPECT_EQ(scr_cp437_from_unicode(0x263A), 1);    // ☺ typed is code 1
  EXPECT_EQ(scr_cp437_from_unicode(0x20AC), -1);   // € is not in the code page
}

namespace {

// Makes standard input a terminal and returns the descriptor that types into it.
int terminal_as_standard_input() {
  int master = posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return -1;
  int terminal = open(ptsname(master), O_RDWR | O_NOCTTY);
  if (terminal < 0 || dup2(terminal, 0) != 0) return -1;
  close(terminal);
  return master;
}

}  // namespace

TEST(ConsoleInput, TypedUtf8ComesBackAsCodePageBytes) {
  rt_test_init();
  int master = terminal_as_standard_input();
  ASSERT_GE(master, 0);
  // é ╔ x, a lead byte cut short by A, a byte no sequence starts with, ☺ and €.
  const char typed[] = "\xC3\xA9\xE2\x95\x94x\xC3" "A\xFF\xE2\x98\xBA\xE2\x82\xAC\n";
  ASSERT_EQ(write(master, typed, sizeof typed - 1), ssize_t(sizeof typed - 1));
  const std::vector<int32_t> expected = {130, 201, 'x', '?', 'A', '?', 1, '?', '\n'};
  std::vector<int32_t> read;
  for (int tries = 0; tries < 100000 && read.size() < expected.size(); tries++) {
    int32_t byte = kbd_console_read_byte();
    if (byte >= 0) read.push_back(byte);
    else usleep(100);
  }
  EXPECT_EQ(read, expected);
  EXPECT_FALSE(kbd_console_key_waiting(false));
  close(master);
}

// The key-event reader of a console program: each key a key-down and its release,
// Enter as 13.
TEST(ConsoleInput, KeyEventsComeInPressReleasePairs) {
  rt_test_init();
  rt_program_flags = RT_CONSOLE_PROGRAM;
  int master = terminal_as_standard_input();
  ASSERT_GE(master, 0);
  ASSERT_EQ(write(master, "a\n", 2), 2);
  std::vector<int32_t> events;
  for (int tries = 0; tries < 100000 && events.size() < 4; tries++) {
    int32_t value = kbd_next_key_event();
    if (value != 0) events.push_back(value);
    else usleep(100);
  }
  EXPECT_EQ(events, (std::vector<int32_t>{'a', -'a', 13, -13}));
  EXPECT_EQ(kbd_next_key_event(), 0);
  rt_program_flags = 0;
  close(master);
}

// A console program's screen is its console: the start-up selections, what SCREEN,
// WIDTH, copies and releases do to it, and PRINT's way to standard output.
TEST(ConsoleImage, TheConsoleIsTheOnlyScreen) {
  rt_program_flags = RT_CONSOLE_PROGRAM;
  testing::internal::CaptureStdout();  // before the console opens: standard output is no terminal
  rt_test_init();
  ImageSurface *console = dest_image;
  ASSERT_EQ(dest_image_index, console_image_index);
  EXPECT_TRUE(console->is_console && console->is_text);
  EXPECT_EQ(console->width, 80);
  EXPECT_EQ(console->height, 25);
  EXPECT_EQ(source_image, console);
  EXPECT_EQ(display_image.load(), console);

  scr_screen(12, 0, 0, 0, 0, 1);  // a graphics screen needs a window
  EXPECT_EQ(pending_error.exchange(0), 5u);
  scr_screen(0, 0, 1, 1, 0, 13);  // text screen and pages: nothing to change
  scr_width(0, 40, 0, 1);
  EXPECT_EQ(pending_error.load(), 0u);
  EXPECT_EQ(dest_image, console);
  EXPECT_EQ(console->width, 80);

  scr_free_image(0, false);  // the console cannot be released
  EXPECT_EQ(pending_error.exchange(0), 5u);
  int32_t copy = scr_copy_image(0, false);
  ASSERT_LT(copy, 0);
  EXPECT_FALSE(scr_image_at(-copy)->is_console);
  scr_set_dest(copy);
  scr_free_image(0, false);  // the destination returns to the console
  EXPECT_EQ(dest_image, console);

  scr_print(rtstr_from_cstr("ab\xC9"), 0);
  int32_t column = scr_pos(0);
  scr_print(null_string, 1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "ab\xC9\n");  // not a terminal: bytes as they are
  EXPECT_EQ(column, 4);
  rt_program_flags = 0;
}
