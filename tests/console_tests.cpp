// The console's code page and the byte reader on a real terminal: typed UTF-8 comes
// back as code page 437, broken or foreign characters as a question mark.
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

TEST(ConsoleInput, TypedUtf8ComesBackAsCodePageBytes) {
  rt_test_init();
  int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  int terminal = open(ptsname(master), O_RDWR | O_NOCTTY);
  ASSERT_GE(terminal, 0);
  ASSERT_EQ(dup2(terminal, 0), 0);  // standard input is now a terminal
  // é ╔ x, a lead byte cut short by A, a byte no sequence starts with, ☺ and €.
  const char typed[] = "\xC3\xA9\xE2\x95\x94x\xC3" "A\xFF\xE2\x98\xBA\xE2\x82\xAC\n";
  ASSERT_EQ(write(master, typed, sizeof typed - 1), ssize_t(sizeof typed - 1));
  const std::vector<int32_t> expected = {130, 201, 'x', '?', 'A', '?', 1, '?', '\n'};
  std::vector<int32_t> read;
  // A line reaches the reader at once; the bound only keeps a fault from hanging.
  for (int tries = 0; tries < 100000 && read.size() < expected.size(); tries++) {
    int32_t byte = kbd_console_read_byte();
    if (byte >= 0) read.push_back(byte);
    else usleep(100);
  }
  EXPECT_EQ(read, expected);
  EXPECT_FALSE(kbd_console_key_waiting(false));
  close(terminal);
  close(master);
}
