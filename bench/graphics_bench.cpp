// Graphics costs on a SCREEN 12 page: PAINT at three sizes (linear in the filled area),
// a filled circle of radius 200, a loop of 10,000 lines, PSET of every pixel.
#include "fixture.h"
#include "graphics/graphics.h"
#include "screen/screen.h"

#include <benchmark/benchmark.h>

// A fresh page: SCREEN 12 again from SCREEN 12 would keep the last benchmark's drawing.
static void screen12() {
  rt_test_init();
  scr_screen(0, 0, 0, 0, 0, 1);
  scr_screen(12, 0, 0, 0, 0, 1);
}

// PAINT of a w x h area, bounded by a box (the whole screen at 640 x 480).
static void BM_PaintArea(benchmark::State &state) {
  screen12();
  int32_t w = int32_t(state.range(0)), h = w * 3 / 4;
  if (w < 640) gfx_line(0, 0, float(w + 1), float(h + 1), 15, LINE_BOX, 0, 1 | 8);
  uint32_t colour = 1;
  for (auto _ : state) {
    colour = colour % 14 + 1;  // a new colour each time: PAINT spreads over its own fill
    gfx_paint(float(w / 2), float(h / 2), colour, 15, 2 | 4);
  }
  int64_t area = w < 640 ? int64_t(w) * h : 640 * 480;
  state.SetItemsProcessed(state.iterations() * area);
  state.counters["pixels"] = double(area);
}
BENCHMARK(BM_PaintArea)->Arg(160)->Arg(320)->Arg(640)->Unit(benchmark::kMillisecond);

static void BM_FilledCircle200(benchmark::State &state) {
  screen12();
  uint32_t colour = 1;
  for (auto _ : state) {
    colour = colour % 14 + 1;
    gfx_circle(320, 240, 200, 15, 0, 0, 0, 2);
    gfx_paint(320, 240, colour, 15, 2 | 4);
  }
}
BENCHMARK(BM_FilledCircle200)->Unit(benchmark::kMillisecond);

static void BM_Lines10000(benchmark::State &state) {
  screen12();
  for (auto _ : state) {
    for (int32_t i = 0; i < 10000; i++) {
      float a = float(i % 640), b = float((i * 7) % 480);
      gfx_line(a, 0, 639 - a, b, uint32_t(i & 15), LINE_PLAIN, 0, 1 | 8);
    }
  }
  state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_Lines10000)->Unit(benchmark::kMillisecond);

static void BM_PsetEveryPixel(benchmark::State &state) {
  screen12();
  for (auto _ : state) {
    for (int32_t y = 0; y < 480; y++)
      for (int32_t x = 0; x < 640; x++) gfx_pset(float(x), float(y), uint32_t(x ^ y), 2);
  }
  state.SetItemsProcessed(state.iterations() * 640 * 480);
}
BENCHMARK(BM_PsetEveryPixel)->Unit(benchmark::kMillisecond);
