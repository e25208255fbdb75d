// The stretched copy of a rectangle onto a 32-bit image: nearest pixel, palette
// sources through their palette, mirrored rectangles, and a large copy made a band at
// a time giving the same pixels as in one go.
#include "fixture.h"
#include "graphics/graphics.h"

#include <gtest/gtest.h>

#include <vector>

// Wraps a caller's vector as a 4-byte-per-pixel image without copying it. The vector must outlive
// the image and hold width * height entries, and width and height are cut to 16 bits.
static ImageSurface image_of(std::vector<uint32_t> &pixels, int32_t width, int32_t height) {
  ImageSurface image{};
  image.is_valid = 1;
  image.width = uint16_t(width);
  image.height = uint16_t(height);
  image.bytes_per_pixel = 4;
  image.blend_off = 1;
  image.pixels = reinterpret_cast<uint8_t *>(pixels.data());
  return image;
}

TEST(CopyScaled, PaletteSourceDoubledAndMirrored) {
  rt_test_init();
  int32_t handle = scr_new_image(2, 2, 13, true);
  // A negative handle comes back here, and scr_image_at is given its negation.
  ImageSurface *from = scr_image_at(-handle);
  const uint8_t indexes[4] = {1, 2, 3, 4};  // (0,0) (1,0) (0,1) (1,1)
  for (int i = 0; i < 4; i++) from->pixels[i] = indexes[i];
  // A palette source should come out as its palette entry with the top byte forced to 0xFF.
  auto colour = [&](int i) { return from->palette[indexes[i]] | 0xFF000000u; };
  struct Case {
    int32_t dx1, dy1, dx2, dy2;
    int source_at_top_left;  // which source pixel lands on (0, 0)
  } cases[] = {{0, 0, 3, 3, 0}, {3, 0, 0, 3, 1}, {0, 3, 3, 0, 2}, {3, 3, 0, 0, 3}};
  for (const Case &c : cases) {
    std::vector<uint32_t> out(16, 0);
    ImageSurface to = image_of(out, 4, 4);
    gfx_copy_scaled(from, 0, 0, 1, 1, &to, c.dx1, c.dy1, c.dx2, c.dy2);
    int s = c.source_at_top_left;
    for (int y = 0; y < 4; y++)
      for (int x = 0; x < 4; x++) {
        // Each source pixel covers a 2x2 block of the 4x4 target, and mirroring swaps which source
        // column or row comes first. Example: the case {3,0,0,3,1} has s = 1, so x = 0 gives sx =
        // 1 and x = 2 gives sx = 0.
        int sx = (s & 1) ^ (x >= 2), sy = (s >> 1) ^ (y >= 2);
        ASSERT_EQ(out[size_t(y * 4 + x)], colour(sy * 2 + sx)) << s << " at " << x << "," << y;
      }
  }
}

TEST(CopyScaled, BandsGiveTheSamePixelsAsOneCopy) {
  rt_test_init();
  std::vector<uint32_t> source(7 * 5);
  for (size_t i = 0; i < source.size(); i++) source[i] = 0xFF000000u | uint32_t(i * 2654435761u >> 8);
  ImageSurface from = image_of(source, 7, 5);
  std::vector<uint32_t> whole(23 * 17, 0);
  ImageSurface to = image_of(whole, 23, 17);
  gfx_copy_scaled(&from, 0, 0, 6, 4, &to, 0, 0, 22, 16);
  // Bands start at rows 0, 4, 8, 12 and 16, and the last band holds only 17 - 16 = 1 row.
  for (int32_t first = 0; first < 17; first += 4) {
    int32_t rows = first + 4 <= 17 ? 4 : 17 - first;
    std::vector<uint32_t> band(size_t(23 * rows), 0);
    ImageSurface slice = image_of(band, 23, rows);
    // The target rectangle is moved up by first, so band row 0 is row first of the whole copy. The
    // rectangle runs past the band's edges, so the copy must clip while keeping one source
    // mapping.
    gfx_copy_scaled(&from, 0, 0, 6, 4, &slice, 0, -first, 22, 16 - first);
    for (int32_t i = 0; i < 23 * rows; i++) ASSERT_EQ(band[size_t(i)], whole[size_t(first * 23 + i)]) << first;
  }
  // The target's corners take the source's corner pixels.
  EXPECT_EQ(whole[0], source[0]);
  EXPECT_EQ(whole[23 * 17 - 1], source[7 * 5 - 1]);
}
