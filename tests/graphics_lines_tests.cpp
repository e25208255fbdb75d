// Points, lines and boxes: styles and their phase after clipping, box corners, the
// viewport and its origin, WINDOW in both directions, POINT and the pixel writes.
#include "graphics_test_support.h"

#include <gtest/gtest.h>

// Each case draws one line along row 0 and predicts every visible pixel from the style bit at that
// pixel's distance from the unclipped start, so clipping must not restart the pattern.
TEST(LineStyle, PatternContinuesAcrossAClippedStart) {
  struct Case {
    int32_t x1, x2, style, view_x1;
  };
  const Case cases[] = {
      {0, 639, 0xAAAA, 0},   // every other pixel, (0, 0) drawn
      {-10, 9, 0xF0F0, 0},   // the first visible pixel uses the style rotated by 10
      {-37, 60, 0x8001, 0},  // more than 16 pixels clipped
      {0, 100, 0xC3A5, 20},  // a viewport that starts inside the image
      {150, 5, 0xF00F, 10},  // drawn right to left, clipped at the far end only
  };
  for (const Case &c : cases) {
    ImageSurface *image = screen_in_mode(12);
    // Only a nonzero view_x1 sets a viewport, and its left edge is where the check on the next
    // loop begins.
    if (c.view_x1) gfx_view(float(c.view_x1), 0, 639, 479, 0, 0, 1 | 2);
    gfx_line(float(c.x1), 0, float(c.x2), 0, 14, LINE_PLAIN, c.style, 1 | 8 | 16);
    int32_t dir = c.x2 >= c.x1 ? 1 : -1;
    // Pixels left of the viewport are clipped and not checked. For {150, 5, 0xF00F, 10}, x runs
    // 10..150, and the viewport clips 5..9 at the far end.
    for (int32_t x = std::max(std::min(c.x1, c.x2), c.view_x1); x <= std::max(c.x1, c.x2); x++) {
      // i never goes negative because x stays between the endpoints. For {-10, 9, 0xF0F0, 0}, x =
      // 0 gives i = 10.
      int32_t i = (x - c.x1) * dir;  // pixels from the unclipped start
      // Bit 15 belongs to the first pixel. With i = 10, bit 15 - 10 = 5 of 0xF0F0 is 1, so the
      // pixel is drawn; with i = 37, i % 16 = 5 picks bit 10.
      bool drawn = c.style >> (15 - i % 16) & 1;
      // ASSERT stops the case at the first wrong pixel instead of reporting hundreds of them.
      ASSERT_EQ(gfx_read_pixel(image, x, 0), drawn ? 14u : 0u) << "style " << std::hex << c.style << std::dec << " x " << x;
    }
    EXPECT_EQ(take_error(), 0u);
  }
}

TEST(LineStyle, DiagonalAaaaStartsDrawn) {
  screen_in_mode(12);
  // x is the longer axis, so the line has 640 pixels. 0xAAAA lights index 0 and every even index
  // after it, 320 pixels in all.
  gfx_line(0, 0, 639, 479, 15, LINE_PLAIN, 0xAAAA, 1 | 8 | 16);
  EXPECT_EQ(pixel(0, 0), 15u);
  EXPECT_EQ(pixel(639, 479), 0u);  // the 640th pixel has an odd index
  EXPECT_EQ(count_pixels(dest_image, 15), 320);
}

