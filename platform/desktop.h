// The desktop outside the program's window: the clipboard, a picture of the screen,
// and synthetic mouse and key input. Each runs on a display connection of its own;
// all but the clipboard's owner are used from the program thread only.
#pragma once

#include <cstddef>
#include <cstdint>

// Makes the program the owner of the CLIPBOARD selection with this UTF-8 text
// (copied); a thread of its own serves it to other clients until another client
// takes the selection. False without a display.
bool plat_clipboard_set(const char *utf8, size_t length);
// The CLIPBOARD's text as UTF-8 (malloc'd, NUL-terminated): UTF8_STRING, else STRING
// (Latin-1, converted). False when there is no display, no owner or no text.
bool plat_clipboard_get(char **utf8, size_t *length);

// The desktop's size in pixels; false without a display.
bool plat_desktop_size(int32_t *width, int32_t *height);
// Copies the desktop rectangle (inside the desktop) into width x height 0xAARRGGBB
// pixels, alpha 255, top row first. False on failure.
bool plat_desktop_capture(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t *pixels);

// Moves the pointer to the desktop position and clicks the left button.
void plat_click(int32_t x, int32_t y);

// Synthetic keys. The special keys are named by their X keysym; a character by its
// Unicode value, sent as the key the layout maps it to, with Shift when the layout
// needs it. False when the layout has no key for it.
constexpr uint32_t PLAT_KEY_CTRL = 1, PLAT_KEY_SHIFT = 2;
bool plat_tap_keysym(uint32_t keysym, uint32_t modifiers);
bool plat_tap_character(uint32_t unicode);
// Waits until the display server has taken every event sent.
void plat_input_flush();
