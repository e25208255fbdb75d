// Frames built on recycled buffers, a few rows at a time, against frames painted from
// nothing: long runs of screen changes while the presenter passes frames at its own pace.
#include "core/core.h"
#include "display/display.h"
#include "errors/errors.h"
#include "fixture.h"
#include "print_test_support.h"
#include "screen/screen.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

namespace {

const Frame &newest() { return frame_ring[frame_last.load()]; }
ImageSurface *shown() { return display_image.load(); }
uint32_t opaque(uint32_t colour) { return colour | 0xFF000000u; }

// A text page (8 x 16 font) painted from nothing: glyphs in their colours, blinking
// characters gone in the blink phase, the cursor over its cell.
std::vector<uint32_t> painted_text(const ImageSurface *page, int blink) {
  int32_t width = page->width * 8;
  std::vector<uint32_t> out(size_t(width) * page->height * 16);
  for (int y = 0; y < page->height; y++)
    for (int x = 0; x < page->width; x++) {
      const uint8_t *cell = page->pixels + (y * page->width + x) * 2;
      uint8_t ch = cell[0], attr = cell[1];
      uint32_t fg = opaque(page->palette[attr & 15]), bg = opaque(page->palette[(attr >> 4) & 7]);
      uint32_t ink = (attr & 0x80) && blink ? bg : fg;
      const uint8_t *glyph = font_glyph(16, ch);
      for (int r = 0; r < 16; r++)
        for (int j = 0; j < 8; j++) out[size_t((y * 16 + r) * width + x * 8 + j)] = glyph[r * 8 + j] ? ink : bg;
    }
  int cx = page->cursor_col - 1, cy = page->cursor_row - 1, first, last;
  if (page->wrap_pending == 2 && cy < page->height - 1) cx = 0, cy++;
  if (!page->cursor_visible || !blink || !disp_cursor_rows(page->cursor_start, page->cursor_stop, 16, &first, &last))
    return out;
  uint32_t ink = opaque(page->palette[page->pixels[(cy * page->width + cx) * 2 + 1] & 15]);
  for (int r = first; r <= last; r++)
    for (int j = 0; j < 8; j++) out[size_t((cy * 16 + r) * width + cx * 8 + j)] = ink;
  return out;
}

// A 16-colour graphics page painted from nothing.
std::vector<uint32_t> painted_pixels(const ImageSurface *page) {
  std::vector<uint32_t> out(size_t(page->width) * page->height);
  for (size_t i = 0; i < out.size(); i++) out[i] = opaque(page->palette[page->pixels[i] & 15]);
  return out;
}

std::vector<uint32_t> pixels_of(const Frame &f) {
  return std::vector<uint32_t>(f.frame_pixels, f.frame_pixels + size_t(f.frame_width) * f.frame_height);
}

class FrameReuse : public ::testing::Test {
 protected:
  std::mt19937 random{20261213};
  std::vector<uint32_t> last_pixels;  // the newest frame as first seen
  uint64_t last_serial = 0;
  int frames_seen = 0;

  void SetUp() override {
    rt_test_init();
    frame_counter.store(0);
    forced_redraw = 0;
  }
  int pick(int n) { return int(random() % uint32_t(n)); }

  // The presenter passes frames now and then: sometimes after every frame (buffers
  // come back four frames later), sometimes not for a while (new buffers, then many
  // freed at once). A full ring would stop the builder, so it never gets that far.
  void maybe_present() {
    int32_t first = frame_first.load(), last = frame_last.load();
    int32_t held = first == 0 ? 0 : (last - first + FRAME_RING_SIZE) % FRAME_RING_SIZE + 1;
    if (pick(3) != 0 && held < FRAME_RING_SIZE - 8) return;
    window_width = newest().frame_width;
    window_height = newest().frame_height;
    disp_present_begin();
    disp_present_end();
  }

  // One builder pass, then the newest frame must be the page painted from nothing,
  // and a frame that names its changed rows must equal the frame before elsewhere.
  void build_and_check(const std::vector<uint32_t> &want, int step) {
    disp_build_frame();
    ASSERT_FALSE(err_pending());
    const Frame &f = newest();
    ASSERT_EQ(pixels_of(f), want) << "step " << step;
    if (f.serial != last_serial) {
      frames_seen++;
      if (f.base_serial != 0 && f.base_serial == last_serial) {
        size_t width = size_t(f.frame_width);
        for (int32_t y = 0; y < f.frame_height; y++) {
          if (y >= f.rows_top && y <= f.rows_bottom) continue;
          ASSERT_EQ(memcmp(f.frame_pixels + y * width, last_pixels.data() + y * width, width * 4), 0)
              << "row " << y << " changed outside the rows named, step " << step;
        }
      }
      last_pixels = pixels_of(f);
      last_serial = f.serial;
    }
    maybe_present();
  }