TEST(LineBox, CornersAreWrittenTwice) {
  rt_test_init();
  ImageSurface *image = argb_image(32, 32, 0xFF0000FF);
  // The outline of (10,10)-(20,20) is drawn in a half-transparent colour over an opaque blue
  // image.
  gfx_line(10, 10, 20, 20, 0x80FF0000, LINE_BOX, 0, 1 | 8);
  // once is the colour after one blend and twice after blending the same colour again. A pixel
  // drawn by two sides shows twice.
  uint32_t once = gfx_blend_pixel(0x80FF0000, 0xFF0000FF), twice = gfx_blend_pixel(0x80FF0000, once);
  struct Probe {
    int32_t x, y;
    uint32_t expected;
  };
  const Probe probes[] = {{10, 10, twice}, {20, 10, twice}, {20, 20, twice}, {10, 20, twice}, {15, 10, once},
                          {20, 15, once},  {15, 20, once},  {10, 15, once},  {15, 15, 0xFF0000FF}, {9, 10, 0xFF0000FF}};
  for (const Probe &p : probes) EXPECT_EQ(gfx_read_pixel(image, p.x, p.y), p.expected) << p.x << "," << p.y;
  // If blending twice gave the same value as once, the corner probes could not tell the two cases
  // apart.
  EXPECT_NE(once, twice);
}

TEST(LineBox, FilledBoxIsClampedToTheViewport) {
  ImageSurface *image = screen_in_mode(12);
  gfx_view(10, 10, 19, 19, 0, 0, 1 | 2);
  // The requested box reaches far past the 10..19 viewport on three sides, and only its right edge
  // x = 15 falls inside.
  gfx_line(-100, -100, 15, 1000, 3, LINE_FILLED_BOX, 0, 1 | 8);
  EXPECT_EQ(count_pixels(image, 3), 6 * 10);  // x 10..15, y 10..19
  // Column 15 is lit down to the bottom row of the viewport and column 16 is not, so the right
  // edge is inclusive.
  EXPECT_EQ(pixel(15, 19), 3u);
  EXPECT_EQ(pixel(16, 19), 0u);
}

TEST(Viewport, OriginAndSkippedPoints) {
  struct Case {
    int32_t view_passed;    // 0 no VIEW, 1 VIEW, 3 VIEW SCREEN
    float x, y;
    int32_t px, py;         // the pixel drawn, -1 none
  };
  const Case cases[] = {
      {0, -1, 5, -1, -1}, {0, 639, 479, 639, 479}, {1, 0, 0, 100, 100}, {1, 99, 99, 199, 199},
      {1, 100, 0, -1, -1}, {3, 0, 0, -1, -1}, {3, 150, 120, 150, 120},
  };
  for (const Case &c : cases) {
    ImageSurface *image = screen_in_mode(12);
    // With VIEW, (0, 0) maps to the viewport corner (100, 100), and (100, 0) lands at x = 200,
    // outside it. With VIEW SCREEN, points keep screen coordinates and are drawn only inside
    // 100..199.
    if (c.view_passed) gfx_view(100, 100, 199, 199, 0, 0, c.view_passed);
    gfx_pset(c.x, c.y, 9, 2);
    EXPECT_EQ(count_pixels(image, 9), c.px < 0 ? 0 : 1) << c.x << "," << c.y << " view " << c.view_passed;
    if (c.px >= 0) {
      EXPECT_EQ(pixel(c.px, c.py), 9u);
    }
  }
}

TEST(Viewport, StepMovesTheCursorEvenWhenNothingIsDrawn) {
  screen_in_mode(12);
  // The point is relative to the cursor at the screen centre (320, 240), so it lands at x = -680,
  // off the page.
  gfx_pset(-1000, 5, 9, 1 | 2);
  // Selectors 2 and 3 return the cursor, which moved even though nothing was drawn.
  EXPECT_EQ(gfx_point(2, 0, 0), 320 - 1000);
  EXPECT_EQ(gfx_point(3, 0, 0), 240 + 5);
  EXPECT_EQ(count_pixels(dest_image, 9), 0);
}

