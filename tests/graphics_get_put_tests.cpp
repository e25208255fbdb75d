// Graphics GET and PUT: the packed header and rows of every bits-per-pixel, round trips,
// the five actions, the transparent colour, pictures partly off the image and hostile
// headers.
#include "graphics_test_support.h"

#include <gtest/gtest.h>

#include <vector>

// The destination and source of a test: a new image of the mode (32: 32-bit).
static ImageSurface *image_of_mode(int32_t mode, int32_t w, int32_t h) {
  rt_test_init();
  int32_t handle = scr_new_image(w, h, mode, true);
  scr_set_dest(handle);
  scr_set_source(handle);
  return dest_image;
}

TEST(GraphicsGet, HeaderAndRowsOfEachDepth) {
  struct Case {
    int32_t mode;
    std::vector<uint8_t> expected;  // GET (0, 0)-(7, 0) with pixel 0 = 1 and pixel 7 = 3 (masked)
  };
  const Case cases[] = {
      {2, {8, 0, 1, 0, 0x81}},
      {1, {16, 0, 1, 0, 0x40, 0x03}},
      {12, {8, 0, 1, 0, 0x81, 0x01, 0x00, 0x00}},
      {13, {64, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0, 3}},
      {32, {8, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0}},
  };
  for (const Case &c : cases) {
    ImageSurface *image = image_of_mode(c.mode, 16, 4);
    image->blend_off = 1;
    gfx_put_pixel(image, 0, 0, 1);
    gfx_put_pixel(image, 7, 0, 3);
    std::vector<uint8_t> array(c.expected.size() + 3, 0xEE);
    EXPECT_EQ(gfx_get_size(image->bits_per_pixel, 8, 1), int64_t(c.expected.size())) << c.mode;
    gfx_get(0, 0, 7, 0, array.data(), int64_t(c.expected.size()), 0, 0);
    EXPECT_EQ(take_error(), 0u) << c.mode;
    for (size_t i = 0; i < c.expected.size(); i++) EXPECT_EQ(array[i], c.expected[i]) << "mode " << c.mode << " byte " << i;
    EXPECT_EQ(array[c.expected.size()], 0xEE) << c.mode;  // nothing beyond
    gfx_get(0, 0, 7, 0, array.data(), int64_t(c.expected.size()) - 1, 0, 0);
    EXPECT_EQ(take_error(), 5u) << "one byte short, mode " << c.mode;
  }
}

TEST(GraphicsGet, RoundTripsOfOddWidths) {
  const int32_t modes[] = {2, 1, 12, 13, 32};
  for (int32_t mode : modes) {
    ImageSurface *image = image_of_mode(mode, 40, 20);
    image->blend_off = 1;
    for (int32_t y = 0; y < 20; y++)
      for (int32_t x = 0; x < 40; x++) gfx_put_pixel(image, x, y, uint32_t(x * 7 + y * 13) * 0x01010101u);
    std::vector<uint8_t> before(image->pixels, image->pixels + 40 * 20 * image->bytes_per_pixel);
    std::vector<uint8_t> array(size_t(gfx_get_size(image->bits_per_pixel, 13, 11)));
    gfx_get(3, 2, 15, 12, array.data(), int64_t(array.size()), 0, 0);
    gfx_put(3, 2, array.data(), int64_t(array.size()), PUT_PSET, 0, 0);  // the same place: unchanged
    EXPECT_EQ(take_error(), 0u) << mode;
    EXPECT_TRUE(std::equal(before.begin(), before.end(), image->pixels)) << mode;
    gfx_put(20, 5, array.data(), int64_t(array.size()), PUT_XOR, 0, 0);
    gfx_put(20, 5, array.data(), int64_t(array.size()), PUT_XOR, 0, 0);  // twice: restored
    EXPECT_TRUE(std::equal(before.begin(), before.end(), image->pixels)) << mode;
    gfx_put(20, 5, array.data(), int64_t(array.size()), PUT_PSET, 0, 0);
    for (int32_t y = 0; y < 11; y++)
      for (int32_t x = 0; x < 13; x++) ASSERT_EQ(gfx_read_pixel(image, 20 + x, 5 + y), gfx_read_pixel(image, 3 + x, 2 + y)) << mode;
  }
}

