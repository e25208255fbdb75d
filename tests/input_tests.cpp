// INPUT and LINE INPUT typed through the key pipeline: the edge cases of the line
// editor (take-backs, quotes, Tab, ranges), redrawing on text and graphics pages,
// automatic display around the call, and RANDOMIZE asking for its seed.
#include "core/core.h"
#include "fixture.h"
#include "input/input.h"
#include "input/input_private.h"
#include "platform/keylocks.h"
#include "print_test_support.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

// Each type word is a bit width, optionally combined with INPUT_UNSIGNED, INPUT_FLOAT or
// INPUT_STRING.
constexpr uint32_t I16 = 16, I64 = 64, U8 = INPUT_UNSIGNED | 8, U64 = INPUT_UNSIGNED | 64;
constexpr uint32_t F32 = INPUT_FLOAT | 32, F64 = INPUT_FLOAT | 64, STR = INPUT_STRING;
constexpr uint32_t FIXED3 = INPUT_STRING | 0x8000;  // marks a fixed-length target of 3 bytes
constexpr uint32_t LINE = INPUT_STRING | INPUT_LINE;

bool bios_buffer_empty() {
  // The typist thread reads the BIOS keyboard head and tail while the main thread's kbd_input
  // changes them, hence atomic_ref. Equal indices mean no key is waiting.
  std::atomic_ref<uint8_t> head(conventional_memory[BIOS_KBD_HEAD]), tail(conventional_memory[BIOS_KBD_TAIL]);
  return head.load() == tail.load();
}

// A person at the keyboard: each key goes down and up once the previous one was read.
std::thread typist(const std::string &keys) {
  // keys is captured by copy because input_typed passes a temporary that ends before the thread
  // does.
  return std::thread([keys] {
    for (char c : keys) {
      while (!bios_buffer_empty()) std::this_thread::yield();
      kbd_key_down(uint8_t(c));
      kbd_key_up(uint8_t(c));
    }
  });
}

struct Targets {
  // Each numeric target gets sixteen bytes, room for a 64-bit value.
  uint8_t numbers[INPUT_MAX_TARGETS][16];
  uint8_t fixed_bytes[3];
  RtString *strings[INPUT_MAX_TARGETS] = {};
};
Targets targets;

// Targets start out holding something, so that clearing them shows.
void set_targets(const std::vector<uint32_t> &types) {
  // 0x55 in every byte shows whether a numeric target was written, zeroed or left alone.
  memset(targets.numbers, 0x55, sizeof targets.numbers);
  for (size_t i = 0; i < types.size(); i++) {
    // The 0x8000 marker exists only in this test and is stripped here. FIXED3 reaches the runtime
    // as a plain INPUT_STRING over a 3-byte fixed buffer.
    input_types[i] = types[i] & ~0x8000u;
    if (types[i] == FIXED3) {
      memcpy(targets.fixed_bytes, "old", 3);
      input_targets[i] = rtstr_wrap_fixed(targets.fixed_bytes, 3, false);
    } else if (types[i] & INPUT_STRING) {
      // String targets start as "old", so an answer that empties them shows.
      input_targets[i] = rtstr_assign(rtstr_new(0, false), rtstr_from_cstr("old"));
    } else {
      input_targets[i] = targets.numbers[i];
    }
  }
}

std::string value_text(size_t i) {
  uint32_t type = input_types[i];
  const void *p = input_targets[i];
  char text[64];
  if (type & INPUT_STRING) {
    const RtString *s = static_cast<const RtString *>(p);
    return std::string(reinterpret_cast<const char *>(s->bytes), size_t(s->length));
  }
  // 9 significant digits for a float and 17 for a double print enough to tell any two distinct
  // values apart.
  if (type == F32) snprintf(text, sizeof text, "%.9g", double(*static_cast<const float *>(p)));
  else if (type == F64) snprintf(text, sizeof text, "%.17g", *static_cast<const double *>(p));
  else if (type == I16) snprintf(text, sizeof text, "%d", *static_cast<const int16_t *>(p));
  else if (type == U8) snprintf(text, sizeof text, "%u", *static_cast<const uint8_t *>(p));
  else if (type == I64) snprintf(text, sizeof text, "%" PRId64, *static_cast<const int64_t *>(p));
  else snprintf(text, sizeof text, "%" PRIu64, *static_cast<const uint64_t *>(p));
  return text;
}

