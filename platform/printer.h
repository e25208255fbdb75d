// Printing: one-page raster documents on the system's default printer. One document
// is open at a time, and all calls for it come from one thread.
#pragma once

#include <cstdint>

// Opens a one-page document named `title` on the default printer and gives the
// printable area in device pixels. False, with nothing open, when there is no default
// printer or the spooler refuses the document; the caller then drops the page.
bool plat_print_begin(const char *title, int32_t *width, int32_t *height);
// The next `count` rows of the printable area, top to bottom, `width` pixels of
// 0xAARRGGBB each (alpha ignored). False once the document has failed.
bool plat_print_rows(const uint32_t *pixels, int32_t count);
// Ends the page and the document; `complete` false abandons it.
void plat_print_end(bool complete);

// Test seam: while installed, these stand for the spooler.
struct PlatPrinterSeam {
  bool (*begin)(const char *title, int32_t *width, int32_t *height);
  bool (*rows)(const uint32_t *pixels, int32_t count);
  void (*end)(bool complete);
};
void plat_printer_set_seam(const PlatPrinterSeam *seam);
