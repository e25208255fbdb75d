// CIRCLE, PAINT and DRAW: extreme pixels, arcs and slices, aspect, fills that stop at
// their border and blend once, and DRAW's moves, turns, scaling, substrings and errors.
#include "graphics_test_support.h"

#include <gtest/gtest.h>

static int32_t pixels_where(const ImageSurface *image, uint32_t colour, bool (*where)(int32_t x, int32_t y)) {
  int32_t n = 0;
  for (int32_t y = 0; y < image->height; y++)
    for (int32_t x = 0; x < image->width; x++) n += where(x, y) && gfx_read_pixel(image, x, y) == colour;
  return n;
}

TEST(Circle, ClosedThinOutlineThroughTheFourExtremes) {
  ImageSurface *image = screen_in_mode(12);
  gfx_circle(100, 100, 50, 15, 0, 0, 0, 2);
  const int32_t extremes[][2] = {{150, 100}, {50, 100}, {100, 50}, {100, 150}};
  for (const auto &e : extremes) EXPECT_EQ(pixel(e[0], e[1]), 15u) << e[0] << "," << e[1];
  EXPECT_EQ(pixel(151, 100), 0u);
  EXPECT_EQ(pixel(100, 49), 0u);
  for (int32_t y = 40; y < 160; y++)  // one pixel thin: no 2 x 2 block of the outline
    for (int32_t x = 40; x < 160; x++)
      ASSERT_FALSE(pixel(x, y) && pixel(x + 1, y) && pixel(x, y + 1) && pixel(x + 1, y + 1)) << x << "," << y;
  gfx_paint(100, 100, 4, 15, 2 | 4);  // closed: the fill stays inside
  EXPECT_EQ(pixel(100, 100), 4u);
  EXPECT_EQ(pixel(0, 0), 0u);
  EXPECT_EQ(pixel(150, 100), 15u);
  EXPECT_GT(count_pixels(image, 4), 7000);  // about pi * 49^2
  EXPECT_LT(count_pixels(image, 4), 8000);
}

TEST(Circle, ArcsAndSlices) {
  struct Case {
    double start, end;
    int32_t below, left;  // pixels below the centre row and left of the centre column; -1: many
    bool centre;                           // the centre is on a radius line
  };
  const Case cases[] = {
      {0, 3.14159, 0, -1, false},         // the upper half
      // A quarter slice with both radius lines; the top point is plotted a step late,
      // with the last step's angles, so one pixel lies left of the centre column.
      {-0.0001, -1.5708, 0, 1, true},
      {3.14159, 6.2831, -1, -1, false},  // the lower half
  };
  for (const Case &c : cases) {
    ImageSurface *image = screen_in_mode(12);
    gfx_circle(100, 100, 50, 15, c.start, c.end, 0, 2 | 4 | 8);
    int32_t below = pixels_where(image, 15, [](int32_t, int32_t y) { return y > 100; });
    int32_t left = pixels_where(image, 15, [](int32_t x, int32_t) { return x < 100; });
    EXPECT_TRUE(c.below >= 0 ? below == c.below : below > 50) << c.start << ": " << below << " below";
    EXPECT_TRUE(c.left >= 0 ? left == c.left : left > 30) << c.start << ": " << left << " left";
    EXPECT_EQ(pixel(100, 100) == 15u, c.centre) << c.start;
  }
  // The slice's radius lines: along the centre row to the right and up the centre column.
  screen_in_mode(12);
  gfx_circle(100, 100, 50, 15, -0.0001, -1.5708, 0, 2 | 4 | 8);
  for (int32_t x = 100; x <= 150; x++) EXPECT_EQ(pixel(x, 100), 15u) << x;
  for (int32_t y = 51; y <= 100; y++) EXPECT_EQ(pixel(100, y), 15u) << y;
  EXPECT_EQ(pixel(99, 50), 15u);
  gfx_circle(100, 100, 50, 15, 7, 0, 0, 2 | 4);
  EXPECT_EQ(take_error(), 5u);
}