void fresh_runtime(int32_t mode = 0) {
  rt_test_init();
  // Keyboard state starts from a default-constructed PlatKeyState, whatever an earlier test left
  // behind.
  kbd_startup_from(PlatKeyState{});
  if (mode) scr_screen(mode, 0, 0, 0, 0, 1);
  scr_cls(0, 0, 0);  // the tables are built once per process; the page starts clean
  // Automatic display starts on, and the test that needs it off switches it off itself.
  autodisplay.store(1);
}

// The prompt, then INPUT with keys typed and Enter; returns row 1 after the prompt.
std::string input_typed(const std::vector<uint32_t> &types, const std::string &keys, int32_t newline = 1,
                        const std::string &prompt = "? ") {
  set_targets(types);
  print_raw(prompt.data(), int32_t(prompt.size()));
  std::thread person = typist(keys + "\r");
  // kbd_input blocks until the typist's Enter is read, and only then is the thread joined.
  kbd_input(int32_t(types.size()), newline);
  person.join();
  std::string row = screen_row(1);
  // If the prompt was overwritten, the mismatch becomes the returned text, so the failing
  // comparison shows the row.
  if (row.substr(0, prompt.size()) != prompt) return "prompt lost: " + row;
  row = row.substr(prompt.size());
  // Trailing spaces are cut. On an all-blank row, find_last_not_of gives npos, and npos + 1 wraps
  // to 0, which yields an empty string.
  return row.substr(0, row.find_last_not_of(' ') + 1);
}

}  // namespace

