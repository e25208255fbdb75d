// The clipboard in code page 437, desktop capture, synthetic clicks and typing.
#include "errors/errors.h"
#include "os/os.h"
#include "os/os_private.h"
#include "platform/desktop.h"
#include "screen/screen.h"
#include "strings/strings.h"

#include <cstdlib>
#include <cstring>
#include <string>

static void put_utf8(std::string &out, uint32_t c) {
  if (c < 0x80) out += char(c);
  else if (c < 0x800) out += char(0xC0 | c >> 6), out += char(0x80 | (c & 0x3F));
  else out += char(0xE0 | c >> 12), out += char(0x80 | (c >> 6 & 0x3F)), out += char(0x80 | (c & 0x3F));
}

// One character of UTF-8 text at *i (advanced); a broken sequence is U+FFFD.
static uint32_t next_utf8(const unsigned char *p, size_t n, size_t *i) {
  uint32_t c = p[(*i)++];
  int more = c >= 0xF0 && c < 0xF8 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
  if (c >= 0x80 && !more) return 0xFFFD;
  c &= more == 3 ? 0x07 : more == 2 ? 0x0F : more == 1 ? 0x1F : 0x7F;
  for (int k = 0; k < more; k++) {
    if (*i >= n || (p[*i] & 0xC0) != 0x80) return 0xFFFD;
    c = c << 6 | (p[(*i)++] & 0x3F);
  }
  return c;
}

std::string os_utf8_of_cp437(const uint8_t *bytes, size_t length) {
  std::string out;
  for (size_t i = 0; i < length; i++) put_utf8(out, scr_cp437_unicode(bytes[i]));
  return out;
}

std::string os_cp437_of_utf8(const char *text, size_t length) {
  std::string out;
  const unsigned char *p = reinterpret_cast<const unsigned char *>(text);
  for (size_t i = 0; i < length;) {
    uint32_t c = next_utf8(p, length, &i);
    int32_t code = c == 0 ? -1 : scr_cp437_from_unicode(c);
    if (c == 0) break;  // the text ends at its first NUL, as the plain-text format did
    out += char(code < 0 ? '?' : code);
  }
  return out;
}

void os_clipboard_set(RtString *text) {
  if (err_pending()) return;
  size_t n = size_t(text->length);
  const void *nul = memchr(text->bytes, 0, n);
  if (nul) n = size_t(static_cast<const uint8_t *>(nul) - text->bytes);  // stored up to its NUL
  std::string utf8 = os_utf8_of_cp437(text->bytes, n);
  plat_clipboard_set(utf8.data(), utf8.size());
}

RtString *os_clipboard_get() {
  if (err_pending()) return os_copy_text("", 0);
  char *utf8 = nullptr;
  size_t length = 0;
  if (!plat_clipboard_get(&utf8, &length)) return os_copy_text("", 0);
  std::string text = os_cp437_of_utf8(utf8, length);
  free(utf8);
  return os_copy_text(text.data(), text.size());
}

static int32_t desktop_width = 0, desktop_height = 0;  // read once

static int32_t clip(int32_t v, int32_t last) { return v < 0 ? 0 : v > last ? last : v; }

int32_t os_desktop_capture(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t given) {
  if (err_pending()) return 0;
  if (!desktop_width && !plat_desktop_size(&desktop_width, &desktop_height))
    return scr_new_image(1024, 768, 32, true);  // no desktop to see: a blank picture
  if (!(given & 1)) x1 = 0, y1 = 0, x2 = desktop_width - 1, y2 = desktop_height - 1;
  x1 = clip(x1, desktop_width - 1), x2 = clip(x2, desktop_width - 1);
  y1 = clip(y1, desktop_height - 1), y2 = clip(y2, desktop_height - 1);
  if (x2 < x1 || y2 < y1) {
    err_raise(5);
    return 0;
  }
  int32_t handle = scr_new_image(x2 - x1 + 1, y2 - y1 + 1, 32, true);
  if (handle >= -1) return handle;
  ImageSurface *image = scr_image_at(-handle);
  if (!plat_desktop_capture(x1, y1, x2 - x1 + 1, y2 - y1 + 1, reinterpret_cast<uint32_t *>(image->pixels)))
    memset(image->pixels, 0, size_t(image->width) * image->height * 4);
  return handle;
}

void os_click(int32_t x, int32_t y) {
  if (err_pending()) return;
  plat_click(x, y);
}

// The extended keys that a 0 byte introduces, by their scan code (X keysyms).
static uint32_t extended_keysym(uint8_t scan) {
  static const struct {
    uint8_t scan;
    uint32_t keysym;
  } keys[] = {{75, 0xFF51}, {77, 0xFF53}, {72, 0xFF52}, {80, 0xFF54}, {82, 0xFF63},
              {71, 0xFF50}, {83, 0xFFFF}, {79, 0xFF57}, {81, 0xFF56}, {73, 0xFF55}};
  for (const auto &k : keys)
    if (k.scan == scan) return k.keysym;
  return 0;
}

void os_type_keys(RtString *text) {
  if (err_pending()) return;
  const uint8_t *p = text->bytes;
  int32_t n = text->length;
  for (int32_t i = 0; i < n; i++) {
    uint8_t c = p[i];
    if (c == 9) plat_tap_keysym(0xFF09, 0);         // Tab
    else if (c == 8) plat_tap_keysym(0xFF08, 0);    // BackSpace
    else if (c == 13) plat_tap_keysym(0xFF0D, 0);   // Return
    else if (c >= 1 && c <= 26) plat_tap_keysym('a' + c - 1, PLAT_KEY_CTRL);
    else if (c >= 32 && c <= 126) plat_tap_character(c);
    else if (c == 0 && i + 1 < n) {
      uint8_t scan = p[++i];
      if (scan == 15) plat_tap_keysym(0xFF09, PLAT_KEY_SHIFT);
      else if (uint32_t sym = extended_keysym(scan)) plat_tap_keysym(sym, 0);
    }
  }
  plat_input_flush();
}
