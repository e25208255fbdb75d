// Making blocks (by address, by allocation, over variables), the validity test,
// freeing, and the check under every typed read and write.
#include "memblocks/memblocks_private.h"

#include "errors/errors.h"

#include <cstdlib>
#include <cstring>

constexpr int32_t ERR_SCRATCH_MEMORY = 518;

static MemBlock region(uintptr_t offset, int64_t size, MemLock *lock, int32_t type) {
  return MemBlock{offset, size, lock->lock_id, lock, type, 1, -1};
}

MemBlock mem_from_address(uintptr_t address, int64_t size) {
  MemLock *lock = mem_lock_take();
  if (err_pending()) return region(0, 0, lock, 0);
  if (size < 0) {
    err_raise(301);
    return region(0, 0, lock, 0);
  }
  return region(address, size, lock, MEM_TYPE_REGION);
}

MemBlock mem_allocate(int64_t size) {
  MemLock *lock = mem_lock_take();
  if (err_pending()) return region(0, 0, lock, 0);
  if (size < 0) {
    err_raise(5);
    return region(0, 0, lock, MEM_TYPE_REGION);
  }
  if (size == 0) return region(1, 0, lock, MEM_TYPE_REGION);  // non-null, never dereferenced
  void *memory = malloc(size_t(size));
  if (!memory) return region(0, 0, lock, MEM_TYPE_REGION);  // no error: an empty block
  lock->lock_kind = MEM_LOCK_OWNED;
  lock->owned_memory = memory;
  return region(reinterpret_cast<uintptr_t>(memory), size, lock, MEM_TYPE_REGION);
}

MemBlock mem_of_variable(const void *address, int64_t size, int32_t type, int32_t element_size, MemLock *lock) {
  return MemBlock{reinterpret_cast<uintptr_t>(address), size, lock ? lock->lock_id : MEM_FREED_ID, lock, type, element_size, -1};
}

int32_t mem_exists(const MemBlock *block) { return mem_valid(block) ? -1 : 0; }

void mem_free(MemBlock *block) {
  if (err_pending()) return;
  if (!mem_has_lock(block)) {
    err_raise(309);
    return;
  }
  if (block->lock->lock_id != block->block_lock_id) {
    err_raise(307);
    return;
  }
  // image, scope and array locks belong to their owner and stay alive
  if (block->lock->lock_kind == MEM_LOCK_FOREIGN || block->lock->lock_kind == MEM_LOCK_OWNED) mem_lock_release(block->lock);
  block->block_lock_id = MEM_FREED_ID;
}

// The bytes a refused access reads or writes instead of program memory.
static void *scratch_buffer(int64_t n) {
  static void *buffer;
  static int64_t capacity;
  if (n < 1) n = 1;
  if (n > capacity) {
    free(buffer);
    buffer = malloc(size_t(n));
    capacity = buffer ? n : 0;
    if (!buffer) {
      err_raise(ERR_SCRATCH_MEMORY);
      return nullptr;  // not reached: the error is fatal
    }
  }
  memset(buffer, 0, size_t(n));
  return buffer;
}

void *mem_access_address(const MemBlock *block, uintptr_t address, int64_t n) {
  if (err_pending()) return scratch_buffer(n);
  if (!mem_has_lock(block)) {
    err_raise(309);
  } else if (!mem_valid(block)) {
    err_raise(308);
  } else if (!mem_inside(block, address, n)) {
    err_raise(300);
  } else {
    return reinterpret_cast<void *>(address);
  }
  return scratch_buffer(n);
}