TEST(Input, EdgeCasesOfTheLineEditor) {
  struct Case {
    const char *name;
    std::vector<uint32_t> types;
    std::string keys;
    std::string shown;                // the answer as it stays on the screen
    std::vector<std::string> values;  // each target afterwards
  };
  // Refused keys are not echoed. 32768 keeps 3276 because the 8 would exceed 32767. &H100 keeps
  // &H10 = 16 because 256 exceeds 8 bits. In 3.402824E38 the last 8 is refused, which leaves
  // 3402.824.
  const Case cases[] = {
      {"two integers, third comma taken back", {I16, I16}, "12,34,", "12,34", {"12", "34"}},
      {"16-bit lowest", {I16}, "-32768", "-32768", {"-32768"}},
      {"16-bit highest", {I16}, "32767", "32767", {"32767"}},
      {"final 8 of 32768", {I16}, "32768", "3276", {"3276"}},
      {"no digit after a leading 0", {I16}, "007", "0", {"0"}},
      {"unsigned refuses minus", {U8}, "-255", "255", {"255"}},
      {"unsigned &HFF", {U8}, "&HFF", "&HFF", {"255"}},
      {"&H100 loses its last 0", {U8}, "&H100", "&H10", {"16"}},
      {"leading zero after &H", {U8}, "&H0F", "&HF", {"15"}},
      {"single at its limit", {F32}, "3.402823E38", "3.402823E38", {"3.40282306e+38"}},
      {"single past its limit", {F32}, "3.402824E38", "3.402824E3", {"3402.82397"}},
      {"single refuses D", {F32}, "1D5", "15", {"15"}},
      {"double reads D as E", {F64}, "1D300", "1D300", {"1.0000000000000001e+300"}},
      {"0E5 refused", {F64}, "0E5", "0", {"0"}},
      {"1.E5 refused", {F64}, "1.E5", "1.5", {"1.5"}},
      {"lowest double", {F64}, "4.940656E-324", "4.940656E-324", {"4.9406564584124654e-324"}},
      {"double too small", {F64}, "4.94064E-324", "4.94064E-32", {"4.9406399999999999e-32"}},
      {"quoted comma", {STR, I16}, "\"a,b\",7", "\"a,b\",7", {"a,b", "7"}},
      {"character after the closing quote", {STR}, "\"ab\"c", "\"ab\"", {"ab"}},
      {"quote inside a field", {STR}, "a\"b", "a\"b", {"a\"b"}},
      {"LINE INPUT keeps commas and quotes", {LINE}, "\"x\",y, z", "\"x\",y, z", {"\"x\",y, z"}},
      {"fixed-length string is full", {FIXED3}, "abcd", "abc", {"abc"}},
      {"Tab in a string", {STR}, "abc\tX", "abc     X", {"abc     X"}},
      {"Tab in a number", {I16}, "123\t4", "1234", {"1234"}},
      {"Enter on an empty line", {I16, STR, F64, FIXED3}, "", "", {"0", "", "0", "   "}},
      {"erased field is empty again", {I16, I16}, "5,6\b\b", "5", {"5", "0"}},
      {"signed 64-bit lowest", {I64}, "-9223372036854775808", "-9223372036854775808", {"-9223372036854775808"}},
      {"unsigned 64-bit past its highest", {U64}, "18446744073709551616", "1844674407370955161",
       {"1844674407370955161"}},
      {"3-bit field takes 7 but not 9", {INPUT_BIT_FIELD | INPUT_UNSIGNED | 3}, "97", "7", {}},
      {"64-bit radix sets the sign", {I64}, "&HFFFFFFFFFFFFFFFF", "&HFFFFFFFFFFFFFFFF", {"-1"}},
  };
  for (const Case &c : cases) {
    fresh_runtime();
    // The default newline of 1 moves the cursor to row 2 after Enter, as the later check confirms.
    EXPECT_EQ(input_typed(c.types, c.keys), c.shown) << c.name;
    // The bit-field case lists no values, so only its screen text is checked.
    for (size_t i = 0; i < c.values.size(); i++) EXPECT_EQ(value_text(i), c.values[i]) << c.name << " target " << i;
    EXPECT_EQ(dest_image->cursor_row, 2) << c.name;
    EXPECT_EQ(pending_error.load(), 0u) << c.name;
  }
}

TEST(Input, BackspaceStopsAtThePromptAndTheRowIsRedrawn) {
  fresh_runtime();
  // Four backspaces follow two letters, and the last two stop at the prompt instead of erasing it.
  EXPECT_EQ(input_typed({STR}, "ab\b\b\b\bxy", 0, "Name? "), "xy");
  EXPECT_EQ(screen_row(1).substr(0, 8), "Name? xy");
  // A newline of 0 keeps the cursor on the answer row, at column 9, just after "Name? xy".
  EXPECT_EQ(dest_image->cursor_row, 1);
  EXPECT_EQ(dest_image->cursor_col, 9);
}

TEST(Input, AnswerErasedAcrossTheWrapFillsTheRowAgain) {
  fresh_runtime();
  set_targets({STR});
  print_raw("? ", 2);
  // 80 letters after the 2-column prompt put 78 on row 1 and 2 on row 2. Three backspaces remove
  // both letters on row 2 and one on row 1, and z then fills column 80.
  std::thread person = typist(std::string(80, 'w') + "\b\b\bz\r");
  kbd_input(1, 0);
  person.join();
  EXPECT_EQ(screen_row(1), "? " + std::string(77, 'w') + "z");
  EXPECT_EQ(screen_row(2), padded(""));
  EXPECT_EQ(value_text(0), std::string(77, 'w') + "z");
  // The row is full: the wrap is owed, as after printing the answer.
  EXPECT_EQ(dest_image->cursor_row, 1);
  EXPECT_EQ(dest_image->cursor_col, 80);
  EXPECT_NE(dest_image->wrap_pending, 0);
}

