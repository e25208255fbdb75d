// The example programs, built by the translator: each starts in its window and shows
// the text it is written to show.
#include "e2e/harness.h"
#include "e2e/screen_text.h"

#include <gtest/gtest.h>

static std::string example_path(const std::string &name) { return std::string(GAME_DIR) + "/examples/example_" + name; }

struct ExampleRun {
  E2eProcess process;
  E2eWindow window = 0;
  ScreenText screen;
};

// Starts the example and waits until every text is on its screen.
static void expect_screen(const std::string &name, const std::vector<std::string> &texts, ExampleRun *run) {
  ASSERT_TRUE(e2e_have_display()) << "run under tools/with-xvfb.sh";
  run->process = e2e_spawn(example_path(name));
  ASSERT_GT(run->process.pid, 0);
  run->window = e2e_find_window("Untitled", 30000);
  ASSERT_NE(run->window, 0u) << "no window; stderr: " << e2e_read_file(run->process.stderr_path);
  e2e_move(run->window, 20, 20);
  E2eImage image;
  bool shown = e2e_wait_until([&] {
    if (!e2e_grab(run->window, &image) || image.width < 640) return false;
    run->screen = e2e_read_screen(image);
    for (const std::string &text : texts)
      if (!e2e_screen_find(run->screen, text)) return false;
    return true;
  }, 20000);
  EXPECT_TRUE(shown) << name << " screen:\n" << e2e_screen_dump(run->screen);
}

TEST(Examples, ReportPrintsItsTableWithPrintUsing) {
  ExampleRun run;
  expect_screen("report", {"Turkey              1    24.50     24.50", "Potatoes            3     1.25      3.75",
                           "Total                               37.83"}, &run);
  e2e_kill(&run.process);
}

TEST(Examples, ProceduresGradesAndHandlesItsError) {
  ExampleRun run;
  expect_screen("procedures", {"Ada", "grade A", "grade B", "grade F", "Error 5 was handled"}, &run);
  e2e_kill(&run.process);
}

TEST(Examples, TextScreenDrawsItsBoxesAndEndsOnAKey) {
  ExampleRun run;
  expect_screen("textscreen", {"Text screen demo", "Marrowvale runtime", "Press a key"}, &run);
  ASSERT_TRUE(e2e_wait_until([&] {
    e2e_key(run.window, "space");
    return e2e_wait_exit(&run.process, 500);
  }, 20000)) << "SLEEP and END's prompt did not take the keys";
  EXPECT_EQ(run.process.exit_code, 0);
}

// Guessing by halving finds any number from 1 to 100 in at most 7 tries: each answer is
// typed into INPUT and the row under it says Higher., Lower. or Right!
TEST(Examples, GuessIsPlayedToTheEnd) {
  ExampleRun run;
  expect_screen("guess", {"Your guess? "}, &run);
  int low = 1, high = 100;
  std::string answer;
  for (int guess_number = 1; guess_number <= 7; guess_number++) {
    int guess = (low + high) / 2;
    ASSERT_TRUE(e2e_type(run.window, std::to_string(guess)));
    ASSERT_TRUE(e2e_key(run.window, "Return"));
    int row = 1 + 2 * guess_number;  // under "Your guess? n"
    ASSERT_TRUE(e2e_wait_until([&] {
      E2eImage image;
      if (!e2e_grab(run.window, &image)) return false;
      run.screen = e2e_read_screen(image);
      answer = e2e_screen_row(run.screen, row);  // whole, not caught halfway through printing
      return answer == "Higher." || answer == "Lower." ||
             (answer.rfind("Right! You took", 0) == 0 && answer.size() > 6 && answer.substr(answer.size() - 6) == "tries.");
    }, 20000)) << e2e_screen_dump(run.screen);
    EXPECT_EQ(e2e_screen_row(run.screen, row - 1), "Your guess? " + std::to_string(guess));
    if (answer == "Higher.") low = guess + 1;
    else if (answer == "Lower.") high = guess - 1;
    else break;
  }
  EXPECT_EQ(answer.rfind("Right! You took", 0), 0u) << e2e_screen_dump(run.screen);
  e2e_kill(&run.process);
}

// Paint draws a cell of colour 14 wherever the pointer is dragged with the left
// button held, and the right button rubs cells out again.
TEST(Examples, PaintDrawsWhereTheMouseIsDragged) {
  ExampleRun run;
  expect_screen("paint", {"Drag to paint"}, &run);
  auto painted = [](const E2eImage &image, int x, int y) {
    uint32_t p = image.at(x, y);
    return (p >> 16 & 0xFF) > 200 && (p >> 8 & 0xFF) > 200 && (p & 0xFF) < 128;
  };
  struct Spot {
    int x, y;
    bool painted;
  };
  auto expect_spots = [&](const std::vector<Spot> &spots, const char *step) {
    E2eImage image;
    bool seen = e2e_wait_until([&] {
      if (!e2e_grab(run.window, &image) || image.width < 640 || image.height < 480) return false;
      for (const Spot &s : spots)
        if (painted(image, s.x, s.y) != s.painted) return false;
      return true;
    }, 20000);
    EXPECT_TRUE(seen) << step << "; screenshot " << e2e_save_image(image, e2e_output_path("paint_" + std::string(step)));
  };
  ASSERT_TRUE(e2e_drag(run.window, {{100, 100}, {300, 100}, {300, 220}}, 1));
  expect_spots({{103, 103, true}, {203, 100, true}, {299, 99, true}, {301, 160, true}, {302, 219, true},
                {200, 300, false}, {400, 100, false}, {150, 180, false}}, "drawn");
  ASSERT_TRUE(e2e_drag(run.window, {{300, 170}, {300, 220}}, 3));
  expect_spots({{203, 100, true}, {301, 120, true}, {301, 180, false}, {302, 219, false}, {200, 300, false}}, "rubbed out");
  e2e_key(run.window, "space");
  EXPECT_TRUE(e2e_wait_exit(&run.process, 20000));
  EXPECT_EQ(run.process.exit_code, 0);
}
