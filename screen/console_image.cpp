// The console image's output: PRINT to it goes to standard output through <cstdio>.
// A terminal gets the code page's characters above 127 in UTF-8; a pipe or a file
// gets the bytes as they are, for the program reading them.
#include "screen/print_private.h"
#include "platform/console_io.h"

#include <cstdio>
#include <cstring>

int32_t console_column = 1;
int32_t console_image_index = 0;
static bool console_utf8 = false;

void scr_open_console() {
  int32_t index = scr_image_alloc(80, 25, 0);
  if (!index) return;  // no room for the record: output stays on the screen pages
  scr_image_at(index)->is_console = 1;
  console_image_index = index;
  console_utf8 = plat_is_terminal(1);
  // The console is what the program shows: a released image's selection returns to it.
  scr_select_display(index);
  scr_select_dest(index);
  scr_select_source(index);
  auto_grow_allowed = 0;  // the terminal's rows are not the start-up screen's to grow
}

static void count_columns(const uint8_t *bytes, size_t length) {
  for (size_t i = 0; i < length; i++) {
    if (bytes[i] == '\n' || bytes[i] == '\r') console_column = 1;
    else console_column++;
  }
}

static void put_utf8(uint32_t ch) {
  char out[3];
  size_t n;
  if (ch < 0x800) {
    out[0] = char(0xC0 | ch >> 6), out[1] = char(0x80 | (ch & 0x3F)), n = 2;
  } else {
    out[0] = char(0xE0 | ch >> 12), out[1] = char(0x80 | (ch >> 6 & 0x3F)), out[2] = char(0x80 | (ch & 0x3F)), n = 3;
  }
  fwrite(out, 1, n, stdout);
}

static void write_text(const uint8_t *bytes, size_t count) {
  if (!console_utf8) {
    fwrite(bytes, 1, count, stdout);
    return;
  }
  size_t run = 0;  // bytes below 128 go out in runs
  for (size_t i = 0; i < count; i++) {
    if (bytes[i] < 128) continue;
    fwrite(bytes + run, 1, i - run, stdout);
    put_utf8(scr_cp437_unicode(bytes[i]));
    run = i + 1;
  }
  fwrite(bytes + run, 1, count - run, stdout);
}

void scr_console_write(const uint8_t *bytes, int32_t length, bool line_end) {
  size_t count = 0;
  if (bytes && length > 0) {
    // The text ends at its first NUL, as a C string would.
    const void *nul = memchr(bytes, 0, size_t(length));
    count = nul ? size_t(static_cast<const uint8_t *>(nul) - bytes) : size_t(length);
    write_text(bytes, count);
    count_columns(bytes, count);
  }
  if (line_end) {
    fputc('\n', stdout);
    console_column = 1;
  }
  fflush(stdout);
}

void scr_console_echoed_line_end() { console_column = 1; }
