// Printing costs: what LPRINT's form feed takes from the program thread (the page's
// snapshot and hand-over), and the printing thread's stretch of that page over an A4
// sheet at 300 dpi, band by band.
#include "fixture.h"
#include "graphics/graphics.h"
#include "platform/printer.h"
#include "print/print.h"
#include "strings/strings.h"

#include <benchmark/benchmark.h>

#include <vector>

// No printer: the printing thread drops every page at once.
static bool no_printer(const char *, int32_t *, int32_t *) { return false; }
static bool no_rows(const uint32_t *, int32_t) { return false; }
static void no_end(bool) {}
static const PlatPrinterSeam absent = {no_printer, no_rows, no_end};

static void BM_LprintFormFeedHandOver(benchmark::State &state) {
  rt_test_init();
  plat_printer_set_seam(&absent);
  RtString *text = rtstr_from_bytes("A\x0c", 2);
  for (auto _ : state) {
    prn_lprint(text, 0);
    state.PauseTiming();
    prn_wait_printed(60000);  // keep the queue short: only the hand-over is measured
    state.ResumeTiming();
  }
  rtstr_free(text);
}
BENCHMARK(BM_LprintFormFeedHandOver)->Unit(benchmark::kMicrosecond);

static void BM_StretchPageOverA4At300Dpi(benchmark::State &state) {
  rt_test_init();
  ImageSurface *page = scr_image_at(-scr_new_image(640, 960, 13, true));
  constexpr int32_t W = 2480, H = 3508, BAND = (4 << 20) / (W * 4);
  std::vector<uint32_t> band(size_t(W) * BAND);
  ImageSurface to{};
  to.width = W;
  to.bytes_per_pixel = 4;
  to.blend_off = 1;
  to.pixels = reinterpret_cast<uint8_t *>(band.data());
  for (auto _ : state) {
    for (int32_t y = 0; y < H; y += BAND) {
      to.height = uint16_t(H - y < BAND ? H - y : BAND);
      gfx_copy_scaled(page, 0, 0, 639, 959, &to, 0, -y, W - 1, H - 1 - y);
    }
    benchmark::DoNotOptimize(band.data());
  }
}
BENCHMARK(BM_StretchPageOverA4At300Dpi)->Unit(benchmark::kMillisecond);
