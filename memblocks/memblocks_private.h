// Validity and range tests shared by the block operations.
#pragma once

#include "memblocks/memblocks.h"

// The block names a lock record (null or forged pointers are not dereferenced).
inline bool mem_has_lock(const MemBlock *b) { return b->lock && mem_lock_is_record(b->lock); }
inline bool mem_valid(const MemBlock *b) { return mem_has_lock(b) && b->lock->lock_id == b->block_lock_id; }

// [address, address + n) lies inside the block; no sum can wrap.
inline bool mem_inside(const MemBlock *b, uintptr_t address, int64_t n) {
  if (n < 0 || b->size < 0 || address < b->offset) return false;
  uint64_t from = address - b->offset;
  return uint64_t(n) <= uint64_t(b->size) && from <= uint64_t(b->size) - uint64_t(n);
}
