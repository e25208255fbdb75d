// Memory blocks: locks that stand for the lifetime of a region of memory, and the
// blocks through which a program reads, writes, fills and copies such regions.
#pragma once

#include <cstdint>

// Lock kinds: who owns the memory a lock stands for.
constexpr int32_t MEM_LOCK_FOREIGN = 0;  // a region the block does not own
constexpr int32_t MEM_LOCK_OWNED = 1;    // memory allocated for the block, freed with it
constexpr int32_t MEM_LOCK_IMAGE = 2;
constexpr int32_t MEM_LOCK_SCOPE = 3;    // a procedure's (or the main program's) variables
constexpr int32_t MEM_LOCK_ARRAY = 4;    // one array's data

struct MemLock {
  uint64_t lock_id;     // identity while alive; 0 once released
  int32_t lock_kind;
  void *owned_memory;   // kind 1 only
};

// Addresses are pointer-sized on this platform (64 bits), and so are sizes: an
// image may hold more than 2 GiB of pixels.
struct MemBlock {
  uintptr_t offset;        // first byte of the region
  int64_t size;            // bytes in the region
  uint64_t block_lock_id;  // the lock's identity when the block was made
  MemLock *lock;           // null for a block that was never made
  int32_t mem_type;        // 16384 address or allocation, 3200 + bytes per pixel for images
  int32_t element_size;
  int32_t image_handle;    // -index for an image block, -1 otherwise
};

constexpr uint64_t MEM_FIRST_LOCK_ID = 0x40000000u;  // the first identity handed out
constexpr uint64_t MEM_FREED_ID = 0x3FFFFFFDu;       // below every identity ever issued
constexpr int32_t MEM_TYPE_REGION = 16384;
constexpr int32_t MEM_TYPE_IMAGE = 3200;
constexpr int32_t MEM_LOCK_BLOCK_RECORDS = 10000;

extern uint64_t lock_counter;  // the identity last handed out

// A new live lock (from the free stack first); the caller sets its kind.
MemLock *mem_lock_take();
// Ends a lock: kind 1 frees its memory; the record goes back to the free stack.
void mem_lock_release(MemLock *lock);
// True when the pointer is a record of the lock pool (a block's lock may have been
// forged from raw bytes; nothing else is dereferenced).
bool mem_lock_is_record(const MemLock *lock);
// The first record of the current pool block: the lock of blocks that failed.
MemLock *mem_lock_current_block();

MemBlock mem_from_address(uintptr_t address, int64_t size);
MemBlock mem_allocate(int64_t size);
MemBlock mem_of_variable(const void *address, int64_t size, int32_t type, int32_t element_size, MemLock *lock);
MemBlock mem_of_image(int32_t image, bool given);
int32_t mem_exists(const MemBlock *block);  // -1 valid, 0 otherwise
void mem_free(MemBlock *block);
// The address a typed read or write of n bytes may use: the given one when inside a
// valid block, else (error raised) a zero-filled scratch buffer of n bytes.
void *mem_access_address(const MemBlock *block, uintptr_t address, int64_t n);
void mem_fill(const MemBlock *block, uintptr_t address, int64_t length, const void *pattern, int32_t pattern_length);
void mem_fill_raw(uintptr_t address, int64_t length, const void *pattern, int32_t pattern_length);
void mem_copy(const MemBlock *source, uintptr_t source_address, int64_t length, const MemBlock *dest,
              uintptr_t dest_address);

// The lock of an image's pixels ends when the image is released or its buffer replaced.
struct ImageSurface;
void mem_image_unlock(ImageSurface *image);
