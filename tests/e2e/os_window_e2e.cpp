// The hide and show statements as the X server sees them, and END without its prompt
// while the window is hidden.
#include "e2e/harness.h"
#include "e2e/screen_text.h"

#include <gtest/gtest.h>

#include <fstream>
#include <unistd.h>

TEST(WindowHide, HidesShowsAndEndsWithoutPromptWhileHidden) {
  ASSERT_TRUE(e2e_have_display());
  // The test writes this file once the window is hidden; it is deleted first so one left behind
  // cannot already be there.
  std::string go = e2e_output_path("window_hide.go");
  unlink(go.c_str());
  E2eProcess program = e2e_spawn(e2e_output_path("window_hide"));
  ASSERT_GT(program.pid, 0);
  E2eWindow window = e2e_find_window("Untitled", 20000);
  ASSERT_NE(window, 0u);
  // At the origin the grabs cover the whole 640-pixel-wide client area.
  e2e_move(window, 0, 0);
  ASSERT_TRUE(e2e_wait_until(
      [&] {
        E2eImage image;
        // Reading SHOWN on row 1 shows the program is up before the first x.
        return e2e_grab(window, &image) && image.width == 640 && e2e_screen_row(e2e_read_screen(image), 1) == "SHOWN";
      },
      20000));
  ASSERT_TRUE(e2e_key(window, "x"));
  // With a zero timeout e2e_find_window looks once, so this polls until no Untitled window is
  // found.
  EXPECT_TRUE(e2e_wait_until([] { return e2e_find_window("Untitled", 0) == 0; }, 20000)) << "still mapped";
  std::ofstream(go) << "go\n";
  window = e2e_find_window("Untitled", 20000);
  ASSERT_NE(window, 0u) << "not shown again";
  ASSERT_TRUE(e2e_key(window, "x"));
  // Exiting within the wait shows END did not stop at its prompt for a key.
  EXPECT_TRUE(e2e_wait_exit(&program, 20000)) << "END waited although the window was hidden";
  EXPECT_EQ(program.exit_code, 0);
  // Removed again so the next run starts without it.
  unlink(go.c_str());
}
