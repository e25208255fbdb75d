// Printing through a real CUPS scheduler of the test's own: each job's document is
// decoded to pixels. The queue prints A4 at 75 dpi with margins of 18 points left and
// right and 36 points top and bottom: the printable area is (19, 38)-(600, 837) of
// the 620 x 876 sheet.
#include "fixture.h"
#include "print/print.h"
#include "print_test_support.h"
#include "private_cupsd.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {
constexpr int32_t SHEET_W = 620, SHEET_H = 876;
constexpr int32_t AREA_X1 = 19, AREA_Y1 = 38, AREA_X2 = 600, AREA_Y2 = 837;

// A wait that ends far beyond any normal run: the test fails instead of hanging.
constexpr int HANG_LIMIT_MS = 60000;

struct Box {
  int32_t x1, y1, x2, y2;
};

Box ink(const PrintedPage &page) {
  Box b{};
  EXPECT_TRUE(page.ink_box(&b.x1, &b.y1, &b.x2, &b.y2)) << "blank page";
  return b;
}

// Ink that starts in the top-left corner of the printable area (the first glyph).
void expect_ink_at_top_left(const PrintedPage &page) {
  EXPECT_EQ(page.width, SHEET_W);
  EXPECT_EQ(page.height, SHEET_H);
  Box b = ink(page);
  EXPECT_GE(b.x1, AREA_X1);
  EXPECT_LE(b.x1, AREA_X1 + 8);
  EXPECT_GE(b.y1, AREA_Y1);
  EXPECT_LE(b.y1, AREA_Y1 + 14);
}

class Spooler : public testing::Test {
 protected:
  PrivateCupsd cupsd;
  void SetUp() override {
    ASSERT_TRUE(cupsd.start()) << "the private CUPS scheduler did not start:\n" << cupsd.log();
    rt_test_init();
  }
  void lprint(const std::string &text) {
    RtString *s = rtstr_from_bytes(text.data(), int32_t(text.size()));
    prn_lprint(s, 0);
    rtstr_free(s);
    prn_lprint(null_string, 1);
  }
};
}  // namespace

TEST_F(Spooler, FormFeedPrintsAtOnce) {
  lprint("A\x0c");  // no housekeeping thread here: only the form feed can print
  ASSERT_TRUE(prn_wait_printed(HANG_LIMIT_MS));
  auto pages = cupsd.pages();
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(pages[0].title, "Document");
  expect_ink_at_top_left(pages[0]);
}

TEST_F(Spooler, SixtyOneLinesMakeTwoDocuments) {
  for (int i = 1; i <= 61; i++) lprint("L" + std::to_string(i));
  prn_flush_pending();
  auto pages = cupsd.pages();
  ASSERT_EQ(pages.size(), 2u);
  expect_ink_at_top_left(pages[0]);
  expect_ink_at_top_left(pages[1]);
  EXPECT_GT(ink(pages[0]).y2, AREA_Y2 - 14);  // row 60 at the foot of the first
  EXPECT_LT(ink(pages[1]).y2, AREA_Y1 + 14);  // only row 1 on the second
}

TEST_F(Spooler, ScreenPageFillsThePrintableArea) {
  scr_screen(12, 0, 0, 0, 0, 1);
  scr_cls(0, 1, 2);  // a 640 x 480 page of colour 1, printed on a portrait sheet
  ASSERT_EQ(take_error(), 0u);
  prn_print_image(0);
  ASSERT_TRUE(prn_wait_printed(HANG_LIMIT_MS));
  auto pages = cupsd.pages();
  ASSERT_EQ(pages.size(), 1u);
  Box b = ink(pages[0]);
  EXPECT_NEAR(b.x1, AREA_X1, 1);
  EXPECT_NEAR(b.y1, AREA_Y1, 1);
  EXPECT_NEAR(b.x2, AREA_X2, 1);
  EXPECT_NEAR(b.y2, AREA_Y2, 1);
  EXPECT_EQ(pages[0].at((b.x1 + b.x2) / 2, (b.y1 + b.y2) / 2), dest_image->palette[1] & 0xFFFFFFu);
}

TEST_F(Spooler, TestPageIsNamedMyPic) {
  prn_test_page();
  ASSERT_TRUE(prn_wait_printed(HANG_LIMIT_MS));
  auto pages = cupsd.pages();
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(pages[0].title, "MyPic");
  Box b = ink(pages[0]);
  EXPECT_NEAR(b.x1, AREA_X1, 1);
  EXPECT_NEAR(b.y2, AREA_Y2, 1);
}

