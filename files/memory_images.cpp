// BSAVE and BLOAD: a region of conventional memory to a file behind a seven-byte
// header, and such a file back into conventional memory.
#include "errors/errors.h"
#include "files/files.h"
#include "files/fs_private.h"
#include "platform/file_system.h"
#include "strings/strings.h"

#include <atomic>
#include <cstdlib>

// Other threads write the BIOS bytes (tick counter, keyboard buffer) in the same
// memory: every byte is read and written as an atomic.
static std::atomic_ref<uint8_t> memory_byte(int32_t address) {
  return std::atomic_ref<uint8_t>(conventional_memory[address]);
}

static bool in_word_range(int32_t value) { return value >= -65536 && value <= 65535; }

static int32_t segment_base() { return int32_t(current_segment - conventional_memory); }

constexpr int32_t CHUNK = 4096;

static bool write_region(int32_t file, int32_t start, int32_t count) {
  uint8_t chunk[CHUNK];
  for (int32_t done = 0; done < count;) {
    int32_t n = count - done < CHUNK ? count - done : CHUNK;
    for (int32_t i = 0; i < n; i++) chunk[i] = memory_byte(start + done + i).load(std::memory_order_relaxed);
    if (!plat_fs_write(file, chunk, size_t(n))) return false;
    done += n;
  }
  return true;
}

void file_bsave(RtString *name, int32_t offset, int32_t length) {
  if (err_pending()) return;
  if (!in_word_range(offset) || length < -65536 || length > 65536) {
    err_raise(6);
    return;
  }
  int32_t count = length == 65536 ? 65536 : length & 0xFFFF;
  int32_t start = segment_base() + (offset & 0xFFFF);
  if (!file_image_region_fits(start, count)) {  // checked before the file is touched
    err_raise(5);
    return;
  }
  bool exists = false;
  char *path = file_system_path(name, &exists);
  int32_t file = path ? plat_fs_create(path) : -1;
  free(path);
  if (file < 0) {
    err_raise(64);
    return;
  }
  uint8_t header[IMAGE_HEADER_SIZE];
  file_image_header(header, segment_base() >> 4, offset & 0xFFFF, count);
  bool written = plat_fs_write(file, header, sizeof header) && write_region(file, start, count);
  if (!plat_fs_close(file) || !written) err_raise(61);  // a short image is never reported as saved
}

// Reads up to count bytes to conventional memory at start; the number stored.
static int32_t read_region(int32_t file, int32_t start, int32_t count) {
  uint8_t chunk[CHUNK];
  int32_t done = 0;
  while (done < count) {
    int32_t wanted = count - done < CHUNK ? count - done : CHUNK;
    int32_t n = int32_t(plat_fs_read(file, chunk, size_t(wanted)));
    for (int32_t i = 0; i < n; i++) memory_byte(start + done + i).store(chunk[i], std::memory_order_relaxed);
    done += n;
    if (n < wanted) break;
  }
  return done;
}

void file_bload(RtString *name, int32_t offset, bool offset_given) {
  if (err_pending()) return;
  if (offset_given && !in_word_range(offset)) {
    err_raise(6);
    return;
  }
  char *path = file_system_path(name, nullptr);
  int64_t size = 0;
  int32_t file = path ? plat_fs_open_read(path, &size) : -1;
  free(path);
  if (file < 0) {
    err_raise(53);
    return;
  }
  uint8_t header[IMAGE_HEADER_SIZE];
  int32_t got = int32_t(plat_fs_read(file, header, sizeof header));
  ImagePlan plan{};
  int32_t error = file_image_plan(header, got, size, segment_base(), offset & 0xFFFF, offset_given, &plan);
  if (!error && read_region(file, plan.destination, plan.length) < plan.length) error = 54;
  plat_fs_close(file);
  if (error) err_raise(error);
}
