// LPRINT's printer page: made by the first LPRINT, printed by a form feed, by a line
// end past row 60, by ten seconds without LPRINT and at the program's end.
#include "print/print.h"
#include "print/print_private.h"
#include "errors/errors.h"
#include "platform/clock.h"
#include "strings/strings.h"

#include <cmath>
#include <cstring>

std::atomic<int32_t> printer_page{0};
std::atomic<uint8_t> page_dirty{0};
std::atomic<double> last_lprint_time{0.0};
std::atomic<uint8_t> flush_busy{0};

constexpr auto relaxed = std::memory_order_relaxed;
constexpr int32_t PAGE_WIDTH = 640, PAGE_HEIGHT = 960, PAGE_ROWS = 60;
constexpr uint32_t INK = 0, PAPER = 15;

// The page's record for the housekeeping thread, which must not look the index up in
// the image table while the program thread may be growing it.
static std::atomic<ImageSurface *> page_record{nullptr};
static ImageSurface *saved_dest = nullptr;
static int32_t saved_dest_index = 0;

static double timer_now() { return double(num_timer_at(num_ms_of_day(), 0.001, true)); }

// Hooks of the print engine, called on the program thread inside an LPRINT.
static void mark_content() { page_dirty.store(1, relaxed); }
static void page_out() {
  prn_queue_image(printer_page_image, "Document");
  page_dirty.store(0, relaxed);
}

static bool make_page() {
  int32_t index = scr_image_alloc(PAGE_WIDTH, PAGE_HEIGHT, 13);
  if (!index) return false;
  dest_image_index = index;
  dest_image = printer_page_image = scr_image_at(index);
  font_set(16, 0, 0);
  scr_color(INK, PAPER, 0, 3);
  scr_view_print(1, PAGE_ROWS, true);
  scr_cls(0, PAPER, 2);
  lprint_mark_content = mark_content;
  lprint_page_out = page_out;
  page_record.store(printer_page_image, std::memory_order_release);  // complete: the housekeeping thread may look
  printer_page.store(index, std::memory_order_release);
  return !err_pending();
}

// The flush of the housekeeping thread and an LPRINT exclude each other: each side
// raises its own flag and then reads the other's, both sequentially consistent, so at
// least one of them sees the other and backs off.
static bool enter() {
  for (;;) {
    lprint_active.store(1);
    if (!flush_busy.load()) break;
    lprint_active.store(0);
    while (flush_busy.load()) plat_sleep_ms(64);
  }
  saved_dest = dest_image, saved_dest_index = dest_image_index;
  last_lprint_time.store(timer_now(), relaxed);
  int32_t index = printer_page.load(relaxed);
  if (index) {
    dest_image_index = index;
    dest_image = printer_page_image;
    return true;
  }
  if (make_page()) return true;
  dest_image = saved_dest, dest_image_index = saved_dest_index;
  lprint_active.store(0);
  return false;
}

static void leave() {
  dest_image = saved_dest, dest_image_index = saved_dest_index;
  lprint_active.store(0);
}

void prn_lprint(RtString *text, int32_t line_end) {
  if (err_pending() || !enter()) return;
  scr_print(text, line_end);
  leave();
}

void prn_lprint_fit(RtString *text) {
  if (err_pending() || !enter()) return;
  scr_print_fit(text);
  leave();
}

void prn_lprint_zone() {
  if (err_pending() || !enter()) return;
  scr_print_zone();
  leave();
}

RtString *prn_tab(int32_t column) {
  if (err_pending() || !enter()) return scr_tab(column);
  RtString *text = scr_tab(column);
  leave();
  return text;
}

RtString *prn_spc(int32_t count) {
  if (err_pending() || !enter()) return scr_spc(count);
  RtString *text = scr_spc(count);
  leave();
  return text;
}

void prn_flush_page() {
  if (err_pending() || !page_dirty.load(relaxed) || !enter()) return;
  page_out();
  scr_cls(0, PAPER, 2);
  leave();
}

// The housekeeping thread clears the page in place: it must not switch the program
// thread's destination, which the program may be printing to at this moment.
static void clear_page(ImageSurface *page) {
  memset(page->pixels, PAPER, size_t(page->width) * page->height);
  page->cursor_row = page->text_top;
  page->cursor_col = 1;
  page->wrap_pending = 0;
}

void prn_idle_check_at(double now) {
  if (!page_dirty.load(relaxed)) return;
  flush_busy.store(1);
  if (!lprint_active.load() && page_dirty.load(relaxed) && std::fabs(now - last_lprint_time.load(relaxed)) >= 10.0) {
    if (ImageSurface *page = page_record.load(std::memory_order_acquire)) {
      prn_queue_image(page, "Document");
      clear_page(page);
    }
    page_dirty.store(0, relaxed);
  }
  flush_busy.store(0);
}

void prn_idle_check() { prn_idle_check_at(timer_now()); }

void prn_flush_pending() {
  // The program thread has parked: the page is ours.
  ImageSurface *page = page_record.load(std::memory_order_acquire);
  if (page_dirty.load(relaxed) && page) {
    prn_queue_image(page, "Document");
    clear_page(page);
    page_dirty.store(0, relaxed);
  }
  prn_wait_printed(120000);
}