// On a graphics page the drawn cursor is gone when INPUT returns, and the taken back
// keys left nothing: the page equals one where the answer was printed directly.
TEST(Input, GraphicsPageEndsAsIfTheAnswerWerePrinted) {
  fresh_runtime(12);
  // x is refused in the integer field, b is taken back, and the Tab is typed into the string
  // field.
  input_typed({I16, STR}, "1x2,ab\bc\t");
  size_t bytes = size_t(dest_image->width) * dest_image->height;
  std::vector<uint8_t> typed(dest_image->pixels, dest_image->pixels + bytes);
  EXPECT_EQ(value_text(0), "12");
  EXPECT_EQ(value_text(1), "ac   ");  // the Tab at column 5 owes 3 spaces
  scr_cls(0, 0, 0);
  print_raw("? 12,ac   ", 10);
  // Comparing whole pages shows that the cursor and the taken-back glyphs left no pixels behind.
  EXPECT_TRUE(memcmp(typed.data(), dest_image->pixels, bytes) == 0);
}

TEST(Input, AutomaticDisplayIsOnWhileTypingAndOffAgainAfter) {
  fresh_runtime();
  autodisplay.store(0);
  std::atomic<bool> done{false}, seen_on{false};
  // The builder's side of the switch-off hand-over.
  std::thread builder([&] {
    // While kbd_input runs, this loop plays the display builder. It notes whether automatic
    // display was ever 1 and answers a -1 by setting 0.
    while (!done.load()) {
      if (autodisplay.load() == 1) seen_on.store(true);
      int32_t asked = -1;
      autodisplay.compare_exchange_strong(asked, 0);
      std::this_thread::yield();
    }
  });
  EXPECT_EQ(input_typed({I16}, "42"), "42");
  // Once INPUT returns, automatic display is back to 0, as it was before the call.
  EXPECT_EQ(autodisplay.load(), 0);
  done.store(true);
  builder.join();
  EXPECT_TRUE(seen_on.load());
  EXPECT_EQ(value_text(0), "42");
}

// Standard input of a console program, with a byte now and then not yet there.
const char *console_script = "";
int32_t script_reader() {
  static bool waiting = false;
  // waiting flips on each call, so every other call returns -1, a byte not yet there. -1 is also
  // returned once the script is used up.
  waiting = !waiting;
  if (waiting || !*console_script) return -1;
  return uint8_t(*console_script++);
}

// A terminal echoes typed lines itself; through a pipe the accepted lines are written.
TEST(Input, ConsoleTakesLinesFromStandardInput) {
  fresh_runtime();
  // With is_console set and script_reader installed, the answers below come from the script.
  dest_image->is_console = 1;
  kbd_console_reader = script_reader;
  console_script = "12\r\n-x7\n\"a,b\",c\n";  // a CR LF, a refused x, a quoted comma
  testing::internal::CaptureStdout();
  set_targets({I16});
  kbd_input(1, 1);
  EXPECT_EQ(value_text(0), "12");
  set_targets({I16});
  kbd_input(1, 1);
  EXPECT_EQ(value_text(0), "-7");
  set_targets({STR, STR});
  kbd_input(2, 1);
  EXPECT_EQ(value_text(0), "a,b");
  EXPECT_EQ(value_text(1), "c");
  // An echo is expected only when standard input is not a terminal. The refused x is missing from
  // it, and the CR LF appears as a single newline.
  EXPECT_EQ(testing::internal::GetCapturedStdout(), isatty(0) ? "" : "12\n-7\n\"a,b\",c\n");
  dest_image->is_console = 0;
}

