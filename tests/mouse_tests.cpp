// Mouse input: the queue fed by the window's callbacks and the functions that read it,
// with the column rule of text screens and the wrap of a full queue.
#include "errors/errors.h"
#include "fixture.h"
#include "mouse/mouse.h"
#include "screen/screen.h"

#include <GL/freeglut.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

class Mouse : public ::testing::Test {
 protected:
  void SetUp() override {
    rt_test_init();
    pending_error.store(0);
  }
  // The mapping the presenter publishes for a frame of this size.
  static void frame(int32_t width, int32_t height) {
    mouse_clip_x.store(width - 1);
    mouse_clip_y.store(height - 1);
  }
};

}  // namespace

TEST_F(Mouse, NoActivityReadsEntryZero) {
  frame(640, 400);
  EXPECT_EQ(mouse_input(), 0);
  EXPECT_FLOAT_EQ(mouse_pos_x(), 0.501f);  // column 1 on the start-up text screen
  EXPECT_FLOAT_EQ(mouse_pos_y(), 0.501f);
  EXPECT_EQ(mouse_button(1), 0);
  EXPECT_EQ(mouse_wheel(), 0);
  EXPECT_EQ(mouse_move_x(), 0.0f);
  scr_screen(12, 0, 0, 0, 0, 1);
  frame(640, 480);
  EXPECT_EQ(mouse_pos_x(), 0.0f);
  EXPECT_EQ(mouse_pos_y(), 0.0f);
}

TEST_F(Mouse, ClicksWheelAndButtonsGiveTheirEntries) {
  struct Step {
    int button, state;  // button 10 + direction: a wheel step
    int32_t entries;    // entries it adds
    int32_t left, right, middle, wheel;  // what the first of them reads
  } steps[] = {
      {GLUT_LEFT_BUTTON, GLUT_DOWN, 1, -1, 0, 0, 0},
      {GLUT_LEFT_BUTTON, GLUT_UP, 1, 0, 0, 0, 0},
      {GLUT_RIGHT_BUTTON, GLUT_DOWN, 1, 0, -1, 0, 0},
      {GLUT_MIDDLE_BUTTON, GLUT_DOWN, 1, 0, -1, -1, 0},
      {GLUT_RIGHT_BUTTON, GLUT_UP, 1, 0, 0, -1, 0},
      {3, GLUT_DOWN, 1, -1, 0, -1, 0},  // any other button counts as the left one
      {11, 0, 2, -1, 0, -1, -1},        // away from the user
      {9, 0, 2, -1, 0, -1, 1},          // toward the user
      {10, 0, 0, 0, 0, 0, 0},           // no turn, no entry
  };
  int n = 0;
  for (const Step &s : steps) {
    SCOPED_TRACE(n++);
    if (s.button >= 9) mouse_wheel_event(0, s.button - 10, 5, 5);
    else mouse_button_event(s.button, s.state, 5, 5);
    if (s.entries == 0) {
      EXPECT_EQ(mouse_input(), 0);
      continue;
    }
    ASSERT_EQ(mouse_input(), -1);
    EXPECT_EQ(mouse_button(1), s.left);
    EXPECT_EQ(mouse_button(2), s.right);
    EXPECT_EQ(mouse_button(3), s.middle);
    EXPECT_EQ(mouse_button(4), 0);
    EXPECT_EQ(mouse_wheel(), s.wheel);
    if (s.entries == 2) {
      ASSERT_EQ(mouse_input(), -1);
      EXPECT_EQ(mouse_wheel(), 0);  // the step's second entry clears it
      EXPECT_EQ(mouse_button(1), s.left);
    }
    EXPECT_EQ(mouse_input(), 0);
  }
}

TEST_F(Mouse, ButtonZeroRaisesFive) {
  EXPECT_EQ(mouse_button(0), 0);
  EXPECT_EQ(pending_error.load(), 5u);
  pending_error.store(0);
  mouse_button(-7);
  EXPECT_EQ(pending_error.load(), 5u);
}

TEST_F(Mouse, TextScreenColumnRule) {
  frame(640, 400);  // 80 x 25 cells of 8 x 16
  struct Case {
    int x, y;
    float column, row;
  } cases[] = {
      {0, 0, 0.501f, 0.501f},      {12, 8, 2.0f, 1.0f},   {15, 15, 2.375f, 1.4375f},
      {16, 16, 2.501f, 1.5f},      {8, 24, 1.5f, 2.0f},   {-30, -1, 0.501f, 0.501f},
      {639, 399, 80.375f, 25.4375f}, {5000, 5000, 80.375f, 25.4375f},
  };
  for (const Case &c : cases) {
    mouse_motion_event(c.x, c.y);
    while (mouse_input()) {}
    EXPECT_FLOAT_EQ(mouse_pos_x(), c.column) << c.x;
    EXPECT_FLOAT_EQ(mouse_pos_y(), c.row) << c.y;
    EXPECT_EQ(int(std::nearbyint(mouse_pos_x())), c.x < 0 ? 1 : std::min(c.x, 639) / 8 + 1) << c.x;
  }
}

