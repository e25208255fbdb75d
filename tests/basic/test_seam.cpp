// Linked into the BASIC test programs: an error box ends the run with exit code 1,
// writing the box and the text left on the screen to standard error.
#include "platform/msgbox.h"
#include "platform/process.h"
#include "screen/screen.h"

#include <cstdio>
#include <string>

static int report_and_exit(const char *text, const char *caption, unsigned) {
  fprintf(stderr, "%s: %s\n", caption, text);
  const ImageSurface *page = display_image.load(std::memory_order_relaxed);
  if (page && page->is_text) {
    for (int row = 0; row < page->height; row++) {
      std::string line;
      for (int column = 0; column < page->width; column++) line += char(page->pixels[2 * (row * page->width + column)]);
      line.erase(line.find_last_not_of(" ") + 1);
      if (!line.empty()) fprintf(stderr, "%s\n", line.c_str());
    }
  }
  fflush(stderr);
  plat_exit(1);
}

static const bool hook_installed = (plat_message_box_set_hook(report_and_exit), true);
