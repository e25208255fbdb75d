// Filling a region with a repeated pattern and copying between blocks, each refused
// with its memory-block error when a block is gone or a range leaves it.
#include "memblocks/memblocks_private.h"

#include "errors/errors.h"

#include <cstring>

void mem_fill_raw(uintptr_t address, int64_t length, const void *pattern, int32_t pattern_length) {
  if (length <= 0 || pattern_length <= 0) return;
  uint8_t *to = reinterpret_cast<uint8_t *>(address);
  if (pattern_length == 1) {
    memset(to, *static_cast<const uint8_t *>(pattern), size_t(length));
    return;
  }
  // one pattern, then copies of what is written; every copy starts at a whole number
  // of patterns, so the phase holds even for the last, partial one
  int64_t done = length < pattern_length ? length : pattern_length;
  memcpy(to, pattern, size_t(done));
  while (done < length) {
    int64_t step = done < length - done ? done : length - done;
    memcpy(to + done, to, size_t(step));
    done += step;
  }
}

void mem_fill(const MemBlock *block, uintptr_t address, int64_t length, const void *pattern, int32_t pattern_length) {
  if (err_pending()) return;
  if (!mem_has_lock(block)) err_raise(309);
  else if (!mem_valid(block)) err_raise(308);
  else if (length < 0 || pattern_length <= 0) err_raise(301);
  else if (!mem_inside(block, address, length)) err_raise(300);
  else mem_fill_raw(address, length, pattern, pattern_length);
}

static int32_t copy_error(const MemBlock *source, uintptr_t source_address, int64_t length, const MemBlock *dest,
                          uintptr_t dest_address) {
  bool has_source = mem_has_lock(source), has_dest = mem_has_lock(dest);
  if (!has_source || !has_dest) return has_source ? 311 : has_dest ? 310 : 312;
  bool source_valid = mem_valid(source), dest_valid = mem_valid(dest);
  if (!source_valid && !dest_valid) return 313;
  if (!source_valid) return 305;
  if (!dest_valid) return 306;
  if (length < 0) return 301;
  bool source_in = mem_inside(source, source_address, length), dest_in = mem_inside(dest, dest_address, length);
  if (!source_in) return dest_in ? 302 : 304;
  return dest_in ? 0 : 303;
}

void mem_copy(const MemBlock *source, uintptr_t source_address, int64_t length, const MemBlock *dest,
              uintptr_t dest_address) {
  if (err_pending()) return;
  if (int32_t code = copy_error(source, source_address, length, dest, dest_address)) {
    err_raise(code);
    return;
  }
  if (length > 0)
    memmove(reinterpret_cast<void *>(dest_address), reinterpret_cast<const void *>(source_address), size_t(length));
}
