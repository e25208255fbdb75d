// The INPUT editor's parts: the line being typed with its check against the targets,
// the field checks, and the cursor drawn on graphics pages.
#pragma once

#include "input/input.h"

#include <cstdint>

struct ImageSurface;

// accepted never grows past 255 bytes, so a line is at most 256.
constexpr int32_t INPUT_LINE_MAX = 256;
constexpr int32_t INPUT_ACCEPTED_MAX = 254;  // a longer accepted text takes no more keys

struct InputLine {
  uint8_t line[INPUT_LINE_MAX];
  int32_t line_length;
  uint8_t accepted[INPUT_LINE_MAX];
  int32_t accepted_length;
  int32_t count;      // targets, 1..INPUT_MAX_TARGETS
  bool line_mode;     // LINE INPUT: the whole line to one string
  int32_t tab_owed;   // spaces still owed to a Tab
};

enum InputKeyAction { INPUT_KEY_IGNORED, INPUT_KEY_BELL, INPUT_KEY_TAKEN_BACK, INPUT_KEY_APPENDED, INPUT_KEY_ENTER };

// An empty line over the first count targets (types read from input_types).
void kbd_input_begin(InputLine *edit, int32_t count);
// Clears every target: fixed-length strings to spaces, other strings empty, numbers 0.
void kbd_input_clear_targets(int32_t count);
// Splits the line; true when it is a valid prefix, and then its last field is stored.
bool kbd_input_check(const InputLine *edit);
// Checks the line, taking characters back until it passes; it becomes the accepted
// text. Returns how many characters were taken back.
int32_t kbd_input_settle(InputLine *edit);
// A space owed to an earlier Tab, taken as the next key: true when one was owed.
bool kbd_input_owed_space(InputLine *edit);
// One key byte on the accepted line (see the key table of the editor).
InputKeyAction kbd_input_key(InputLine *edit, uint8_t key);

// Checks a field's text against target i's type and, when valid, stores its value.
bool kbd_input_field(int32_t target, const uint8_t *text, int32_t length);

// Where the console path takes its bytes (kbd_console_read_byte; tests put a script here).
using KbdConsoleReader = int32_t (*)();
extern KbdConsoleReader kbd_console_reader;

// The cursor drawn by exclusive-or on a graphics page, at the image's text cursor.
struct InputCursor {
  ImageSurface *image;
  bool drawn;
  int32_t x, y, width, height;  // where it was drawn
};
// Draws or erases it as the blink phase asks (a no-op on text pages).
void kbd_cursor_update(InputCursor *cursor, ImageSurface *image);
void kbd_cursor_erase(InputCursor *cursor);