TEST(Viewport, ArgumentChecksAndBorder) {
  screen_in_mode(13);
  struct Case {
    float x1, y1, x2, y2;
    int32_t passed;
    uint32_t error;
  };
  // In screen 13 the page is 320 by 200, so x2 = 320 and x1 = -1 are out of range. A passed value
  // of 2 or 4 alone raises error 5, and 0 raises nothing.
  const Case cases[] = {{0, 0, 319, 199, 1, 0}, {0, 0, 320, 199, 1, 5}, {-1, 0, 10, 10, 1, 5},
                        {0, 0, 0, 0, 2, 5},     {0, 0, 0, 0, 4, 5},     {0, 0, 0, 0, 0, 0}};
  for (const Case &c : cases) {
    gfx_view(c.x1, c.y1, c.x2, c.y2, 0, 0, c.passed);
    // take_error also clears the error, so each case starts with none pending.
    EXPECT_EQ(take_error(), c.error) << c.x2 << " passed " << c.passed;
  }
  gfx_view(10, 20, 19, 29, 4, 7, 1 | 4 | 8);  // fill 4, border 7
  // The viewport 10..19 by 20..29 holds 10 x 10 = 100 fill pixels.
  EXPECT_EQ(count_pixels(dest_image, 4), 100);
  // The border is the ring one pixel outside the viewport, from (9, 19) to (20, 30): 12 x 12 - 100
  // = 44 = 4 x 11 pixels.
  EXPECT_EQ(count_pixels(dest_image, 7), 4 * 11);
  EXPECT_EQ(pixel(9, 19), 7u);
  EXPECT_EQ(pixel(20, 30), 7u);
}

TEST(Window, UpwardAndScreenMappings) {
  struct Case {
    bool screen;
    float x, y;
    int32_t px, py;
  };
  // Without SCREEN, y grows upward. (0.5, 0.5) is 0.5 x 639 = 319.5 across and 239.5 up from 479,
  // and it is drawn at (320, 240). With SCREEN, (1, 1) is the bottom right corner.
  const Case cases[] = {{false, 1, 1, 639, 0}, {false, 0, 0, 0, 479}, {false, 0.5f, 0.5f, 320, 240},
                        {true, 1, 1, 639, 479}, {true, 0, 0, 0, 0}};
  for (const Case &c : cases) {
    ImageSurface *image = screen_in_mode(12);
    gfx_window(0, 0, 1, 1, 1 | (c.screen ? 2 : 0));
    gfx_pset(c.x, c.y, 12, 2);
    EXPECT_EQ(count_pixels(image, 12), 1);
    EXPECT_EQ(pixel(c.px, c.py), 12u) << c.x << "," << c.y << (c.screen ? " SCREEN" : "");
    // Selectors 0 and 1 return the cursor in pixels, while selector 1 called with x and y reads
    // the colour at window coordinates.
    EXPECT_EQ(gfx_point(0, 0, 0), c.px);
    EXPECT_EQ(gfx_point(1, 0, 0), c.py);
    EXPECT_EQ(gfx_point(c.x, c.y, 1), 12);
  }
}

TEST(Window, FollowsALaterViewportAndResets) {
  screen_in_mode(12);
  gfx_window(-1, -1, 1, 1, 1);
  // The window was set before the viewport, yet it maps onto the viewport: x -1..1 spans 100..300
  // and y -1..1 spans 200..100.
  gfx_view(100, 100, 300, 200, 0, 0, 1);
  gfx_pset(0, 0, 5, 2);
  EXPECT_EQ(pixel(200, 150), 5u);  // the middle of the viewport
  gfx_pset(-1, 1, 5, 2);
  EXPECT_EQ(pixel(100, 100), 5u);  // the top left corner: upward y
  // A passed value of 0 resets the mapping, and coord_mode returns to 1.
  gfx_window(0, 0, 0, 0, 0);
  EXPECT_EQ(dest_image->gfx.coord_mode, 1);
  // Equal x bounds give an empty window and error 5. Passing 2 without 1 also raises error 5.
  gfx_window(0, 0, 0, 5, 1);
  EXPECT_EQ(take_error(), 5u);
  gfx_window(0, 0, 0, 0, 2);
  EXPECT_EQ(take_error(), 5u);
}