TEST_F(Mouse, GraphicsPositionsAreClippedToFrameAndScreen) {
  scr_screen(12, 0, 0, 0, 0, 1);
  struct Case {
    int32_t clip_x, clip_y;  // frame size - 1
    int x, y;
    float px, py;
  } cases[] = {
      {639, 479, 100, 200, 100, 200}, {639, 479, -5, 900, 0, 479},
      {319, 199, 400, 300, 319, 199},  // a smaller frame still on screen
      {1023, 767, 800, 700, 639, 479},  // a frame larger than the screen
  };
  for (const Case &c : cases) {
    mouse_clip_x.store(c.clip_x);
    mouse_clip_y.store(c.clip_y);
    mouse_motion_event(c.x, c.y);
    while (mouse_input()) {}
    EXPECT_EQ(mouse_pos_x(), c.px) << c.x;
    EXPECT_EQ(mouse_pos_y(), c.py) << c.y;
  }
}

TEST_F(Mouse, MotionAndRawMotionEntries) {
  mouse_button_event(GLUT_LEFT_BUTTON, GLUT_DOWN, 3, 4);
  mouse_motion_event(30, 40);
  mouse_raw_motion(-7, 9);
  struct Expect {
    int16_t x, y, move_x, move_y;
  } entries[] = {{3, 4, 0, 0}, {30, 40, 0, 0}, {30, 40, 0, 0}, {30, 40, -7, 9}, {30, 40, 0, 0}};
  for (const Expect &e : entries) {
    ASSERT_EQ(mouse_input(), -1);
    const MouseEntry &m = mouse_queue[mouse_read.load()];
    EXPECT_EQ(m.mouse_x.load(), e.x);
    EXPECT_EQ(m.mouse_y.load(), e.y);
    EXPECT_EQ(mouse_move_x(), e.move_x);
    EXPECT_EQ(mouse_move_y(), e.move_y);
    EXPECT_EQ(mouse_button(1), -1);  // held through every later entry
  }
  EXPECT_EQ(mouse_input(), 0);
}

TEST_F(Mouse, FullQueueDropsItsOldestEntry) {
  scr_screen(12, 0, 0, 0, 0, 1);
  frame(640, 480);
  // Entry 0 is the current one; 65,536 new entries overwrite it and push the reader on.
  for (int i = 1; i <= MOUSE_QUEUE_SIZE; i++) mouse_button_event(0, i & 1 ? GLUT_DOWN : GLUT_UP, i % 640, i / 640);
  EXPECT_EQ(mouse_write.load(), 0);
  EXPECT_EQ(mouse_read.load(), 1);
  EXPECT_EQ(mouse_pos_x(), 1.0f);  // the oldest entry left is the first one written
  int32_t taken = 0;
  bool in_order = true;
  while (mouse_input()) {
    int i = ++taken + 1;
    in_order = in_order && mouse_pos_x() == float(i % 640) && mouse_pos_y() == float(i / 640);
  }
  EXPECT_EQ(taken, MOUSE_QUEUE_SIZE - 1);
  EXPECT_TRUE(in_order);
  EXPECT_EQ(mouse_button(1), 0);  // the last, an even one, released the button
}

TEST_F(Mouse, MoveToChecksItsArguments) {
  struct Case {
    int mode;
    float x, y;
    bool ok;
    int32_t wx, wy;  // where the pointer is asked to go
  } cases[] = {
      {0, 0.5f, 0.5f, true, 0, 0},       {0, 1.0f, 1.0f, true, 4, 8},
      {0, 80.5f, 25.5f, true, 639, 399}, {0, 0.49f, 1.0f, false, 0, 0},
      {0, 1.0f, 25.6f, false, 0, 0},     {0, 81.0f, 1.0f, false, 0, 0},
      {12, 0.0f, 0.0f, true, 0, 0},      {12, 639.4f, 479.0f, true, 639, 479},
      {12, 639.5f, 0.0f, false, 0, 0},   {12, -0.5f, 0.0f, true, 0, 0},  // ties to even
      {12, 0.0f, -0.6f, false, 0, 0},    {12, 320.0f, 480.0f, false, 0, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.mode << ": " << c.x << ", " << c.y);
    pending_error.store(0);
    if (display_image.load()->mode != c.mode) scr_screen(c.mode, 0, 0, 0, 0, 1);
    mouse_move_to(c.x, c.y);
    int32_t wx = -1, wy = -1;
    bool asked = mouse_take_warp(&wx, &wy);
    EXPECT_EQ(pending_error.load(), c.ok ? 0u : 5u);
    EXPECT_EQ(asked, c.ok);
    if (c.ok) {
      EXPECT_EQ(wx, c.wx);
      EXPECT_EQ(wy, c.wy);
    }
  }
  pending_error.store(0);
}
