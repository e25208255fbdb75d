// Printing against a stand-in spooler: LPRINT's page with its form feed, row-60
// overflow, idle flush and end flush, WIDTH LPRINT and LPRINT USING, and printed
// pages and images stretched over the printable area.
#include "fixture.h"
#include "platform/printer.h"
#include "print/print.h"
#include "print_test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
struct Job {
  std::string title;
  int32_t width, height;
  std::vector<uint32_t> pixels;
  uint32_t at(int32_t x, int32_t y) const { return pixels[size_t(y) * width + x]; }
};
}  // namespace

// The stand-in spooler: written on the printing thread, read after prn_wait_printed.
static int32_t area_width = 640, area_height = 960;
// When false, fake_begin refuses the job and nothing is recorded.
static bool printer_present = true;
static std::vector<Job> jobs;

// The job is recorded with the area size current at its start, and that size is handed back for
// the page to be drawn into.
static bool fake_begin(const char *title, int32_t *width, int32_t *height) {
  if (!printer_present) return false;
  jobs.push_back({title, area_width, area_height, {}});
  *width = area_width, *height = area_height;
  return true;
}
// Each call appends count rows of area_width pixels, so area_width must not change while a job is
// arriving.
static bool fake_rows(const uint32_t *pixels, int32_t count) {
  jobs.back().pixels.insert(jobs.back().pixels.end(), pixels, pixels + size_t(count) * area_width);
  return true;
}
static void fake_end(bool) {}
// The three entries in the order the seam holds them: begin, rows, end.
static const PlatPrinterSeam fake_printer = {fake_begin, fake_rows, fake_end};

// Only the top byte of BLACK is set, and the image tests OR it onto palette entries to build the
// expected pixels.
constexpr uint32_t BLACK = 0xFF000000u, WHITE = 0xFFFFFFFFu;

static void start() {
  rt_test_init();
  plat_printer_set_seam(&fake_printer);
}

// LPRINT item as PRINT does it on the screen: the pre-wrap, the item, then the line end.
static void lprint(const std::string &text, bool line_end = true) {
  RtString *s = rtstr_from_bytes(text.data(), int32_t(text.size()));
  prn_lprint_fit(s);
  prn_lprint(s, 0);
  rtstr_free(s);
  if (line_end) prn_lprint(null_string, 1);
}

// The wait is checked with EXPECT, so a timeout fails the test yet still returns the jobs seen so
// far.
static const std::vector<Job> &printed() {
  EXPECT_TRUE(prn_wait_printed(30000));
  return jobs;
}

// The text of a cell row of a printed 640 x 960 page: black glyphs on white.
static std::string job_row(const Job &job, int32_t row, int32_t columns = 8) {
  // Any colour other than pure black or white counts as neither, so glyph_row reports that cell as
  // '?'.
  auto ink = [&](int32_t x, int32_t y) {
    uint32_t p = job.at(x, y);
    return p == BLACK ? 1 : p == WHITE ? 0 : -1;
  };
  return glyph_row(ink, row, columns);
}

static ImageSurface *page() { return scr_image_at(printer_page.load()); }

// The offset is measured from the last LPRINT: 9.99 leaves the page pending, while 10.0 and a
// clock 10 behind both flush it.
TEST(Lprint, IdleFlushAfterTenSecondsEitherWay) {
  struct Case {
    double offset;
    bool prints;
  } cases[] = {{9.99, false}, {10.0, true}, {-10.0, true}};
  start();
  for (const Case &c : cases) {
    jobs.clear();
    lprint("A");
    ASSERT_EQ(take_error(), 0u);
    prn_idle_check_at(last_lprint_time.load() + c.offset);
    ASSERT_EQ(printed().size(), c.prints ? 1u : 0u) << c.offset;
    EXPECT_EQ(page_dirty.load(), c.prints ? 0 : 1);
    if (!c.prints) continue;
    EXPECT_EQ(jobs[0].title, "Document");
    EXPECT_EQ(job_row(jobs[0], 1), "A       ");
    EXPECT_EQ(page()->pixels[0], 15);  // cleared after printing
    EXPECT_EQ(page()->cursor_row, 1);
  }
}

