// The printing thread: documents handed over by the program and housekeeping threads,
// stretched over the printer's printable area a band at a time and sent to the spooler.
#include "print/print.h"
#include "print/print_private.h"
#include "errors/errors.h"
#include "graphics/graphics.h"
#include "platform/clock.h"
#include "platform/printer.h"
#include "platform/thread.h"

#include <cstdlib>
#include <cstring>

namespace {
enum JobKind { JOB_IMAGE, JOB_TEST_PAGE };
struct PrintJob {
  PrintJob *next;
  JobKind kind;
  const char *title;
  int32_t width, height;  // the snapshot, 0xAARRGGBB
  uint32_t *pixels;
};
}  // namespace

constexpr auto relaxed = std::memory_order_relaxed;
constexpr size_t BAND_BYTES = 4u << 20;  // a 1200 dpi page never sits in memory whole

// Jobs pushed by any thread, newest first; the printing thread takes them all at once.
static std::atomic<PrintJob *> incoming{nullptr};
static std::atomic<int32_t> jobs_unsent{0};  // handed over, not yet with the spooler
static std::atomic<uint8_t> thread_started{0};

// A 32-bit image record around pixels of our own, outside the image table.
static ImageSurface plain_image(uint32_t *pixels, int32_t width, int32_t height) {
  ImageSurface image{};
  image.is_valid = 1;
  image.width = uint16_t(width);
  image.height = uint16_t(height);
  image.bytes_per_pixel = 4;
  image.bits_per_pixel = 32;
  image.colour_mask = 0xFFFFFFFFu;
  image.mode = 32;
  image.blend_off = 1;
  image.pixels = reinterpret_cast<uint8_t *>(pixels);
  return image;
}

// Rows of colour following the row number, a frame of four colours and the digits
// repeated to 80 characters in the top-left corner, in the 8 x 16 font.
static void test_page_band(uint32_t *band, int32_t width, int32_t height, int32_t first_row, int32_t rows) {
  static const uint32_t edge[4] = {0xFFFF0000u, 0xFF00C000u, 0xFF0000FFu, 0xFFFF00FFu};  // top, bottom, left, right
  for (int32_t r = 0; r < rows; r++) {
    int32_t y = first_row + r;
    uint32_t *row = band + size_t(r) * width;
    uint32_t shade = uint32_t(y % 256);
    uint32_t colour = 0xFF000000u | (shade << 16) | (((y / 2) % 256) << 8) | (255 - shade);
    for (int32_t x = 0; x < width; x++) row[x] = colour;
    if (y == 0 || y == height - 1) {
      for (int32_t x = 0; x < width; x++) row[x] = edge[y == 0 ? 0 : 1];
      continue;
    }
    row[0] = edge[2];
    row[width - 1] = edge[3];
    if (y < 1 || y > 16) continue;
    const int32_t glyph_row = y - 1;
    for (int32_t c = 0; c < 80 && 1 + c * 8 + 8 < width; c++) {
      const uint8_t *glyph = font_glyph(16, '0' + c % 10);
      for (int32_t j = 0; j < 8; j++) {
        uint32_t *at = row + 1 + c * 8 + j;
        *at = glyph[glyph_row * 8 + j] ? 0xFF000000u : 0xFFFFFFFFu;
      }
    }
  }
}