TEST(Point, OutsideTheViewportAndBadSelectors) {
  screen_in_mode(12);
  gfx_pset(5, 5, 7, 2);
  EXPECT_EQ(gfx_point(5, 5, 1), 7);
  // Reading outside the image returns -1 and raises no error.
  EXPECT_EQ(gfx_point(-1, 5, 1), -1);
  gfx_view(10, 10, 20, 20, 0, 0, 1 | 2);
  // (5, 5) is outside the new viewport, so the pixel written earlier reads as -1, still without an
  // error.
  EXPECT_EQ(gfx_point(5, 5, 1), -1);
  EXPECT_EQ(take_error(), 0u);
  // Only selectors 0 to 3 are accepted, and 4 raises error 5.
  gfx_point(4, 0, 0);
  EXPECT_EQ(take_error(), 5u);
}

TEST(Point, Reads32BitValuesUnsigned) {
  rt_test_init();
  argb_image(4, 4, 0xFFEEDDCC);
  // 0xFFEEDDCC read as a signed 32-bit value would be negative, but gfx_point must return it as a
  // positive double.
  EXPECT_EQ(gfx_point(1, 1, 1), double(0xFFEEDDCCu));
}

// On the page left by rt_test_init alone, every graphics statement below raises error 5 instead of
// drawing.
TEST(TextImage, EveryStatementIsIllegal) {
  rt_test_init();
  uint8_t array[64] = {8, 0, 1, 0};
  void (*const statements[])() = {
      [] { gfx_pset(1, 1, 1, 2); },
      [] { gfx_preset(1, 1, 1, 2); },
      [] { gfx_line(0, 0, 5, 5, 1, LINE_PLAIN, 0, 1 | 8); },
      [] { gfx_view(0, 0, 5, 5, 0, 0, 1); },
      [] { gfx_window(0, 0, 5, 5, 1); },
      [] { gfx_point(0, 0, 0); },
      [] { gfx_point(0, 0, 1); },
      [] { gfx_circle(5, 5, 3, 1, 0, 0, 0, 2); },
      [] { gfx_paint(5, 5, 1, 1, 6); },
      [] { gfx_draw(text("R5")); },
  };
  for (auto *statement : statements) {
    statement();
    EXPECT_EQ(take_error(), 5u);
  }
  // GET and PUT take an array and its size, so they are checked outside the loop of argument-free
  // lambdas.
  gfx_get(0, 0, 1, 0, array, sizeof array, 0, 0);
  EXPECT_EQ(take_error(), 5u);
  gfx_put(0, 0, array, sizeof array, PUT_PSET, 0, 0);
  EXPECT_EQ(take_error(), 5u);
}

TEST(FillRect, OpaqueTransparentAndBlended) {
  rt_test_init();
  struct Case {
    uint32_t colour;
    uint8_t blend_off;
    uint32_t expected;
  };
  // The rectangle (2,2)-(5,6) covers 4 x 5 = 20 of the 64 pixels. Alpha 0 with blending leaves all
  // 64 pixels blue, while with blend_off the colour is stored unchanged. 0x80FF0000 blended over
  // 0xFF0000FF gives 0xFF7F007F.
  const Case cases[] = {{0xFF112233, 0, 0xFF112233}, {0x00112233, 0, 0xFF0000FF}, {0x00112233, 1, 0x00112233},
                        {0x80FF0000, 0, 0xFF7F007F}, {0x80FF0000, 1, 0x80FF0000}};
  for (const Case &c : cases) {
    ImageSurface *image = argb_image(8, 8, 0xFF0000FF);
    image->blend_off = c.blend_off;
    gfx_fill_rect(image, 2, 2, 5, 6, c.colour);
    EXPECT_EQ(count_pixels(image, c.expected), c.expected == 0xFF0000FF ? 64 : 20) << std::hex << c.colour;
  }
  ImageSurface *image = screen_in_mode(13);
  // x -5..400 clamps to 0..319 and y -5..2 clamps to 0..2, giving 320 x 3 pixels. 0x1FF becomes
  // 0xFF on the 8-bit page.
  gfx_fill_rect(image, -5, -5, 400, 2, 0x1FF);  // clamped to the image, masked to a byte
  EXPECT_EQ(count_pixels(image, 0xFF), 320 * 3);
}
