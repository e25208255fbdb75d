// Translated programs driven through their window: a key trap (ON KEY GOSUB) runs its
// subroutine when the key is pressed.
#include "e2e/harness.h"
#include "e2e/screen_text.h"

#include <gtest/gtest.h>

TEST(TranslatedProgram, OnKeyGosubRunsWhenF1IsPressed) {
  ASSERT_TRUE(e2e_have_display()) << "run under tools/with-xvfb.sh";
  E2eProcess process = e2e_spawn(std::string(PROGRAM_DIR) + "/basic_build_keytrap");
  ASSERT_GT(process.pid, 0);
  E2eWindow window = e2e_find_window("Untitled", 30000);
  ASSERT_NE(window, 0u) << "no window; stderr: " << e2e_read_file(process.stderr_path);
  e2e_move(window, 20, 20);
  ScreenText screen;
  auto shows = [&](const std::string &text) { return e2e_wait_for_screen(window, {text}, &screen); };
  ASSERT_TRUE(shows("ready")) << e2e_screen_dump(screen);
  ASSERT_TRUE(e2e_key(window, "F1"));
  EXPECT_TRUE(shows("trapped 1")) << e2e_screen_dump(screen);
  ASSERT_TRUE(e2e_wait_until([&] {
    e2e_key(window, "space");
    return e2e_wait_exit(&process, 500);
  }, 20000));
  EXPECT_EQ(process.exit_code, 0);
}