static void print_job(const PrintJob *job) {
  int32_t width = 0, height = 0;
  if (!plat_print_begin(job->title, &width, &height)) return;  // no printer: the page is lost
  int32_t band_rows = int32_t(BAND_BYTES / (size_t(width) * 4));
  if (band_rows < 1) band_rows = 1;
  if (band_rows > height) band_rows = height;
  uint32_t *band = static_cast<uint32_t *>(malloc(size_t(width) * band_rows * 4));
  bool ok = band != nullptr;
  ImageSurface from = plain_image(job->pixels, job->width, job->height);
  for (int32_t y = 0; ok && y < height; y += band_rows) {
    int32_t rows = height - y < band_rows ? height - y : band_rows;
    if (job->kind == JOB_TEST_PAGE) {
      test_page_band(band, width, height, y, rows);
    } else {
      // The band is the slice of the whole page from row y: the copy maps the whole
      // source onto the whole page and keeps what falls inside the band.
      ImageSurface to = plain_image(band, width, rows);
      gfx_copy_scaled(&from, 0, 0, job->width - 1, job->height - 1, &to, 0, -y, width - 1, height - 1 - y);
    }
    ok = plat_print_rows(band, rows);
  }
  plat_print_end(ok);
  free(band);
}

// Prints every job handed over so far, oldest first; false when there was none.
static bool print_waiting_jobs() {
  PrintJob *batch = incoming.exchange(nullptr, std::memory_order_acquire);
  if (!batch) return false;
  PrintJob *oldest_first = nullptr;
  while (batch) {
    PrintJob *next = batch->next;
    batch->next = oldest_first;
    oldest_first = batch;
    batch = next;
  }
  while (oldest_first) {
    PrintJob *job = oldest_first;
    oldest_first = job->next;
    print_job(job);
    free(job->pixels);
    free(job);
    jobs_unsent.fetch_sub(1, std::memory_order_release);
  }
  return true;
}

static void printing_thread() {
  for (;;)
    if (!print_waiting_jobs()) plat_sleep_ms(16);
}

static void hand_over(PrintJob *job) {
  jobs_unsent.fetch_add(1, relaxed);
  job->next = incoming.load(relaxed);
  while (!incoming.compare_exchange_weak(job->next, job, std::memory_order_release, relaxed)) {
  }
  uint8_t expected = 0;
  if (!thread_started.compare_exchange_strong(expected, 1) || plat_thread_start(printing_thread)) return;
  // No thread to be had: print here rather than lose the page, and try again next time.
  print_waiting_jobs();
  thread_started.store(0);
}

static PrintJob *new_job(JobKind kind, const char *title, int32_t width, int32_t height) {
  PrintJob *job = static_cast<PrintJob *>(calloc(1, sizeof(PrintJob)));
  size_t bytes = size_t(width) * height * 4;
  uint32_t *pixels = bytes ? static_cast<uint32_t *>(malloc(bytes)) : nullptr;
  if (!job || (bytes && !pixels)) {
    free(job);
    free(pixels);
    err_raise(7);  // Out of memory
    return nullptr;
  }
  *job = PrintJob{nullptr, kind, title, width, height, pixels};
  return job;
}

void prn_queue_image(const ImageSurface *image, const char *title) {
  int32_t width = image->width, height = image->height;
  if (image->is_text) width *= font_widths[image->font] > 0 ? font_widths[image->font] : 8;
  if (image->is_text) height *= font_heights[image->font] > 0 ? font_heights[image->font] : 16;
  PrintJob *job = new_job(JOB_IMAGE, title, width, height);
  if (!job) return;
  ImageSurface snapshot = plain_image(job->pixels, width, height);
  gfx_copy_scaled(image, 0, 0, width - 1, height - 1, &snapshot, 0, 0, width - 1, height - 1);
  hand_over(job);
}

void prn_print_image(int32_t image) {
  if (err_pending()) return;
  int32_t index = scr_resolve_image(image);
  if (index) prn_queue_image(scr_image_at(index), "Document");
}

void prn_test_page() {
  if (err_pending()) return;
  if (PrintJob *job = new_job(JOB_TEST_PAGE, "MyPic", 0, 0)) hand_over(job);
}

bool prn_wait_printed(int32_t timeout_ms) {
  int64_t end = plat_clock_ms() + timeout_ms;
  while (jobs_unsent.load(std::memory_order_acquire) != 0) {
    if (plat_clock_ms() >= end) return false;
    plat_sleep_ms(16);
  }
  return true;
}