  std::string random_text() {
    std::string s(size_t(pick(100)), ' ');
    for (char &c : s) c = char('A' + pick(58));
    return s;
  }
};

TEST_F(FrameReuse, TextFramesEqualFramesPaintedFromNothing) {
  scr_screen(0, 0, 0, 0, 0, 1);
  for (int step = 0; step < 1500; step++) {
    switch (pick(9)) {
      case 0:
      case 1:  // lines that scroll the page once the cursor reaches the bottom
        print_item(random_text(), pick(2) == 0);
        break;
      case 2:  // the blink phase flips
        frame_counter.fetch_add(8);
        break;
      case 3:  // a blinking character
        dest_image->pixels[pick(80 * 25) * 2 + 1] = uint8_t(0x80 | pick(128));
        break;
      case 4:
        dest_image->palette[pick(16)] = uint32_t(random()) & 0xFFFFFF;
        break;
      case 5:  // page flips: write on one page, show another
        scr_screen(0, 0, pick(3), pick(3), 0, 4 | 8);
        break;
      case 6:
        scr_locate(1 + pick(25), 1 + pick(80), pick(2), pick(16), pick(16), 1 | 2 | 4 | 8 | 16);
        break;
      case 7:
        scr_pcopy(pick(3), pick(3));
        break;
      default:  // nothing changed
        break;
    }
    ASSERT_FALSE(err_pending()) << "step " << step;
    int blink = (frame_counter.load() & 8) ? 1 : 0;
    ASSERT_NO_FATAL_FAILURE(build_and_check(painted_text(shown(), blink), step));
  }
  EXPECT_GT(frames_seen, 600);
}

TEST_F(FrameReuse, GraphicsFramesEqualFramesPaintedFromNothing) {
  const int modes[] = {12, 9, 12, 7};
  int mode_index = 0;
  scr_screen(12, 0, 0, 0, 0, 1);
  for (int step = 0; step < 1500; step++) {
    int32_t width = dest_image->width, height = dest_image->height;
    switch (pick(10)) {
      case 0:
      case 1:
      case 2: {  // a span of pixels, as a clock or a line would draw
        int y = pick(height), x = pick(width), n = 1 + pick(width - x);
        memset(dest_image->pixels + y * width + x, pick(16), size_t(n));
        break;
      }
      case 3:  // text that scrolls the page
        print_item(random_text(), true);
        break;
      case 4:
        dest_image->palette[pick(16)] = uint32_t(random()) & 0xFFFFFF;
        break;
      case 5:
        scr_screen(0, 0, pick(2), pick(2), 0, 4 | 8);
        break;
      case 6:
        scr_pcopy(pick(2), pick(2));
        break;
      case 7:  // now and then another mode: another frame size, then back
        if (pick(20) == 0) scr_screen(modes[++mode_index % 4], 0, 0, 0, 0, 1);
        break;
      default:
        break;
    }
    ASSERT_FALSE(err_pending()) << "step " << step;
    ASSERT_NO_FATAL_FAILURE(build_and_check(painted_pixels(shown()), step));
  }
  EXPECT_GT(frames_seen, 500);
}

// The prompt's clock: once the ring is recycling, a frame takes from the newest one
// only the rows changed since its buffer was last written, not the whole picture.
TEST_F(FrameReuse, RecycledBufferTakesOnlyTheRowsChangedSinceItWasWritten) {
  scr_screen(12, 0, 0, 0, 0, 1);
  window_width = 640;
  window_height = 480;
  for (int i = 0; i < 8; i++) {
    dest_image->pixels[640 * 20 + i] = uint8_t(1 + i);
    disp_build_frame();
    disp_present_begin();
  }
  // The oldest frame the presenter has passed lends its buffer to the next one.
  uint32_t *next_buffer = frame_ring[frame_first.load()].frame_pixels;
  ASSERT_NE(next_buffer, nullptr);
  next_buffer[640 * 300] = 0x12345678;  // a row no frame changed since
  next_buffer[640 * 20 + 5] = 0x12345678;
  dest_image->pixels[640 * 21] = 9;
  disp_build_frame();
  ASSERT_EQ(newest().frame_pixels, next_buffer);
  EXPECT_EQ(next_buffer[640 * 300], 0x12345678u) << "the whole frame was copied";
  EXPECT_EQ(next_buffer[640 * 20 + 5], opaque(shown()->palette[6])) << "a row changed since was not";
  EXPECT_EQ(next_buffer[640 * 21], opaque(shown()->palette[9]));
}

}  // namespace