TEST(Circle, AspectOfScreen13AndGivenAspects) {
  struct Case {
    int32_t mode;
    double aspect;  // 0: the mode's own
    int32_t rx, ry;
  };
  const Case cases[] = {{13, 0, 60, 50}, {13, 1, 60, 60}, {12, 0, 60, 60}, {12, 0.5, 60, 30}, {12, 2, 30, 60}, {12, -0.5, 60, 30}};
  for (const Case &c : cases) {
    screen_in_mode(c.mode);
    gfx_circle(160, 100, 60, 9, 0, 0, c.aspect, 2 | (c.aspect ? 16 : 0));
    EXPECT_EQ(pixel(160 + c.rx, 100), 9u) << c.mode << " aspect " << c.aspect;
    EXPECT_EQ(pixel(160 + c.rx + 1, 100), 0u) << c.mode << " aspect " << c.aspect;
    EXPECT_EQ(pixel(160, 100 - c.ry), 9u) << c.mode << " aspect " << c.aspect;
    EXPECT_EQ(pixel(160, 100 - c.ry - 1), 0u) << c.mode << " aspect " << c.aspect;
  }
}

TEST(Circle, RadiusZeroIsTheCentre) {
  ImageSurface *image = screen_in_mode(12);
  gfx_circle(10, 10, 0, 3, 0, 0, 0, 2);
  EXPECT_EQ(count_pixels(image, 3), 1);
  EXPECT_EQ(pixel(10, 10), 3u);
}

TEST(Paint, StartOnTheBorderAndTheViewportLimit) {
  ImageSurface *image = screen_in_mode(12);
  gfx_line(0, 50, 639, 50, 2, LINE_PLAIN, 0, 1 | 8);
  gfx_paint(10, 50, 4, 2, 2 | 4);  // on the border: nothing
  EXPECT_EQ(count_pixels(image, 4), 0);
  gfx_paint(10, 10, 4, 2, 2 | 4);
  EXPECT_EQ(count_pixels(image, 4), 640 * 50);
  gfx_paint(320, 300, 6, 2, 2 | 4);  // a frontier of about a thousand pixels: the queues grow
  EXPECT_EQ(count_pixels(image, 6), 640 * 429);
  gfx_view(0, 100, 99, 199, 0, 0, 1 | 2);
  gfx_paint(10, 150, 5, 2, 2 | 4);
  EXPECT_EQ(count_pixels(image, 5), 100 * 100);
  gfx_paint(10, 10, 5, 2, 2 | 4 | 8);  // a background without a tile
  EXPECT_EQ(take_error(), 5u);
}

TEST(Paint, HalfTransparentFillBlendsEachPixelOnce) {
  rt_test_init();
  ImageSurface *image = argb_image(40, 30, 0xFF0000FF);
  gfx_paint(5, 5, 0x80FF0000, 0xFFFFFFFF, 2 | 4);
  EXPECT_EQ(count_pixels(image, 0xFF7F007F), 40 * 30);
}

TEST(Paint, TilesFollowThePixelPosition) {
  ImageSurface *image = screen_in_mode(12);
  // One row of four planes: pixels 0..3 colour 1 (plane 0), pixels 4..7 colour 4 (plane 2).
  gfx_paint_tiled(5, 5, rtstr_from_bytes("\xF0\x00\x0F\x00", 4), 15, nullptr, 2 | 4);
  EXPECT_EQ(take_error(), 0u);
  EXPECT_EQ(pixel(0, 0), 1u);
  EXPECT_EQ(pixel(3, 7), 1u);
  EXPECT_EQ(pixel(4, 9), 4u);
  EXPECT_EQ(pixel(13, 2), 4u);
  EXPECT_EQ(count_pixels(image, 1), 640 * 480 / 2);
  gfx_paint_tiled(5, 5, text(""), 15, nullptr, 2 | 4);
  EXPECT_EQ(take_error(), 5u);
}