TEST(Lprint, GoesToThePageAndLeavesTheScreenAlone) {
  start();
  ImageSurface *screen = dest_image;
  print_item("screen", false);
  lprint("paper");
  EXPECT_EQ(dest_image, screen);
  EXPECT_EQ(lprint_active.load(), 0);
  print_item("!", false);
  EXPECT_EQ(screen_row(1).substr(0, 8), "screen! ");
  // Ends the pending page; the screen text printed before and after the LPRINT stays in one row.
  prn_flush_pending();
  ASSERT_EQ(printed().size(), 1u);
  EXPECT_EQ(job_row(jobs[0], 1), "paper   ");
}

TEST(Lprint, FormFeedPrintsAtOnceAndLeavesNoBlankPage) {
  start();
  lprint("X" "\x0c" "Y");
  ASSERT_EQ(printed().size(), 1u);
  EXPECT_EQ(job_row(jobs[0], 1), "X       ");
  prn_flush_pending();  // Y is on the next page
  ASSERT_EQ(printed().size(), 2u);
  EXPECT_EQ(job_row(jobs[1], 1), "Y       ");
  lprint("Z" "\x0c");  // the line end after a form feed puts nothing on the new page
  prn_flush_pending();
  ASSERT_EQ(printed().size(), 3u);
  EXPECT_EQ(job_row(jobs[2], 1), "Z       ");
}

// Sixty lines fill a page, so it prints without a flush. L61 starts the next page on row 1, and
// its line end leaves the cursor on row 2.
TEST(Lprint, SixtyOneLinesMakeTwoPages) {
  start();
  for (int i = 1; i <= 60; i++) lprint("L" + std::to_string(i));
  ASSERT_EQ(printed().size(), 1u);
  EXPECT_EQ(job_row(jobs[0], 1), "L1      ");
  EXPECT_EQ(job_row(jobs[0], 60), "L60     ");
  lprint("L61");
  EXPECT_EQ(page()->cursor_row, 2);
  prn_flush_pending();
  ASSERT_EQ(printed().size(), 2u);
  EXPECT_EQ(job_row(jobs[1], 1), "L61     ");
  EXPECT_EQ(job_row(jobs[1], 2), "        ");
}

// With WIDTH LPRINT 6, "abcdefgh" wraps after "abcdef". At width 80, "a" is followed by the print
// zone, putting "b" in column 15, and TAB(20) puts "c" in column 20.
TEST(Lprint, WidthUsingTabAndZones) {
  start();
  scr_width(2, 6, 0, 1);  // WIDTH LPRINT 6
  lprint("abcdefgh");
  RtString *out = rtstr_new(0, false);
  RtString *format = rtstr_from_bytes("##.##", 5);
  num_using_double(format, 0, 3.14159, out);
  prn_lprint(out, 1);  // LPRINT USING "##.##"; 3.14159
  rtstr_free(out);
  rtstr_free(format);
  scr_width(2, 80, 0, 1);
  lprint("a", false);
  prn_lprint_zone();
  lprint("b", false);
  RtString *tab = prn_tab(20);
  prn_lprint(tab, 0);
  rtstr_free(tab);
  lprint("c");
  ASSERT_EQ(take_error(), 0u);
  prn_flush_pending();
  ASSERT_EQ(printed().size(), 1u);
  EXPECT_EQ(job_row(jobs[0], 1), "abcdef  ");
  EXPECT_EQ(job_row(jobs[0], 2), "gh      ");
  EXPECT_EQ(job_row(jobs[0], 3), " 3.14   ");
  EXPECT_EQ(job_row(jobs[0], 4, 20), "a             b    c");
}

