// The seven-byte header of memory-image files: written by BSAVE, read and checked by
// BLOAD before a single byte reaches the emulated memory.
#include "files/files.h"
#include "strings/strings.h"

static int32_t word_at(const uint8_t *bytes) { return bytes[0] | bytes[1] << 8; }

bool file_image_region_fits(int64_t start, int64_t length) {
  return start >= 0 && length >= 0 && start <= CONVENTIONAL_MEMORY_SIZE && length <= CONVENTIONAL_MEMORY_SIZE - start;
}

void file_image_header(uint8_t header[IMAGE_HEADER_SIZE], int32_t segment, int32_t offset, int32_t length) {
  header[0] = IMAGE_MARKER;
  header[1] = uint8_t(segment);
  header[2] = uint8_t(segment >> 8);
  header[3] = uint8_t(offset);
  header[4] = uint8_t(offset >> 8);
  header[5] = uint8_t(length);  // 65,536 is stored as 0
  header[6] = uint8_t(length >> 8);
}

int32_t file_image_plan(const uint8_t *header, int32_t header_length, int64_t file_size, int32_t segment_base,
                        int32_t offset, bool offset_given, ImagePlan *plan) {
  if (header_length < IMAGE_HEADER_SIZE || header[0] != IMAGE_MARKER) return 54;
  int64_t length = word_at(header + 5);
  if (length == 0) {
    // BSAVE writes 65,536 as 0: the rest of the file, when it holds more than 65,535.
    length = file_size > IMAGE_HEADER_SIZE + 65535 ? file_size - IMAGE_HEADER_SIZE : 0;
  }
  int64_t destination = offset_given ? int64_t(segment_base) + (offset & 0xFFFF)
                                     : int64_t(word_at(header + 1)) * 16 + word_at(header + 3);
  // The top segments reach a few bytes past the emulated megabyte: refused, not clipped.
  if (!file_image_region_fits(destination, length)) return 5;
  plan->destination = int32_t(destination);
  plan->length = int32_t(length);
  return 0;
}