TEST(Draw, FiguresAndTheCursor) {
  struct Case {
    const char *commands;
    int32_t pixels;      // lit pixels afterwards
    float x, y;          // the graphics cursor afterwards
    int32_t probe_x, probe_y;  // a pixel that must be lit, -1 none
  };
  const Case cases[] = {
      {"R10D10L10U10", 40, 320, 240, 330, 250},  // a closed 11 x 11 square
      {"r10 d10; l10 u10", 40, 320, 240, 320, 250},
      {"TA45R10", 8, 327.0710678f, 232.9289322f, 327, 233},
      {"A1U5", 6, 315, 240, 315, 240},         // turned 90 degrees: up goes left
      {"BA1U5", 0, 315, 240, -1, -1},
      {"S8R10", 21, 340, 240, 340, 240},       // scale 2
      {"NR10D5", 16, 320, 245, 330, 240},      // N: the cursor stays for the first move
      {"M330,250", 11, 330, 250, 325, 245},
      {"M+5,-5", 6, 325, 235, 325, 235},
      {"E5F5G5H5", 20, 320, 240, 325, 235},
      {"A2S8R2.5", 6, 315, 240, 315, 240},
      {"A1S8R5D5L5U5", 40, 320, 240, 330, 230},  // a square turned and scaled: right goes up
  };
  for (const Case &c : cases) {
    ImageSurface *image = screen_in_mode(12);
    gfx_draw(text(c.commands));
    EXPECT_EQ(take_error(), 0u) << c.commands;
    EXPECT_EQ(count_pixels(image, 15), c.pixels) << c.commands;
    EXPECT_NEAR(image->gfx.gfx_x, c.x, 1e-3) << c.commands;
    EXPECT_NEAR(image->gfx.gfx_y, c.y, 1e-3) << c.commands;
    if (c.probe_x >= 0) {
      EXPECT_EQ(pixel(c.probe_x, c.probe_y), 15u) << c.commands;
    }
  }
}

TEST(Draw, ColoursAndPaint) {
  ImageSurface *image = screen_in_mode(12);
  gfx_draw(text("C16R5"));
  EXPECT_EQ(image->draw_colour, 16u);
  EXPECT_EQ(count_pixels(image, 15), 0);  // 16 is drawn masked, as 0
  gfx_draw(text("BM100,100C2R10D10L10U10BF2P4,2"));
  EXPECT_EQ(count_pixels(image, 4), 81);
  EXPECT_EQ(image->draw_colour, 4u);
}

TEST(Draw, SubstringsAndVariables) {
  ImageSurface *image = screen_in_mode(12);
  uint8_t *segment = conventional_memory + DATA_SEGMENT_START;
  const uint8_t descriptor[] = {4, 0, 0x00, 0x02};  // 4 bytes at offset 0x200
  memcpy(segment + 0x100, descriptor, 4);
  memcpy(segment + 0x200, "R5D5", 4);
  int16_t seven = 7;
  memcpy(segment + 0x300, &seven, 2);
  gfx_draw(rtstr_from_bytes("X\x03\x00\x01L=\x02\x00\x03", 9));
  EXPECT_EQ(take_error(), 0u);
  EXPECT_EQ(image->gfx.gfx_x, 318);
  EXPECT_EQ(image->gfx.gfx_y, 245);
  EXPECT_EQ(count_pixels(image, 15), 18);
  memcpy(segment + 0x200, "X\x03\x00\x01", 4);  // a text that runs itself
  gfx_draw(rtstr_from_bytes("X\x03\x00\x01", 4));
  EXPECT_EQ(take_error(), 6u);
}

TEST(Draw, MalformedCommandsKeepWhatWasDone) {
  const char *const bad[] = {"R5Q", "R5C1.5", "R5A4", "R5S-1", "R5M10", "R5M10,", "R5TB5", "R5C", "R5U-", "R5X", "R5P1", "R5 =", "R5U1.."};
  for (const char *commands : bad) {
    ImageSurface *image = screen_in_mode(12);
    gfx_draw(text(commands));
    EXPECT_EQ(take_error(), 5u) << commands;
    EXPECT_EQ(count_pixels(image, 15), 6) << commands;
  }
}
