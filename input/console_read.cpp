// Standard input of a console program, a byte at a time and never waiting. Typed
// UTF-8 from a terminal comes back as code page 437; piped bytes pass as they are.
// The end of input ends the program in order, as an interpreter ends at the end of
// its input: waiting for more would spin for ever.
#include "core/core.h"
#include "input/input.h"
#include "input/key_state.h"
#include "platform/console_io.h"
#include "screen/screen.h"

constexpr int32_t READ_SIZE = 256;
constexpr int32_t UNKNOWN_CHARACTER = '?';

struct ConsoleInput {
  uint8_t buffer[READ_SIZE];
  int32_t count, position;
  int state;              // 0 not yet looked at, 1 bytes as they are, 2 UTF-8 decoding
  uint32_t character;     // UTF-8 sequence being put together
  int32_t continuations;  // bytes it still needs
};
static ConsoleInput console_input;

[[noreturn]] static void input_ended() {
  end_requested.store(1, std::memory_order_relaxed);
  rt_halt_program_thread();
}

// One byte of a UTF-8 sequence; the code-page byte once a character is complete,
// else -1. A broken sequence reads as a question mark, as an unmappable character.
static int32_t decode(uint8_t byte) {
  ConsoleInput &in = console_input;
  if (byte >= 0x80 && byte < 0xC0 && in.continuations > 0) {
    in.character = in.character << 6 | (byte & 0x3F);
    if (--in.continuations > 0) return -1;
    int32_t code = scr_cp437_from_unicode(in.character);
    return code >= 0 ? code : UNKNOWN_CHARACTER;
  }
  if (in.continuations > 0) {  // a broken sequence; this byte is read again after it
    in.continuations = 0;
    in.position--;
    return UNKNOWN_CHARACTER;
  }
  if (byte < 0x80) return byte;
  if (byte >= 0xC2 && byte < 0xE0) in.character = byte & 0x1F, in.continuations = 1;
  else if (byte >= 0xE0 && byte < 0xF0) in.character = byte & 0x0F, in.continuations = 2;
  else if (byte >= 0xF0 && byte < 0xF5) in.character = byte & 0x07, in.continuations = 3;
  else return UNKNOWN_CHARACTER;
  return -1;
}

int32_t kbd_console_read_byte() {
  ConsoleInput &in = console_input;
  if (in.state == 0) in.state = plat_is_terminal(0) ? 2 : 1;
  for (;;) {
    if (in.position == in.count) {
      int32_t n = plat_console_read(in.buffer, READ_SIZE);
      if (n < 0) input_ended();
      if (n == 0) return -1;
      in.count = n, in.position = 0;
    }
    uint8_t byte = in.buffer[in.position++];
    if (in.state == 1) return byte;
    int32_t code = decode(byte);
    if (code >= 0) return code;
  }
}

bool kbd_console_key_waiting(bool end_ends) {
  ConsoleInput &in = console_input;
  if (in.position < in.count) return true;
  int32_t n = plat_console_read(in.buffer, READ_SIZE);
  if (n < 0 && end_ends) input_ended();
  if (n <= 0) return false;
  in.count = n, in.position = 0;
  return true;
}

int32_t kbd_console_key() {
  int32_t byte = kbd_console_read_byte();
  return byte == 10 ? 13 : byte;  // programs test Enter as CHR$(13)
}

int32_t kbd_console_key_event() {
  static int32_t released = 0;
  if (released) {
    int32_t code = released;
    released = 0;
    return -code;
  }
  int32_t code = kbd_console_key();
  if (code <= 0) return 0;  // a NUL byte is no key code
  released = code;
  return code;
}