TEST(Input, PendingErrorDoesNothing) {
  fresh_runtime();
  set_targets({I16});
  // With error 5 pending, kbd_input returns without touching the target, still 0x55, or the
  // cursor.
  err_raise(5);
  kbd_input(1, 1);
  EXPECT_EQ(targets.numbers[0][0], 0x55);
  EXPECT_EQ(dest_image->cursor_col, 1);
  // The error is cleared by hand because nothing in this test takes it.
  pending_error.store(0);
}

TEST(Randomize, WithoutASeedAsksForOne) {
  fresh_runtime();
  // The seed's low byte is kept across RANDOMIZE, and only the bits above it take the answer.
  uint32_t low_byte = rnd_seed & 0xFF;
  std::thread person = typist("-2\r");
  num_randomize(0, 0);
  person.join();
  EXPECT_EQ(screen_row(1), padded("Random-number seed (-32768 to 32767)? -2"));
  // -2 is 0xFFFE as 16 bits. Shifted into bits 8 and up, it gives 0xFFFE00 OR the old low byte.
  EXPECT_EQ(rnd_seed, (0xFFFEu << 8) | low_byte);
  EXPECT_EQ(dest_image->cursor_row, 2);
}

TEST(InputCursor, BlockOfTheFontIsDrawnByXorAndErasedExactly) {
  fresh_runtime(12);
  print_raw("ab", 2);
  ImageSurface *page = dest_image;
  std::vector<uint8_t> before(page->pixels, page->pixels + size_t(page->width) * page->height);
  InputCursor cursor{};
  // The first update draws the block cursor at the text cursor, in the third cell after "ab".
  kbd_cursor_update(&cursor, page);
  kbd_cursor_update(&cursor, page);  // unchanged state: not drawn twice
  int32_t changed = 0;
  for (int32_t y = 0; y < page->height; y++)
    for (int32_t x = 0; x < page->width; x++) {
      size_t at = size_t(y) * page->width + size_t(x);
      if (page->pixels[at] == before[at]) continue;
      changed++;
      // Mode 12 cells are 8 by 16 pixels, so the third cell spans x 16..23 and y 0..15.
      EXPECT_TRUE(x >= 16 && x < 24 && y < 16) << x << "," << y;  // the third cell of row 1
      EXPECT_EQ(page->pixels[at], before[at] ^ 15);
    }
  // 8 x 16 = 128 changed pixels means the whole cell was XORed with 15 exactly once.
  EXPECT_EQ(changed, 8 * 16);
  kbd_cursor_erase(&cursor);
  // Erasing XORs the cell again, which restores the page byte for byte.
  EXPECT_TRUE(memcmp(before.data(), page->pixels, before.size()) == 0);
}

TEST(InputCursor, OnA32BitImageItIsOnePixelWideAndBlinks) {
  fresh_runtime(12);
  scr_set_dest(scr_new_image(64, 32, 32, true));
  ImageSurface *image = dest_image;
  const uint32_t *pixels = reinterpret_cast<const uint32_t *>(image->pixels);
  std::vector<uint32_t> before(pixels, pixels + 64 * 32);
  InputCursor cursor{};
  bool seen_on = false, seen_off = false;
  // 300 updates 10 ms apart span about 3 s, several 512 ms phases, enough to see both states.
  for (int i = 0; i < 300 && !(seen_on && seen_off); i++) {  // a blink phase is 512 ms
    kbd_cursor_update(&cursor, image);
    (cursor.drawn ? seen_on : seen_off) = true;
    if (cursor.drawn) {
      EXPECT_EQ(cursor.width, 1);
      // On a 32-bit image the cursor is one pixel wide and XORed with the foreground colour, and
      // the pixel to its right is unchanged.
      EXPECT_EQ(pixels[0], before[0] ^ image->fore_colour);
      EXPECT_EQ(pixels[1], before[1]);
    } else {
      EXPECT_TRUE(memcmp(before.data(), pixels, before.size() * 4) == 0);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_TRUE(seen_on && seen_off);
  // Erasing leaves the image as it was, whichever phase the loop ended in.
  kbd_cursor_erase(&cursor);
}
