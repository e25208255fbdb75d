// Character input through the window: INPUT$(3) collects three key presses, an
// extended key contributing its 0 byte, and echoes none of them.
#include "e2e/harness.h"
#include "e2e/screen_text.h"

#include <gtest/gtest.h>

TEST(InputChars, ThreeKeysWithF1AmongThem) {
  ASSERT_TRUE(e2e_have_display()) << "run under tools/with-xvfb.sh";
  E2eProcess process = e2e_spawn(std::string(PROGRAM_DIR) + "/basic_build_input_keys");
  ASSERT_GT(process.pid, 0);
  E2eWindow window = e2e_find_window("Untitled", 30000);
  ASSERT_NE(window, 0u) << "no window; stderr: " << e2e_read_file(process.stderr_path);
  e2e_move(window, 20, 20);
  ScreenText screen;
  // shows keeps the last screen it read in screen, so each failure message dumps what was actually
  // on the window.
  auto shows = [&](const std::string &text) { return e2e_wait_for_screen(window, {text}, &screen); };
  ASSERT_TRUE(shows("ready")) << e2e_screen_dump(screen);
  ASSERT_TRUE(e2e_key(window, "a"));
  ASSERT_TRUE(e2e_key(window, "F1"));
  ASSERT_TRUE(e2e_key(window, "b"));
  // 97 and 98 are the codes of a and b; F1 supplies only its 0 byte, so the three presses fill
  // exactly the three characters asked for.
  EXPECT_TRUE(shows("got 3  97  0  98")) << e2e_screen_dump(screen);
  // e2e_screen_find gives 0 when no row holds the text, so the typed letters must not appear
  // together anywhere.
  EXPECT_EQ(e2e_screen_find(screen, "ab"), 0) << "INPUT$ echoed: " << e2e_screen_dump(screen);
  // A space is sent and exit awaited for 500 ms, round after round for up to 20 s, so a key lost
  // before the program waits still ends it.
  ASSERT_TRUE(e2e_wait_until([&] {
    e2e_key(window, "space");
    return e2e_wait_exit(&process, 500);
  }, 20000));
  EXPECT_EQ(process.exit_code, 0);
}
