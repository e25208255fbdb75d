// The graphics test card (examples/testcard.bas): each of its two frames, SCREEN 12
// and SCREEN 13, must equal its golden picture in tests/golden pixel for pixel.
// GOLDEN_REGENERATE=1 writes the pictures instead (tools/regenerate-golden.sh).
#include "e2e/harness.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

// Golden pictures are read from this directory, and written to it when regenerating; the path is
// fixed at build time by the GOLDEN_DIR macro.
static const char *const golden_dir = GOLDEN_DIR;

// A binary PPM (P6, maxval 255) as written by ImageMagick.
static bool read_ppm(const std::string &path, E2eImage *image) {
  FILE *f = fopen(path.c_str(), "rb");
  if (!f) return false;
  int maxval = 0;
  // The fscanf reads the magic, width, height and maxval, and only maxval 255 is accepted. The
  // fgetc consumes the single whitespace byte after maxval, so the first fread starts at the first
  // red byte.
  bool ok = fscanf(f, "P6 %d %d %d", &image->width, &image->height, &maxval) == 3 && maxval == 255 && fgetc(f) != EOF;
  if (ok) {
    // The count is multiplied in size_t, so a large header does not overflow int. There is one
    // zero-filled uint32_t per pixel.
    image->pixels.assign(size_t(image->width) * size_t(image->height), 0);
    for (uint32_t &p : image->pixels) {
      unsigned char rgb[3];
      if (fread(rgb, 1, 3, f) != 3) ok = false;
      // Each pixel is packed as 0xRRGGBB: the bytes 0x12, 0x34, 0x56 give 0x123456. A short read
      // marks the whole image as failed.
      p = uint32_t(rgb[0]) << 16 | uint32_t(rgb[1]) << 8 | rgb[2];
    }
  }
  fclose(f);
  return ok;
}

static bool read_golden(const std::string &name, E2eImage *image) {
  std::string ppm = e2e_output_path(name + ".golden.ppm");
  // The PNG is converted into a PPM in the test output directory and then parsed. A failing
  // command or an unreadable PPM both return false.
  std::string command = "convert '" + std::string(golden_dir) + "/" + name + ".png' 'ppm:" + ppm + "'";
  return system(command.c_str()) == 0 && read_ppm(ppm, image);
}

static bool same(const E2eImage &a, const E2eImage &b) {
  // Sizes are compared first. Vector equality then compares every pixel.
  return a.width == b.width && a.height == b.height && a.pixels == b.pixels;
}

// Waits for the frame: equal to the golden one, or (regenerating) unchanged for a second.
static void expect_frame(E2eWindow window, const std::string &name) {
  E2eImage shown, previous, golden;
  // When regenerating, a frame counts as final after ten grabs in a row, 100 ms apart, each equal
  // to the one before (about one steady second). Widths under 320 are treated as not yet drawn.
  if (getenv("GOLDEN_REGENERATE")) {
    int steady = 0;
    ASSERT_TRUE(e2e_wait_until([&] {
      if (!e2e_grab(window, &shown) || shown.width < 320) return false;
      steady = same(shown, previous) ? steady + 1 : 0;
      previous = shown;
      e2e_sleep_ms(100);
      return steady >= 10;
    }, 30000));
    // e2e_save_image returns the path it wrote. A ".png" in that path shows the conversion ran,
    // and any ".ppm" left under the same name is removed.
    std::string written = e2e_save_image(shown, std::string(golden_dir) + "/" + name);
    std::remove((std::string(golden_dir) + "/" + name + ".ppm").c_str());
    EXPECT_NE(written.find(".png"), std::string::npos) << "ImageMagick's convert is needed";
    return;
  }
  ASSERT_TRUE(read_golden(name, &golden)) << name << ".png cannot be read (convert missing?)";
  // Grabs are retried for up to 20 s until the window equals the golden picture.
  bool equal = e2e_wait_until([&] { return e2e_grab(window, &shown) && same(shown, golden); }, 20000);
  if (!equal) {
    std::string saved = e2e_save_image(shown, e2e_output_path(name + ".shown"));
    int differing = 0;
    // Pixels are only counted when the sizes agree; otherwise the report says 0 differ.
    if (shown.width == golden.width && shown.height == golden.height)
      for (size_t i = 0; i < shown.pixels.size(); i++) differing += shown.pixels[i] != golden.pixels[i];
    ADD_FAILURE() << name << ": the window differs from the golden picture (" << shown.width << " x " << shown.height
                  << ", " << differing << " pixels differ); shown in " << saved;
  }
}

TEST(TestCard, BothFramesMatchTheirGoldenPictures) {
  ASSERT_TRUE(e2e_have_display()) << "run under tools/with-xvfb.sh";
  E2eProcess process = e2e_spawn(std::string(GAME_DIR) + "/examples/example_testcard");
  ASSERT_GT(process.pid, 0);
  E2eWindow window = e2e_find_window("Untitled", 30000);
  ASSERT_NE(window, 0u) << "no window; stderr: " << e2e_read_file(process.stderr_path);
  e2e_move(window, 20, 20);
  expect_frame(window, "testcard_screen12");
  e2e_key(window, "space");
  expect_frame(window, "testcard_screen13");
  // Each round presses space and then allows half a second for the process to exit. The test
  // therefore does not depend on how many keys the card needs before it ends.
  ASSERT_TRUE(e2e_wait_until([&] {
    e2e_key(window, "space");
    return e2e_wait_exit(&process, 500);
  }, 20000)) << "the card did not end on its keys";
  EXPECT_EQ(process.exit_code, 0);
}
