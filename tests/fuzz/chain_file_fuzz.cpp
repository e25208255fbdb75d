// Fuzz target: the CHAIN file reader on arbitrary files, against the runtime's real
// screen. A file the checks pass is applied (and the screen reset afterwards); one
// they refuse must change nothing.
// With CHAIN_FUZZ_SEEDS=<folder> set, the start writes valid files of a few screens
// there as seeds.
#include "core/core.h"
#include "errors/errors.h"
#include "os/os.h"
#include "platform/msgbox.h"
#include "screen/screen.h"

#include <cstdio>
#include <cstdlib>
#include <string>

static int answer_box(const char *, const char *, unsigned) { return 0; }

static void write_seed(const char *folder, const char *name) {
  uint8_t *data = nullptr;
  size_t size = 0;
  if (!os_chain_file_write("/tmp", &data, &size)) return;
  std::string path = std::string(folder) + "/" + name;
  if (FILE *f = fopen(path.c_str(), "wb")) fwrite(data, 1, size, f), fclose(f);
  free(data);
}

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  plat_message_box_set_hook(answer_box);
  rt_init_tables(0, nullptr);
  if (const char *folder = getenv("CHAIN_FUZZ_SEEDS")) {
    write_seed(folder, "text80x25");
    scr_width(0, 40, 25, 3);
    write_seed(folder, "text40x25");
    scr_screen(13, 0, 0, 0, 0, 1);
    write_seed(folder, "mode13");
    int32_t image = scr_new_image(64, 48, 32, true);
    scr_screen(image, 0, 0, 0, 0, 1);
    write_seed(folder, "image32");
    scr_screen(0, 0, 0, 0, 0, 1);
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  bool accepted = os_chain_file_check(data, size);
  int32_t mode_before = scr_image_at(page_table[0])->mode;
  char *directory = nullptr;
  bool applied = os_chain_file_apply(data, size, &directory);
  if (applied != accepted) __builtin_trap();
  if (!applied && (directory || scr_image_at(page_table[0])->mode != mode_before)) __builtin_trap();
  free(directory);
  if (applied) {  // a program receives one file; the run's next input starts afresh
    scr_screen(0, 0, 0, 0, 0, 1);
    scr_free_user_images();
  }
  pending_error.store(0);
  event_pending.store(0);
  return 0;
}
