// CHAIN between two translated programs, and CHAIN of a program that exists only as
// BASIC source (the translator builds it): the second program's window is read back.
#include "e2e/harness.h"
#include "e2e/screen_text.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <unistd.h>

// The window of the program that shows text on its END prompt, read as text.
static bool read_prompt_screen(int timeout_ms, ScreenText *screen) {
  return e2e_wait_until(
      [&] {
        E2eWindow window = e2e_find_window("Untitled", 100);
        E2eImage image;
        if (window) e2e_move(window, 0, 0);  // without a manager it opens partly off the screen
        if (!window || !e2e_grab(window, &image) || image.width != 640 || image.height != 480) return false;
        *screen = e2e_read_screen(image);
        return e2e_screen_row(*screen, 30) == "Press any key to continue";
      },
      timeout_ms);
}

static int chain_files_left() {
  int n = 0;
  DIR *dir = opendir(e2e_output_path("").c_str());
  while (dirent *e = dir ? readdir(dir) : nullptr)
    if (std::string(e->d_name).rfind("chain", 0) == 0 && std::string(e->d_name).find(".tmp") != std::string::npos) n++;
  if (dir) closedir(dir);
  return n;
}

static void end_at_prompt() {
  E2eWindow window = e2e_find_window("Untitled", 2000);
  ASSERT_NE(window, 0u);
  e2e_key(window, "x");
  EXPECT_TRUE(e2e_wait_window_gone(window, 20000));
}

TEST(Chain, SecondProgramKeepsScreenPaletteCursorAndGetsTheArguments) {
  ASSERT_TRUE(e2e_have_display());
  E2eProcess first = e2e_spawn(e2e_output_path("chain_first"), {"x", "y"});
  ASSERT_GT(first.pid, 0);
  ASSERT_TRUE(e2e_wait_exit(&first, 60000));  // ends at the CHAIN, without a prompt
  EXPECT_EQ(first.exit_code, 0);
  ScreenText screen;
  ASSERT_TRUE(read_prompt_screen(60000, &screen)) << e2e_screen_dump(screen);
  EXPECT_EQ(e2e_screen_row(screen, 1), "CHAINED SCREEN");
  EXPECT_EQ(e2e_screen_row(screen, 5), "  row five");
  EXPECT_EQ(e2e_screen_row(screen, 6), "COMMAND$=[x y]");  // tag and file name gone
  uint32_t ink = screen.colour[0][0];  // palette entry 1 was made bright red
  EXPECT_GE(ink >> 16 & 0xFF, 0xF0u) << std::hex << ink;
  EXPECT_EQ(ink & 0xFFFF, 0u) << std::hex << ink;
  EXPECT_EQ(chain_files_left(), 0);
  end_at_prompt();
}

TEST(Chain, ProgramThatExistsOnlyAsSourceIsBuiltAndStarted) {
  ASSERT_TRUE(e2e_have_display());
  unlink(e2e_output_path("chain_target").c_str());  // built by this test, not before
  std::string source = std::string(CHAIN_SOURCE_DIR) + "/chain_target";
  E2eProcess first = e2e_spawn(e2e_output_path("chain_from_source"), {source});
  ASSERT_GT(first.pid, 0);
  ASSERT_TRUE(e2e_wait_exit(&first, 280000));  // translating and compiling take a while
  EXPECT_EQ(first.exit_code, 0);
  ScreenText screen;
  ASSERT_TRUE(read_prompt_screen(60000, &screen)) << e2e_screen_dump(screen);
  EXPECT_EQ(e2e_screen_row(screen, 1), "BEFORE THE CHAIN");  // the screen came along
  EXPECT_EQ(e2e_screen_row(screen, 3), "BUILT FROM SOURCE");
  EXPECT_EQ(chain_files_left(), 0);
  end_at_prompt();
  unlink(e2e_output_path("chain_target").c_str());
}
