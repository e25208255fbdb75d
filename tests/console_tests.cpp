// The console's code page and the byte reader on a real terminal: typed UTF-8 comes
// back as code page 437, broken or foreign characters as a question mark.
#include "core/core.h"
#include "fixture.h"
#include "input/input.h"
#include "screen/screen.h"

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