TEST(SpoolerMissing, NoDefaultPrinterOrNoSchedulerPrintsNothingAndRaisesNothing) {
  PrivateCupsd cupsd;
  ASSERT_TRUE(cupsd.start(false)) << cupsd.log();  // the queue exists but nobody made it the default
  rt_test_init();
  RtString *text = rtstr_from_bytes("A\x0c", 2);
  prn_lprint(text, 1);
  ASSERT_TRUE(prn_wait_printed(HANG_LIMIT_MS));
  EXPECT_TRUE(cupsd.pages().empty());
  std::string socket_path = cupsd.dir + "/cups.sock";
  cupsd.stop();  // no scheduler at all behind CUPS_SERVER now
  prn_lprint(text, 1);
  ASSERT_TRUE(prn_wait_printed(HANG_LIMIT_MS));
  rtstr_free(text);
  EXPECT_EQ(take_error(), 0u);
  EXPECT_EQ(page_dirty.load(), 0);
}

// The translated-program side: the housekeeping thread's idle flush and the flush at
// the program's end, in a console program started as a process.
static pid_t start_program(const char *argument) {
  std::string path = std::string(PROGRAM_DIR) + "/prog_lprint_wait";
  pid_t pid = fork();
  if (pid == 0) {
    int null = open("/dev/null", O_RDWR);
    dup2(null, 0), dup2(null, 1);
    unsetenv("DISPLAY");
    execl(path.c_str(), path.c_str(), argument, static_cast<char *>(nullptr));
    _exit(127);
  }
  return pid;
}

TEST(SpoolerProgram, QuietPageIsPrintedWhileTheProgramRuns) {
  PrivateCupsd cupsd;
  ASSERT_TRUE(cupsd.start()) << cupsd.log();
  pid_t pid = start_program(nullptr);  // LPRINT "A", then waits until stopped
  ASSERT_GT(pid, 0);
  for (int waited = 0; cupsd.completed_jobs() == 0 && waited < HANG_LIMIT_MS; waited += 250) usleep(250000);
  int status = 0;
  bool still_running = waitpid(pid, &status, WNOHANG) == 0;
  kill(pid, SIGKILL);
  waitpid(pid, &status, 0);
  EXPECT_TRUE(still_running) << "the page came from the program's end, not from the quiet";
  auto pages = cupsd.pages();
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(pages[0].title, "Document");
  expect_ink_at_top_left(pages[0]);
}

TEST(SpoolerProgram, ProgramEndingSoonAfterLprintStillPrints) {
  PrivateCupsd cupsd;
  ASSERT_TRUE(cupsd.start()) << cupsd.log();
  pid_t pid = start_program("end");  // LPRINT "A", END two seconds later
  ASSERT_GT(pid, 0);
  int status = 0;
  for (int waited = 0; waitpid(pid, &status, WNOHANG) == 0; waited += 100) {
    if (waited >= HANG_LIMIT_MS) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      FAIL() << "the program did not end";
    }
    usleep(100000);
  }
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  auto pages = cupsd.pages();  // handed to the spooler before the process ended
  ASSERT_EQ(pages.size(), 1u);
  expect_ink_at_top_left(pages[0]);
}

TEST(SpoolerProgram, TranslatedLprintStatements) {
  PrivateCupsd cupsd;
  ASSERT_TRUE(cupsd.start(true, true)) << cupsd.log();  // the page maps pixel for pixel
  std::string path = std::string(PROGRAM_DIR) + "/basic_printing_lprint";
  std::string command = path + " </dev/null >/dev/null";
  ASSERT_EQ(system(command.c_str()), 0);
  auto pages = cupsd.pages();
  ASSERT_EQ(pages.size(), 2u);
  ASSERT_EQ(pages[0].width, 640);
  ASSERT_EQ(pages[0].height, 960);
  auto black_on_white = [&](int32_t x, int32_t y) {
    uint32_t p = pages[0].at(x, y);
    return p == 0 ? 1 : p == 0xFFFFFFu ? 0 : -1;
  };
  const char *rows[] = {"Hello    x          ", " 1             2    ", " 3.14               ",
                        "12345678901234567890", "ABC                 ", "   s                "};
  for (int r = 0; r < 6; r++) EXPECT_EQ(glyph_row(black_on_white, r + 1, 20), rows[r]) << "row " << r + 1;
  EXPECT_EQ(glyph_row(black_on_white, 7, 20), std::string(20, ' '));
  Box b = ink(pages[1]);  // the text screen is black from corner to corner
  EXPECT_EQ(b.x1, 0);
  EXPECT_EQ(b.y1, 0);
  EXPECT_EQ(b.x2, 639);
  EXPECT_EQ(b.y2, 959);
  EXPECT_EQ(pages[1].at(320, 480), 0u);
}
