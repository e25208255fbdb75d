// Files of a running program: every line written before the window's close button is
// on disk afterwards, and a second program cannot open a file held with LOCK READ WRITE.
#include "e2e/harness.h"
#include "e2e/screen_text.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

TEST(Files, CloseButtonKeepsEveryLineAndALockedFileRefusesASecondProgram) {
  ASSERT_TRUE(e2e_have_display()) << "run under tools/with-xvfb.sh";
  char folder[] = "/tmp/files_e2e_XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  ASSERT_EQ(chdir(folder), 0);
  const std::string program = std::string(PROGRAM_DIR) + "/basic_build_files_safety";
  E2eProcess first = e2e_spawn(program, {}, "files_safety_first");
  ASSERT_GT(first.pid, 0);
  E2eWindow window = e2e_find_window("Untitled", 30000);
  ASSERT_NE(window, 0u) << "no window; stderr: " << e2e_read_file(first.stderr_path);
  E2eImage image;
  ScreenText screen;
  ASSERT_TRUE(e2e_wait_until([&] {
    if (!e2e_grab(window, &image) || image.width < 640) return false;
    screen = e2e_read_screen(image);
    return e2e_screen_find(screen, "written") != 0;
  }, 30000)) << e2e_screen_dump(screen);

  E2eProcess second = e2e_spawn(program, {}, "files_safety_second");
  ASSERT_TRUE(e2e_wait_exit(&second, 30000));
  EXPECT_EQ(e2e_read_file(std::string(folder) + "/refused.txt"), " 70 \r\n");

  ASSERT_TRUE(e2e_close_window(window));
  ASSERT_TRUE(e2e_wait_exit(&first, 20000));
  std::string text = e2e_read_file(std::string(folder) + "/safety.txt");
  size_t lines = 0;
  for (size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at + 2)) lines++;
  EXPECT_EQ(lines, 10000u);
  EXPECT_NE(text.find("line 10000 \r\n"), std::string::npos);
  ASSERT_EQ(chdir("/"), 0);
  ASSERT_EQ(system((std::string("rm -rf ") + folder).c_str()), 0);
}
