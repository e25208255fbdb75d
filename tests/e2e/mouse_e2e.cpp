// The mouse in a translated program's window: positions on the text screen, buttons,
// wheel steps, raw relative motion and the pointer moved by the program.
#include "e2e/harness.h"
#include "e2e/screen_text.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace {

struct Probe {
  float x = 0, y = 0;
  int left = 0, right = 0, middle = 0, wheel = 0, move_x = 0, move_y = 0;
};

bool parse(const std::string &row, Probe *p) {
  return sscanf(row.c_str(), "X= %f Y= %f B= %d %d %d W= %d M= %d %d", &p->x, &p->y, &p->left, &p->right, &p->middle,
                &p->wheel, &p->move_x, &p->move_y) == 8;
}

class MouseProbe : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(e2e_have_display()) << "run under tools/with-xvfb.sh";
    process = e2e_spawn(std::string(PROGRAM_DIR) + "/basic_build_mouse_probe");
    ASSERT_GT(process.pid, 0);
    window = e2e_find_window("Untitled", 30000);
    ASSERT_NE(window, 0u) << "no window; stderr: " << e2e_read_file(process.stderr_path);
    e2e_move(window, 20, 20);
    ASSERT_TRUE(wait_for([](const Probe &) { return true; })) << e2e_screen_dump(screen);
  }
  void TearDown() override {
    if (process.pid > 0 && !process.exited) e2e_kill(&process);
  }
  // Waits until the probe's row satisfies the condition.
  template <typename Condition>
  bool wait_for(Condition condition) {
    return e2e_wait_until([&] {
      E2eImage image;
      if (!e2e_grab(window, &image) || image.width < 640) return false;
      screen = e2e_read_screen(image);
      return parse(e2e_screen_row(screen, 2), &probe) && condition(probe);
    }, 20000);
  }
  bool xdotool(const std::string &arguments) {
    return system(("xdotool " + arguments + " 2>/dev/null").c_str()) == 0;
  }
  std::string at(int x, int y) {
    return "mousemove --sync --window " + std::to_string(window) + " " + std::to_string(x) + " " + std::to_string(y);
  }
  E2eProcess process;
  E2eWindow window = 0;
  ScreenText screen;
  Probe probe;
};

}  // namespace

TEST_F(MouseProbe, TextPositionsButtonsAndWheel) {
  struct Case {
    int x, y;
    float column, row;  // 80 x 25 cells of 8 x 16
  } cases[] = {{12, 8, 2.0f, 1.0f}, {16, 40, 2.501f, 3.0f}, {0, 0, 0.501f, 0.501f}, {639, 399, 80.375f, 25.438f}};
  for (const Case &c : cases) {
    ASSERT_TRUE(xdotool(at(c.x, c.y)));
    EXPECT_TRUE(wait_for([&](const Probe &p) { return p.x == c.column && std::abs(p.y - c.row) < 0.001f; }))
        << c.x << "," << c.y << "\n" << e2e_screen_dump(screen);
  }
  ASSERT_TRUE(xdotool(at(100, 100) + " mousedown 3"));
  EXPECT_TRUE(wait_for([](const Probe &p) { return p.left == 0 && p.right == -1 && p.middle == 0; })) << e2e_screen_dump(screen);
  ASSERT_TRUE(xdotool("mousedown 2 mouseup 3"));
  EXPECT_TRUE(wait_for([](const Probe &p) { return p.right == 0 && p.middle == -1; })) << e2e_screen_dump(screen);
  ASSERT_TRUE(xdotool("mouseup 2 click 5 click 5 click 5 click 4"));  // three toward the user, one away
  EXPECT_TRUE(wait_for([](const Probe &p) { return p.middle == 0 && p.wheel == 2; })) << e2e_screen_dump(screen);
}

TEST_F(MouseProbe, RawMotionAndMoveTo) {
  ASSERT_TRUE(xdotool(at(200, 200)));
  ASSERT_TRUE(wait_for([](const Probe &p) { return p.x == 25.5f; })) << e2e_screen_dump(screen);
  // Raw motion counts only for the window with the focus; an earlier test may have left
  // it on a window that is gone.
  ASSERT_TRUE(xdotool("windowfocus --sync " + std::to_string(window)));
  Probe before = probe;
  ASSERT_TRUE(xdotool("mousemove_relative --sync 30 20"));
  EXPECT_TRUE(wait_for([&](const Probe &p) { return p.move_x == before.move_x + 30 && p.move_y == before.move_y + 20; }))
      << e2e_screen_dump(screen);
  ASSERT_TRUE(e2e_key(window, "m"));  // the pointer goes to column 40, row 12
  EXPECT_TRUE(wait_for([](const Probe &p) { return p.x == 40.0f && p.y == 12.0f; })) << e2e_screen_dump(screen);
  ASSERT_TRUE(e2e_key(window, "q"));
  EXPECT_TRUE(e2e_wait_exit(&process, 20000));
  EXPECT_EQ(process.exit_code, 0);
}
