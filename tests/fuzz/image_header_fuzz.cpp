// Fuzz target: BLOAD's header reader. Whatever the header, file size, DEF SEG base
// and offset, an accepted plan must lie inside conventional memory; the plan's bytes
// are written to a buffer of exactly that size, so AddressSanitizer sees any overrun.
#include "files/files.h"
#include "strings/strings.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static uint8_t *memory = static_cast<uint8_t *>(malloc(CONVENTIONAL_MEMORY_SIZE));
  struct {
    int64_t file_size;
    int32_t base, offset;
    uint8_t given;
  } args{};
  size_t header_length = size < IMAGE_HEADER_SIZE ? size : IMAGE_HEADER_SIZE;
  size_t rest = size - header_length;
  memcpy(&args, data + header_length, rest < sizeof args ? rest : sizeof args);
  ImagePlan plan{};
  int32_t error = file_image_plan(data, int32_t(header_length), args.file_size, args.base, args.offset, args.given & 1, &plan);
  if (error != 0) {
    if (error != 5 && error != 54) __builtin_trap();
    return 0;
  }
  if (header_length < size_t(IMAGE_HEADER_SIZE) || data[0] != IMAGE_MARKER) __builtin_trap();
  if (plan.destination < 0 || plan.length < 0) __builtin_trap();
  memset(memory + plan.destination, 0xA5, size_t(plan.length));
  return 0;
}