TEST(GraphicsPut, ActionsAndTheTransparentColour) {
  struct Case {
    int32_t action;
    bool keyed;
    uint32_t result_of_6, result_of_0;  // the sprite's pixels 6 and 0 over a background of 10
  };
  const Case cases[] = {{PUT_XOR, false, 10 ^ 6, 10}, {5, false, 10 ^ 6, 10},          {PUT_PSET, false, 6, 0},
                        {PUT_PRESET, false, 9, 15},   {PUT_AND, false, 10 & 6, 0},     {PUT_OR, false, 10 | 6, 10},
                        {PUT_PSET, true, 6, 10},      {PUT_PRESET, true, 9, 10}};
  for (const Case &c : cases) {
    ImageSurface *image = image_of_mode(12, 8, 1);
    uint8_t sprite[8] = {2, 0, 1, 0};
    image->pixels[0] = 6;
    gfx_get(0, 0, 1, 0, sprite, sizeof sprite, 0, 0);  // pixel 0 = 6, pixel 1 = 0
    gfx_fill_rect(image, 0, 0, 7, 0, 10);
    gfx_put(4, 0, sprite, sizeof sprite, c.action, 0, c.keyed ? 4 : 0);
    EXPECT_EQ(take_error(), 0u);
    EXPECT_EQ(gfx_read_pixel(image, 4, 0), c.result_of_6) << c.action << (c.keyed ? " keyed" : "");
    EXPECT_EQ(gfx_read_pixel(image, 5, 0), c.result_of_0) << c.action << (c.keyed ? " keyed" : "");
  }
}

TEST(GraphicsPut, PartlyOffTheImage) {
  struct Case {
    float x, y;
    bool clip;
    uint32_t error;
    int32_t drawn;
  };
  const Case cases[] = {{-2, -1, true, 0, 2 * 2}, {6, 7, true, 0, 2 * 1}, {-4, 0, true, 0, 0}, {-2, -1, false, 5, 0},
                        {6, 7, false, 5, 0},      {4, 5, false, 0, 12}};
  for (const Case &c : cases) {
    ImageSurface *image = image_of_mode(13, 8, 8);
    std::vector<uint8_t> array(size_t(gfx_get_size(8, 4, 3)));
    gfx_fill_rect(image, 0, 0, 3, 2, 9);
    gfx_get(0, 0, 3, 2, array.data(), int64_t(array.size()), 0, 0);
    gfx_fill_rect(image, 0, 0, 7, 7, 0);
    gfx_put(c.x, c.y, array.data(), int64_t(array.size()), PUT_PSET, 0, c.clip ? 2 : 0);
    EXPECT_EQ(take_error(), c.error) << c.x << "," << c.y;
    EXPECT_EQ(count_pixels(image, 9), c.drawn) << c.x << "," << c.y;
  }
}

TEST(GraphicsGet, OutsideColourBeyondTheImage) {
  ImageSurface *image = image_of_mode(13, 4, 4);
  uint8_t array[4 + 6 * 6];
  gfx_get(-1, -1, 4, 4, array, sizeof array, 7, 0);
  EXPECT_EQ(take_error(), 5u);
  gfx_fill_rect(image, 0, 0, 3, 3, 2);
  gfx_get(-1, -1, 4, 4, array, sizeof array, 0x107, 4);
  EXPECT_EQ(take_error(), 0u);
  EXPECT_EQ(array[4], 7);          // the corner outside, masked to a byte
  EXPECT_EQ(array[4 + 6 + 1], 2);  // the image's first pixel
}

TEST(GraphicsPut, HostileHeaders) {
  struct Case {
    int32_t mode;
    std::vector<uint8_t> array;
  };
  const Case cases[] = {
      {13, {}},                                  // shorter than a header
      {13, {7, 0, 1, 0, 1, 2, 3, 4, 5, 6, 7}},   // a width field not a multiple of 8
      {1, {3, 0, 1, 0, 0xFF}},                   // an odd width field at 2 bits per pixel
      {12, {0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0}},   // a huge picture in a tiny array
      {12, {16, 0, 1, 0, 0, 0, 0, 0}},           // one row short of its bytes
      {32, {1, 0, 2, 0, 1, 2, 3, 4}},            // two rows, one present
  };
  for (const Case &c : cases) {
    image_of_mode(c.mode, 8, 8);
    gfx_put(0, 0, c.array.data(), int64_t(c.array.size()), PUT_PSET, 0, 2);
    EXPECT_EQ(take_error(), 5u) << c.mode;
  }
  // An array made on SCREEN 13 read with SCREEN 12's layout.
  ImageSurface *image = screen_in_mode(13);
  std::vector<uint8_t> array(size_t(gfx_get_size(8, 10, 10)));
  gfx_get(0, 0, 9, 9, array.data(), int64_t(array.size()), 0, 0);
  scr_screen(12, 0, 0, 0, 0, 1);
  (void)image;
  gfx_put(0, 0, array.data(), int64_t(array.size()), PUT_PSET, 0, 0);
  EXPECT_EQ(take_error(), 5u);
}
