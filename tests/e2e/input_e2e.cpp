// INPUT as a user meets it: real keystrokes into prog_input_demo on the text screen and
// on SCREEN 12 (where the editor draws its own cursor). After every keystroke the
// screen shows the prompt and a valid prefix of the answer, nothing refused.
#include "e2e/harness.h"
#include "e2e/screen_text.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int START_MS = 15000;
constexpr int KEY_MS = 20000;  // a limit, not a measure: under ThreadSanitizer a redraw takes seconds

struct Step {
  const char *key;       // xdotool name
  std::string expected;  // the prompt row afterwards
};

class InputEndToEnd : public testing::TestWithParam<const char *> {
 protected:
  E2eProcess process;
  E2eWindow window = 0;
  int height = 400;
  int cursor_glyph_rows = 0;  // rows where the drawn cursor showed

  void SetUp() override {
    if (!e2e_have_display()) GTEST_SKIP() << "no X server";
    process = e2e_spawn(e2e_program_path("input_demo"), {GetParam()}, std::string("input_demo_") + GetParam());
    window = e2e_find_window("Untitled", START_MS);
    ASSERT_NE(window, 0u);
    height = std::string(GetParam()) == "12" ? 480 : 400;
    // Without a window manager it sits a pixel off screen: moved once it has its size.
    E2eGeometry geometry{};
    ASSERT_TRUE(e2e_wait_until([&] {
      return e2e_window_geometry(window, &geometry) && geometry.width == 640 && geometry.height == height;
    }, START_MS));
    e2e_move(window, 20, 20);
  }
  void TearDown() override {
    if (process.pid > 0 && e2e_running(&process)) e2e_kill(&process);
  }

  ScreenText screen() {
    E2eImage image;
    if (!e2e_grab(window, &image) || image.width != 640 || image.height != height) return {};
    return e2e_read_screen(image);
  }

  // The row holding the prompt equals the text, apart from a cursor in the next cell
  // (the text screen's blinking cursor, or the drawn block on SCREEN 12).
  bool row_shows(const std::string &prompt, const std::string &text, std::string *seen) {
    ScreenText s = screen();
    int row = e2e_screen_find(s, prompt);
    *seen = row ? e2e_screen_row(s, row) : "(no prompt) " + e2e_screen_dump(s);
    if (*seen == text.substr(0, text.find_last_not_of(' ') + 1)) return true;  // rows come without trailing blanks
    if (seen->size() != text.size() + 1 || seen->compare(0, text.size(), text) != 0) return false;
    char cursor = seen->back();
    if (uint8_t(cursor) == 219) cursor_glyph_rows++;
    return cursor == '?' || cursor == '_' || uint8_t(cursor) == 219;
  }

  // Each key, then the row it must leave: a refused key leaves the row as it was, and
  // the next key's row shows it was not merely still on its way.
  void type_steps(const std::string &prompt, const std::vector<Step> &steps) {
    std::string seen;
    ASSERT_TRUE(e2e_wait_until([&] { return row_shows(prompt, prompt + " ", &seen); }, START_MS)) << seen;
    for (const Step &step : steps) {
      ASSERT_TRUE(e2e_key(window, step.key));
      EXPECT_TRUE(e2e_wait_until([&] { return row_shows(prompt, step.expected, &seen); }, KEY_MS))
          << "after " << step.key << ": " << seen;
    }
  }
};

TEST_P(InputEndToEnd, TypedAnswersAreValidAfterEveryKeyAndPrintedBack) {
  type_steps("Name?", {{"A", "Name? A"},
                       {"BackSpace", "Name? "},
                       {"BackSpace", "Name? "},  // the prompt stays
                       {"BackSpace", "Name? "},
                       {"A", "Name? A"},
                       {"n", "Name? An"},
                       {"n", "Name? Ann"},
                       {"Return", "Name? Ann"}});
  type_steps("Two numbers?", {{"1", "Two numbers? 1"},
                              {"2", "Two numbers? 12"},
                              {"x", "Two numbers? 12"},
                              {"comma", "Two numbers? 12,"},
                              {"3", "Two numbers? 12,3"},
                              {"comma", "Two numbers? 12,3"},  // no third field
                              {"4", "Two numbers? 12,34"},
                              {"Return", "Two numbers? 12,34"}});
  type_steps("Single?", {{"1", "Single? 1"},
                         {"period", "Single? 1."},
                         {"E", "Single? 1."},  // 1.E refused
                         {"5", "Single? 1.5"},
                         {"d", "Single? 1.5"},  // no D exponent for a single
                         {"e", "Single? 1.5e"},
                         {"3", "Single? 1.5e3"},
                         {"Return", "Single? 1.5e3"}});
  ASSERT_TRUE(e2e_wait_until([&] {
    std::istringstream out(e2e_read_file(process.stdout_path));
    for (std::string line; std::getline(out, line);)
      if (line.rfind("values ", 0) == 0) return true;
    return false;
  }, KEY_MS));
  EXPECT_NE(e2e_read_file(process.stdout_path).find("values Ann|12|34|1500\n"), std::string::npos);
  ScreenText s;
  EXPECT_TRUE(e2e_wait_until([&] { return e2e_screen_find(s = screen(), "Hello Ann") != 0; }, KEY_MS))
      << e2e_screen_dump(s);
  if (std::string(GetParam()) == "12") {
    EXPECT_GT(cursor_glyph_rows, 0) << "the drawn cursor never showed";
  }
}

INSTANTIATE_TEST_SUITE_P(Screens, InputEndToEnd, testing::Values("text", "12"),
                         [](const testing::TestParamInfo<const char *> &info) {
                           return std::string(info.param) == "12" ? std::string("Screen12") : std::string("TextScreen");
                         });

}  // namespace
