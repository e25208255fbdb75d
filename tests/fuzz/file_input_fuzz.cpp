// Fuzz target: INPUT #, LINE INPUT # and INPUT$ over arbitrary file contents. The first
// byte picks the order of the reads; the reader must never move past the data, and
// every read either makes progress or meets the end.
#include "fuzz_support.h"

#include "core/core.h"
#include "files/files.h"

#include <unistd.h>

#include <cstdio>
#include <string>

int64_t rt_clock_ms() { return 0; }
std::atomic<uint8_t> exit_in_progress{0};
RtFieldStore field_store_handler = nullptr;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  fuzz_init_once();
  if (size < 1) return 0;
  static const std::string name = "/tmp/file_input_fuzz." + std::to_string(getpid());
  FILE *f = fopen(name.c_str(), "wb");
  if (!f) return 0;
  fwrite(data + 1, 1, size - 1, f);
  fclose(f);
  uint32_t mark = temp_count;
  RtString *target = rtstr_new(0, false);
  file_open(rtstr_from_cstr(name.c_str()), FILE_INPUT, 0, 0, 1, 0, false);
  if (fuzz_end_input(mark) != 0) __builtin_trap();
  const FileSlot *slot = &file_slots[file_slot_of(1)];
  static const uint32_t types[] = {16, 32, 64, 0x10000000u | 8, 0x20000000u | 32, 0x20000000u | 64};
  uint8_t order = data[0];
  for (int round = 0; round < 100000 && !file_eof(1); round++) {
    uint64_t before = slot->position;
    int which = (order >> (round % 4 * 2)) & 3;
    if (which == 0) file_input_string(1, target);
    else if (which == 1) file_line_input(1, target);
    else if (which == 2) file_input_chars(int32_t(order % 7 + 1), 1);
    else {
      int64_t value[2] = {};
      file_input_number(1, value, types[round % 6]);
    }
    uint32_t code = fuzz_end_input(mark);
    if (slot->position > size - 1) __builtin_trap();
    if (code == 0 && slot->position == before) __builtin_trap();
    if (code != 0 && code != 6 && code != 62) __builtin_trap();
  }
  file_close(1, true);
  rtstr_free(target);
  fuzz_end_input(mark);
  return 0;
}
