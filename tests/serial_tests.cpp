// Serial ports over a real pseudo-terminal pair made by socat: one end is "COM1:" in
// the working folder, the test holds the other.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <string>

#include "files/files.h"
#include "files/files_private.h"
#include "platform/file_io.h"
#include "string_test_support.h"
#include "tests/fixture.h"

class Serial : public ::testing::Test {
 protected:
  void SetUp() override {
    rt_test_init();
    char pattern[] = "/tmp/serial_tests_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root = pattern;
    ASSERT_EQ(chdir(root.c_str()), 0);
    socat = fork();
    ASSERT_GE(socat, 0);
    if (socat == 0) {
      execlp("socat", "socat", "pty,raw,echo=0,link=COM1:", "pty,raw,echo=0,link=peer", (char *)nullptr);
      _exit(127);
    }
    // socat makes both links once its ptys exist; it may take a moment to start.
    struct stat st;
    for (int i = 0; i < 1000 && (lstat("COM1:", &st) != 0 || lstat("peer", &st) != 0); i++) usleep(10000);
    peer = ::open("peer", O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(peer, 0) << "socat did not start";
  }
  void TearDown() override {
    file_close_all();
    if (peer >= 0) close(peer);
    if (socat > 0) {
      kill(socat, SIGTERM);
      waitpid(socat, nullptr, 0);
    }
    ASSERT_EQ(chdir("/"), 0);
    ASSERT_EQ(system(("rm -rf " + root).c_str()), 0);
  }
  // Bytes from the peer end until count have come (or ten seconds have passed).
  std::string from_peer(size_t count) {
    std::string got;
    for (int i = 0; i < 1000 && got.size() < count; i++) {
      char buffer[256];
      ssize_t n = read(peer, buffer, sizeof buffer);
      if (n > 0) got.append(buffer, size_t(n));
      else usleep(10000);
    }
    return got;
  }
  // Waits until the port has count bytes waiting.
  void await_waiting(int64_t count) {
    for (int i = 0; i < 1000 && file_loc(1) < count; i++) usleep(10000);
  }
  std::string root;
  pid_t socat = -1;
  int peer = -1;
};

TEST_F(Serial, PrintArrivesAndInputCharsReadsWhatWasSent) {
  file_open(make_temp("COM1:9600,N,8,1,RS,CS0,DS0"), FILE_RANDOM, 0, 0, 1, 0, false);
  ASSERT_EQ(take_error(), 0u);
  EXPECT_EQ(file_eof(1), -1);  // nothing waiting
  file_print(1, make_temp("ATZ"), false, false, true);
  ASSERT_EQ(take_error(), 0u);
  EXPECT_EQ(from_peer(5), "ATZ\r\n");
  ASSERT_EQ(write(peer, "OK\r\nmore", 8), 8);
  await_waiting(8);
  EXPECT_EQ(file_loc(1), 8);
  EXPECT_EQ(file_lof(1), 8);
  EXPECT_EQ(file_eof(1), 0);
  EXPECT_EQ(bytes_of(file_input_chars(4, 1)), "OK\r\n");
  char block[4] = {};
  file_get_block(1, 0, false, block, 4);
  ASSERT_EQ(take_error(), 0u);
  EXPECT_EQ(std::string(block, 4), "more");
  // With DS0 a read returns at once with what has come.
  EXPECT_EQ(file_input_chars(3, 1)->length, 0);
}

TEST_F(Serial, LineInputFromAPort) {
  file_open(make_temp("COM1:9600,N,8,1,DS0"), FILE_INPUT, 0, 0, 1, 0, false);
  ASSERT_EQ(take_error(), 0u);
  ASSERT_EQ(write(peer, "first\r\nsecond\n", 14), 14);
  await_waiting(14);
  RtString *line = make_variable("");
  file_line_input(1, line);
  EXPECT_EQ(bytes_of(line), "first");
  file_line_input(1, line);
  EXPECT_EQ(bytes_of(line), "second");
  EXPECT_EQ(take_error(), 0u);
}

TEST_F(Serial, TermiosFollowsTheOptions) {
  struct Case {
    const char *name;
    speed_t speed;
    tcflag_t size;
    bool parity, odd, two_stops;
  } cases[] = {
      {"COM1:", B300, CS7, true, false, false},
      {"COM1:9600,N,8,1", B9600, CS8, false, false, false},
      {"COM1:1200,O,7,2", B1200, CS7, true, true, true},
      {"COM1:110,E,8", B110, CS8, true, false, true},
  };
  // Linux ptys keep speed and stop bits but force 8 data bits and no parity: those
  // two are checked on the termios the port was given.
  for (const Case &c : cases) {
    file_open(make_temp(c.name), FILE_RANDOM, 0, 0, 1, 0, false);
    ASSERT_EQ(take_error(), 0u) << c.name;
    struct termios t;
    int fd = ::open("COM1:", O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(tcgetattr(fd, &t), 0);
    close(fd);
    EXPECT_EQ(cfgetospeed(&t), c.speed) << c.name;
    EXPECT_EQ((t.c_cflag & CSTOPB) != 0, c.two_stops) << c.name;
    ASSERT_TRUE(plat_serial_termios(file_serial_settings(&file_slots[file_slot_of(1)]), &t));
    EXPECT_EQ(t.c_cflag & CSIZE, c.size) << c.name;
    EXPECT_EQ((t.c_cflag & PARENB) != 0, c.parity) << c.name;
    EXPECT_EQ((t.c_cflag & PARODD) != 0, c.odd) << c.name;
    file_close(1, true);
  }
  file_open(make_temp("COM200:"), FILE_RANDOM, 0, 0, 1, 0, false);  // no such port here
  EXPECT_EQ(take_error(), 68u);
}
