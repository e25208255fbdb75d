// Files of a running program: every line written before the window's close button is
// on disk afterwards, and a second program cannot open a file held with LOCK READ WRITE.
#include "e2e/harness.h"
#include "e2e/screen_text.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

TEST(Files, CloseButtonKeepsEveryLineAndALockedFileRefusesASecondProgram) {
  ASSERT_TRUE(e2e_have_display()) << "run under tools/with-xvfb.sh";
  char folder[] = "/tmp/files_e2e_XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  // A program starts in its own folder unless RT_START_FOLDER names another.
  const std::vector<std::string> env = {std::string("RT_START_FOLDER=") + folder};
  const std::string program = std::string(PROGRAM_DIR) + "/basic_build_files_safety";
  E2eProcess first = e2e_spawn_with_env(program, {}, "files_safety_first", env);
  ASSERT_GT(first.pid, 0);
  E2eWindow window = e2e_find_window("Untitled", 30000);
  ASSERT_NE(window, 0u) << "no window; stderr: " << e2e_read_file(first.stderr_path);
  e2e_move(window, 20, 20);
  ScreenText screen;
  ASSERT_TRUE(e2e_wait_for_screen(window, {"written"}, &screen, 30000)) << e2e_screen_dump(screen);

  E2eProcess second = e2e_spawn_with_env(program, {}, "files_safety_second", env);
  ASSERT_TRUE(e2e_wait_exit(&second, 30000));
  EXPECT_EQ(e2e_read_file(std::string(folder) + "/refused.txt"), " 70 \r\n");

  ASSERT_TRUE(e2e_close_window(window));
  ASSERT_TRUE(e2e_wait_exit(&first, 20000));
  std::string text = e2e_read_file(std::string(folder) + "/safety.txt");
  size_t lines = 0;
  for (size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at + 2)) lines++;
  EXPECT_EQ(lines, 10000u);
  EXPECT_NE(text.find("line 10000 \r\n"), std::string::npos);
  ASSERT_EQ(system((std::string("rm -rf ") + folder).c_str()), 0);
}
