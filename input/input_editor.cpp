// INPUT and LINE INPUT at the text cursor: the screen side of the editor (start,
// waiting for keys, echo, redrawing after a take-back, finish).
#include "core/core.h"
#include "errors/errors.h"
#include "input/input_private.h"
#include "platform/clock.h"
#include "platform/console_io.h"
#include "screen/screen.h"
#include "strings/strings.h"

namespace {
struct InputScreen {
  int32_t dest;                     // the destination, as a handle
  int32_t first_copy, second_copy;  // handles; 0 on a console
  int16_t column, row;              // where the answer begins
  uint8_t wrap_pending;
  bool console;
};
}  // namespace

KbdConsoleReader kbd_console_reader = kbd_console_read_byte;

// A CR LF pair of a piped text is one Enter: the LF directly after a CR is dropped.
static bool console_after_cr = false;

static void print_byte(uint8_t byte) { scr_print(rtstr_from_bytes(&byte, 1), 0); }

// The screen as it was when INPUT began plus the line, however much was erased.
static void redraw(const InputScreen &s, const InputLine &edit, uint32_t mark) {
  if (s.console) return;  // the terminal shows what it echoed; there is nothing to redraw
  scr_pcopy(s.first_copy, s.second_copy);
  scr_set_dest(s.second_copy);
  ImageSurface *copy = dest_image;
  copy->cursor_col = s.column;
  copy->cursor_row = s.row;
  copy->wrap_pending = s.wrap_pending;
  for (int32_t i = 0; i < edit.line_length; i++) print_byte(edit.line[i]);
  rtstr_release_temps(mark, 0);
  scr_set_dest(s.dest);
  scr_pcopy(s.second_copy, s.dest);
  dest_image->cursor_col = copy->cursor_col;
  dest_image->cursor_row = copy->cursor_row;
  // Also the owed wrap: a line that ended at the right edge and lost its last
  // character would otherwise start the next echo on a new row.
  dest_image->wrap_pending = copy->wrap_pending;
}

static int32_t read_console_key() {
  int32_t byte = kbd_console_reader();
  if (byte < 0) {
    plat_sleep_ms(10);
    return -1;
  }
  bool after_cr = console_after_cr;
  console_after_cr = byte == 13;
  if (byte == 10) return after_cr ? -1 : 13;
  return byte;
}

static int32_t read_window_key(uint32_t mark) {
  plat_sleep_ms(10);
  RtString *key = kbd_inkey();
  int32_t byte = key->length == 1 ? key->bytes[0] : -1;  // extended keys are ignored
  rtstr_release_temps(mark, 0);
  return byte;
}

// The next key byte, or -1 when the editor must give up (the program is ending, or
// an error is pending, under which no key could be read).
static int32_t wait_for_key(InputLine *edit, const InputScreen &s, InputCursor *cursor, uint32_t mark) {
  if (kbd_input_owed_space(edit)) return ' ';
  for (;;) {
    if (exit_in_progress.load(std::memory_order_relaxed) || err_pending()) break;
    if (!s.console) kbd_cursor_update(cursor, dest_image);
    int32_t key = s.console ? read_console_key() : read_window_key(mark);
    if (key >= 0) {
      kbd_cursor_erase(cursor);
      return key;
    }
  }
  kbd_cursor_erase(cursor);
  return -1;
}

// A console answer's end. A terminal has echoed the typed line and its Enter on its
// own; through a pipe nothing showed it, so the accepted line is written, making the
// output a transcript of the run, then the line end.
static void finish_console_line(const InputLine &edit, int32_t newline, uint32_t mark) {
  if (plat_is_terminal(0)) {
    scr_console_echoed_line_end();
    return;
  }
  scr_print(rtstr_from_bytes(edit.line, edit.line_length), 0);
  if (newline) scr_print(null_string, 1);
  rtstr_release_temps(mark, 0);
}

// true on Enter, false when the editor gave up.
static bool edit_line(InputLine *edit, const InputScreen &s, uint32_t mark) {
  InputCursor cursor{};
  for (;;) {
    if (kbd_input_settle(edit) > 0) redraw(s, *edit, mark);
    int32_t key = wait_for_key(edit, s, &cursor, mark);
    if (key < 0) return false;
    switch (kbd_input_key(edit, uint8_t(key))) {
      case INPUT_KEY_BELL: print_byte(7); break;
      case INPUT_KEY_TAKEN_BACK: redraw(s, *edit, mark); break;
      case INPUT_KEY_APPENDED:
        // Checked before the echo, so that no frame ever shows a refused key; the
        // screen ends as if it had been echoed and taken back.
        if (int32_t taken = kbd_input_settle(edit)) {
          if (taken > 1) redraw(s, *edit, mark);
        } else if (!s.console) {
          print_byte(uint8_t(key));  // a terminal echoes on its own
        }
        break;
      case INPUT_KEY_ENTER: return true;
      case INPUT_KEY_IGNORED: break;
    }
    rtstr_release_temps(mark, 0);
  }
}

static int32_t copy_destination(int32_t fatal_code) {
  int32_t handle = scr_copy_image(0, false);
  if (handle == -1) err_raise(fatal_code);  // ends the process
  return handle;
}

// Hands building back to the program thread when it had it: the builder's pass end
// answers the switch-off request with 0.
static void switch_autodisplay_off() {
  autodisplay.store(-1, std::memory_order_relaxed);
  while (autodisplay.load(std::memory_order_acquire) != 0) {
    if (exit_in_progress.load(std::memory_order_relaxed)) return;
    plat_sleep_ms(1);
  }
}

void kbd_input(int32_t count, int32_t newline) {
  if (err_pending()) return;
  int32_t saved_autodisplay = autodisplay.load(std::memory_order_acquire);
  autodisplay.store(1, std::memory_order_release);  // every keystroke is shown
  int32_t saved_source = -source_image_index;
  InputScreen s{};
  s.dest = -dest_image_index;
  s.console = dest_image->is_console;
  scr_set_source(s.dest);  // a drawn cursor reads its pixels back
  if (!s.console) {
    s.first_copy = copy_destination(516);
    s.second_copy = copy_destination(517);
  }
  ImageSurface *dest = dest_image;
  s.column = dest->cursor_col;
  s.row = dest->cursor_row;
  s.wrap_pending = dest->wrap_pending;
  uint32_t mark = temp_count;
  uint8_t saved_visible = dest->cursor_visible;
  dest->cursor_visible = 1;

  InputLine edit;
  kbd_input_begin(&edit, count);
  kbd_input_clear_targets(edit.count);
  bool entered = edit_line(&edit, s, mark);
  if (entered && s.console) finish_console_line(edit, newline, mark);
  else if (entered && newline) scr_print(null_string, 1);

  // An error raised while typing must not leak the copies or leave the selections
  // changed: the clean-up runs with it held aside.
  uint32_t error = pending_error.exchange(0, std::memory_order_relaxed);
  rtstr_release_temps(mark, 0);
  dest->cursor_visible = saved_visible;
  if (s.first_copy) scr_free_image(s.first_copy, true);
  if (s.second_copy) scr_free_image(s.second_copy, true);
  if (saved_autodisplay == 0) switch_autodisplay_off();
  scr_set_source(saved_source);
  if (error) pending_error.store(error, std::memory_order_relaxed);
}