// A refused job sets no error, and the page counts as clean afterwards.
TEST(Lprint, NoPrinterLosesThePageSilently) {
  start();
  printer_present = false;
  lprint("A" "\x0c" "B");
  prn_flush_pending();
  EXPECT_TRUE(printed().empty());
  EXPECT_EQ(take_error(), 0u);
  EXPECT_EQ(page_dirty.load(), 0);
}

// The 640 x 480 quadrants map onto 300 x 900, so the colour changes between x 149 and 150 and
// between y 449 and 450. The 4 x 4 corner block of colour 15 covers the page's last pixel.
TEST(PrintImage, StretchesOverThePrintableArea) {
  start();
  area_width = 300, area_height = 900;  // portrait: the 640 x 480 page is stretched to the full height
  scr_screen(12, 0, 0, 0, 0, 1);
  ImageSurface *screen = dest_image;
  for (int32_t y = 0; y < 480; y++)
    for (int32_t x = 0; x < 640; x++) screen->pixels[y * 640 + x] = uint8_t((x < 320 ? 1 : 2) + (y < 240 ? 0 : 2));
  for (int32_t y = 476; y < 480; y++)
    for (int32_t x = 636; x < 640; x++) screen->pixels[y * 640 + x] = 15;
  prn_print_image(0);
  ASSERT_EQ(take_error(), 0u);
  ASSERT_EQ(printed().size(), 1u);
  const Job &job = jobs[0];
  EXPECT_EQ(job.title, "Document");
  ASSERT_EQ(job.pixels.size(), size_t(300 * 900));
  const uint32_t *pal = screen->palette;
  EXPECT_EQ(job.at(0, 0), pal[1] | BLACK);
  EXPECT_EQ(job.at(149, 449), pal[1] | BLACK);
  EXPECT_EQ(job.at(150, 449), pal[2] | BLACK);
  EXPECT_EQ(job.at(149, 450), pal[3] | BLACK);
  EXPECT_EQ(job.at(297, 897), pal[4] | BLACK);
  EXPECT_EQ(job.at(299, 899), pal[15] | BLACK);  // the source's corner reaches the page's corner
}

// The bad handle -99 sets error 258 and adds no job. The text page is drawn with the 8 x 16 glyphs
// in palette colour 7 on colour 0.
TEST(PrintImage, TextPagesAndBadHandles) {
  start();
  print_item("Hi", false);  // the start-up text screen: grey on black
  area_width = 640, area_height = 400;
  prn_print_image(0);
  prn_print_image(-99);
  EXPECT_EQ(take_error(), 258u);
  ASSERT_EQ(printed().size(), 1u);
  const uint32_t *pal = dest_image->palette;
  for (int r = 0; r < 16; r++)
    for (int j = 0; j < 8; j++) {
      bool ink = glyphs_8x16['H' * 16 + r] & (0x80 >> j);
      ASSERT_EQ(jobs[0].at(j, r), (ink ? pal[7] : pal[0]) | BLACK) << r << "," << j;
    }
}

// Each edge has its own colour, and the digit '3' is drawn in black on white, one pixel in from
// the page corner.
TEST(PrintImage, TestPageHasItsFrameAndDigits) {
  start();
  area_width = 700, area_height = 300;
  prn_test_page();
  ASSERT_EQ(printed().size(), 1u);
  const Job &job = jobs[0];
  EXPECT_EQ(job.title, "MyPic");
  uint32_t edges[4] = {job.at(350, 0), job.at(350, 299), job.at(0, 150), job.at(699, 150)};
  for (int i = 0; i < 4; i++)
    for (int k = i + 1; k < 4; k++) EXPECT_NE(edges[i], edges[k]);
  EXPECT_NE(job.at(350, 100), job.at(350, 200));  // the colour follows the row
  for (int r = 0; r < 16; r++)
    for (int j = 0; j < 8; j++) {
      bool ink = glyphs_8x16['3' * 16 + r] & (0x80 >> j);
      ASSERT_EQ(job.at(1 + 3 * 8 + j, 1 + r), ink ? BLACK : WHITE);
    }
}
