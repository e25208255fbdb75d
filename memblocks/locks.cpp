// The lock pool: records handed out from blocks that are never freed, reused from a
// free stack; every lock gets a fresh identity from lock_counter.
#include "memblocks/memblocks.h"

#include "errors/errors.h"

#include <cstdlib>

constexpr int32_t ERR_LOCK_MEMORY = 518;  // fatal: the pool or its free stack cannot grow
constexpr int32_t FREE_STACK_FIRST = 1000;

uint64_t lock_counter = MEM_FIRST_LOCK_ID - 1;

static MemLock first_block[MEM_LOCK_BLOCK_RECORDS];  // zero at static initialisation
static MemLock **extra_blocks;                       // blocks after the first, in order
static int32_t extra_count, extra_capacity;
static MemLock *current_block = first_block;
static int32_t current_used;
static MemLock **lock_free_stack;
static int32_t free_top, free_capacity;

static bool new_pool_block() {
  if (extra_count == extra_capacity) {
    int32_t grown = extra_capacity ? extra_capacity * 2 : 16;
    void *list = realloc(extra_blocks, size_t(grown) * sizeof(MemLock *));
    if (!list) return false;
    extra_blocks = static_cast<MemLock **>(list);
    extra_capacity = grown;
  }
  MemLock *block = static_cast<MemLock *>(calloc(MEM_LOCK_BLOCK_RECORDS, sizeof(MemLock)));
  if (!block) return false;
  extra_blocks[extra_count++] = block;
  current_block = block;
  current_used = 0;
  return true;
}

MemLock *mem_lock_take() {
  MemLock *lock;
  if (free_top > 0) {
    lock = lock_free_stack[--free_top];
  } else {
    if (current_used == MEM_LOCK_BLOCK_RECORDS && !new_pool_block()) {
      err_raise(ERR_LOCK_MEMORY);
      return first_block;  // not reached: the error is fatal
    }
    lock = &current_block[current_used++];
  }
  lock->lock_id = ++lock_counter;
  lock->lock_kind = MEM_LOCK_FOREIGN;
  lock->owned_memory = nullptr;
  return lock;
}

void mem_lock_release(MemLock *lock) {
  if (!lock || lock->lock_id == 0) return;  // a second release would stack the record twice
  lock->lock_id = 0;
  if (lock->lock_kind == MEM_LOCK_OWNED) free(lock->owned_memory);
  lock->owned_memory = nullptr;
  if (free_top == free_capacity) {
    int32_t grown = free_capacity ? free_capacity * 2 : FREE_STACK_FIRST;
    void *stack = realloc(lock_free_stack, size_t(grown) * sizeof(MemLock *));
    if (!stack) {
      err_raise(ERR_LOCK_MEMORY);
      return;
    }
    lock_free_stack = static_cast<MemLock **>(stack);
    free_capacity = grown;
  }
  lock_free_stack[free_top++] = lock;
}

static bool in_block(const MemLock *block, const MemLock *lock) {
  uintptr_t start = reinterpret_cast<uintptr_t>(block), at = reinterpret_cast<uintptr_t>(lock);
  return at >= start && at < start + sizeof(MemLock) * MEM_LOCK_BLOCK_RECORDS && (at - start) % sizeof(MemLock) == 0;
}

bool mem_lock_is_record(const MemLock *lock) {
  if (in_block(first_block, lock)) return true;
  for (int32_t i = 0; i < extra_count; i++)
    if (in_block(extra_blocks[i], lock)) return true;
  return false;
}

MemLock *mem_lock_current_block() { return current_block; }
