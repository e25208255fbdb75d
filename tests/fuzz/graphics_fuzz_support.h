// Shared set-up of the graphics fuzz targets: a screen-like page with its selections,
// without the screen model, and a check that nothing was written outside its pixels.
#pragma once

#include "screen/screen.h"

// A page of `mode` (12: 640 x 480 at 4 bits, 13: 320 x 200 at 8 bits, 32: 32-bit)
// made the destination and the source, cleared, with its default graphics state.
ImageSurface *fuzz_graphics_page(int32_t mode);
// Traps when a guard byte around the page's pixels changed.
void fuzz_graphics_check_guards();
