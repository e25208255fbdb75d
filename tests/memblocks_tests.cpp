// Memory blocks: lock identities and the pool, every refusal with its code and its
// critical box, fills of odd sizes, overlapping copies, image and scope locks.
#include "fixture.h"
#include "core/core.h"
#include "errors/errors.h"
#include "memblocks/memblocks.h"
#include "screen/screen.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

// Also clears pending_error, because most checks below read it to see whether an operation raised
// a code.
void start() {
  rt_test_init();
  pending_error.store(0);
}

// Blocks hold addresses as integers, so pointers are converted to uintptr_t before being passed as
// offsets.
uintptr_t at(const void *p) { return reinterpret_cast<uintptr_t>(p); }

// Returns the block after mem_free has updated it, so it carries the freed identity and stands for
// a block freed in the past.
MemBlock freed_block(int64_t size) {
  MemBlock b = mem_allocate(size);
  mem_free(&b);
  return b;
}

TEST(MemLocks, IdentitiesCountUpAndReleasedRecordsComeBackLastFirst) {
  // Identities count up from MEM_FIRST_LOCK_ID, and release zeroes a record's lock_id. Released
  // records come back in LIFO order, each with a new identity. The double release must not push
  // the record twice, or the two takes that follow would return the same record.
  start();
  MemLock *a = mem_lock_take();
  EXPECT_EQ(a->lock_id, MEM_FIRST_LOCK_ID) << "the first lock of the process";
  MemLock *b = mem_lock_take();
  EXPECT_EQ(b->lock_id, MEM_FIRST_LOCK_ID + 1);
  mem_lock_release(a);
  mem_lock_release(b);
  EXPECT_EQ(a->lock_id, 0u);
  MemLock *c = mem_lock_take();
  EXPECT_EQ(c, b) << "last released, first reused";
  EXPECT_EQ(c->lock_id, MEM_FIRST_LOCK_ID + 2) << "a reused record never gets an old identity";
  mem_lock_release(c);
  mem_lock_release(c);  // a second release must not stack the record twice
  EXPECT_NE(mem_lock_take(), mem_lock_take());
}

TEST(MemLocks, PoolGrowsByWholeBlocksThatStayRecords) {
  // Takes records until the current block changes, which happens within MEM_LOCK_BLOCK_RECORDS + 1
  // takes. The last record taken heads the new block. mem_lock_is_record accepts records from any
  // block and rejects a stack object or a pointer into the middle of a record.
  start();
  std::vector<MemLock *> taken;
  const MemLock *first = mem_lock_current_block();
  while (mem_lock_current_block() == first) taken.push_back(mem_lock_take());
  EXPECT_LE(taken.size(), size_t(MEM_LOCK_BLOCK_RECORDS) + 1) << "10,000 records, then one of the new block";
  EXPECT_EQ(mem_lock_current_block(), taken.back()) << "a new block when the current one is used up";
  for (int i = 0; i < 5; i++) taken.push_back(mem_lock_take());
  for (MemLock *lock : taken) ASSERT_TRUE(mem_lock_is_record(lock));
  MemLock forged[1];
  EXPECT_FALSE(mem_lock_is_record(forged));
  EXPECT_FALSE(mem_lock_is_record(reinterpret_cast<MemLock *>(reinterpret_cast<char *>(taken[3]) + 4))) << "inside a record";
}

TEST(MemBlocks, MadeBlocksCarryTheirFields) {
  // mem_exists returns -1 for a live block and 0 for a freed block or one never made. An
  // allocation of 0 bytes gets offset 1 and is still live. An owned lock keeps the allocated
  // memory, and mem_free marks the block with MEM_FREED_ID.
  start();
  uint8_t bytes[16];
  MemBlock by_address = mem_from_address(at(bytes), 16);
  EXPECT_EQ(by_address.offset, at(bytes));
  EXPECT_EQ(by_address.size, 16);
  EXPECT_EQ(by_address.mem_type, MEM_TYPE_REGION);
  EXPECT_EQ(by_address.element_size, 1);
  EXPECT_EQ(by_address.image_handle, -1);
  EXPECT_EQ(by_address.lock->lock_kind, MEM_LOCK_FOREIGN);
  EXPECT_EQ(mem_exists(&by_address), -1);
  MemBlock empty = mem_allocate(0);
  EXPECT_EQ(empty.offset, 1u) << "non-null, never dereferenced";
  EXPECT_EQ(empty.size, 0);
  EXPECT_EQ(mem_exists(&empty), -1);
  MemBlock owned = mem_allocate(100);
  EXPECT_EQ(owned.lock->lock_kind, MEM_LOCK_OWNED);
  EXPECT_EQ(owned.lock->owned_memory, reinterpret_cast<void *>(owned.offset));
  MemBlock never{};
  EXPECT_EQ(mem_exists(&never), 0);
  mem_free(&owned);
  EXPECT_EQ(owned.block_lock_id, MEM_FREED_ID);
  EXPECT_EQ(mem_exists(&owned), 0);
  EXPECT_EQ(pending_error.load(), 0u);
}

// Each case prepares its blocks in the test and then runs one operation, which must
// raise the code; critical codes must also end the program through their box with 0.
struct RefusalCase {
  // what labels the case, code is the value expected in pending_error, and run performs the single
  // operation.
  const char *what;
  int32_t code;
  std::function<void()> run;
};

TEST(MemBlocks, EveryRefusalRaisesItsCodeAndCriticalOnesEndTheProgram) {
  start();
  // Static, so the capture-less lambdas below can use it, and so it starts zeroed for the final
  // no-write check. valid covers bytes 0 to 9, and other covers bytes 16 to 31.
  static uint8_t bytes[32];
  MemBlock valid = mem_from_address(at(bytes), 10);
  MemBlock other = mem_from_address(at(bytes) + 16, 16);
  MemBlock freed = freed_block(10), freed2 = freed_block(10), never{};
  MemBlock empty = mem_allocate(0);
  MemBlock forged = valid;
  // The fake lock copies valid's identity but is not a pool record, so freeing through it raises
  // 309 rather than succeeding.
  MemLock fake{valid.block_lock_id, 0, nullptr};
  forged.lock = &fake;
  MemLock *scope = mem_lock_take();
  scope->lock_kind = MEM_LOCK_SCOPE;
  static double local;
  MemBlock of_local = mem_of_variable(&local, sizeof local, 8 + 256, 8, scope);
  // Releasing the scope lock ends every block made from it, so of_local now raises 308.
  mem_lock_release(scope);  // the FUNCTION returned
  const uintptr_t v = valid.offset, o = other.offset;
  const uint32_t pattern = 0xDDCCBBAA;
  // Bounds cases end one byte out: v + 7 with 4 bytes ends at 11, past 10, and o + 7 with 10 bytes
  // ends at 17, past 16. Where both blocks are bad, a missing lock outranks a freed one (311), and
  // a freed source outranks a negative length (305).
  const std::vector<RefusalCase> cases = {
      {"block of address and size -1", 301, [] { mem_from_address(at(bytes), -1); }},
      {"allocation of -1 bytes", 5, [] { mem_allocate(-1); }},
      {"fill of 1 byte in a 0-byte block", 300, [&] { mem_fill(&empty, empty.offset, 1, &pattern, 1); }},
      {"second free", 307, [&] { mem_free(&freed); }},
      {"free of a block never made", 309, [&] { mem_free(&never); }},
      {"free of a forged lock", 309, [&] { mem_free(&forged); }},
      {"read of a FUNCTION's local after the return", 308, [&] { mem_access_address(&of_local, of_local.offset, 8); }},
      {"read through a freed block", 308, [&] { mem_access_address(&freed, freed.offset, 1); }},
      {"read through a block never made", 309, [&] { mem_access_address(&never, 0, 1); }},
      {"read one byte past the end", 300, [&] { mem_access_address(&valid, v + 7, 4); }},
      {"read before the start", 300, [&] { mem_access_address(&valid, v - 1, 1); }},
      {"read whose end wraps the address space", 300, [&] { mem_access_address(&valid, UINTPTR_MAX - 1, 4); }},
      {"fill of a block never made", 309, [&] { mem_fill(&never, 0, 1, &pattern, 1); }},
      {"fill of a freed block", 308, [&] { mem_fill(&freed, freed.offset, 1, &pattern, 1); }},
      {"fill with a negative length", 301, [&] { mem_fill(&valid, v, -1, &pattern, 1); }},
      {"fill with an empty pattern", 301, [&] { mem_fill(&valid, v, 1, &pattern, 0); }},
      {"fill past the end", 300, [&] { mem_fill(&valid, v + 1, 10, &pattern, 4); }},
      {"copy from a freed block", 305, [&] { mem_copy(&freed, freed.offset, 10, &valid, v); }},
      {"copy to a freed block", 306, [&] { mem_copy(&valid, v, 10, &freed, freed.offset); }},
      {"copy between freed blocks", 313, [&] { mem_copy(&freed, freed.offset, 10, &freed2, freed2.offset); }},
      {"copy from a block never made", 310, [&] { mem_copy(&never, 0, 1, &valid, v); }},
      {"copy to a block never made", 311, [&] { mem_copy(&valid, v, 1, &never, 0); }},
      {"copy between blocks never made", 312, [&] { mem_copy(&never, 0, 1, &never, 0); }},
      {"missing lock before freed", 311, [&] { mem_copy(&freed, freed.offset, 1, &never, 0); }},
      {"freed before a negative length", 305, [&] { mem_copy(&freed, freed.offset, -1, &valid, v); }},
      {"copy of a negative length", 301, [&] { mem_copy(&valid, v, -1, &other, o); }},
      {"copy from past the source", 302, [&] { mem_copy(&valid, v + 5, 6, &other, o); }},
      {"copy to past the destination", 303, [&] { mem_copy(&valid, v, 10, &other, o + 7); }},
      {"copy with both ranges outside", 304, [&] { mem_copy(&valid, v + 1, 10, &other, o + 7); }},
  };
  for (const RefusalCase &c : cases) {
    pending_error.store(0);
    c.run();
    EXPECT_EQ(pending_error.load(), uint32_t(c.code)) << c.what;
    pending_error.store(0);
    if (c.code >= 300) {
      EXPECT_EXIT(RT_STMT(7, c.run()), testing::ExitedWithCode(0),
                  "Critical Error #" + std::to_string(c.code) + "\nLine:7\n" + err_message(c.code))
          << c.what;
    }
  }
  // The pattern bytes are all nonzero, so a refused fill landing on these zeroed bytes would show.
  EXPECT_EQ(bytes[0] | bytes[9] | bytes[16], 0) << "no refused operation wrote";
}

TEST(MemBlocks, BoundariesThatAreInsideAreAccepted) {
  // A range that ends on the last byte, a zero-length range at the end, a zero-length fill of an
  // empty block and a whole-block self-copy all raise nothing.
  start();
  uint8_t bytes[10] = {};
  MemBlock b = mem_from_address(at(bytes), 10);
  MemBlock empty = mem_allocate(0);
  EXPECT_EQ(mem_access_address(&b, at(bytes) + 6, 4), bytes + 6) << "ends on the last byte";
  EXPECT_EQ(mem_access_address(&b, at(bytes) + 10, 0), bytes + 10) << "nothing at the end";
  mem_fill(&empty, empty.offset, 0, "x", 1);
  mem_copy(&b, at(bytes), 10, &b, at(bytes));
  EXPECT_EQ(pending_error.load(), 0u);
}

TEST(MemBlocks, RefusedAccessGetsZeroedScratchInsteadOfProgramMemory) {
  start();
  uint8_t bytes[8];
  memset(bytes, 0x5A, sizeof bytes);
  MemBlock b = mem_from_address(at(bytes), 4);
  for (int round = 0; round < 2; round++) {
    // The range 2 to 6 runs past the 4-byte block. The result points at scratch, not at bytes. The
    // second round still reads zeros after the first round wrote 0xFF, so the scratch is cleared
    // on each refusal.
    uint8_t *p = static_cast<uint8_t *>(mem_access_address(&b, at(bytes) + 2, 4));
    EXPECT_NE(p, bytes + 2);
    for (int i = 0; i < 4; i++) EXPECT_EQ(p[i], 0) << "round " << round;
    memset(p, 0xFF, 4);  // the write that follows the check
  }
  for (uint8_t byte : bytes) EXPECT_EQ(byte, 0x5A);
  EXPECT_EQ(pending_error.load(), 300u);
}

TEST(MemFill, PatternsRepeatWithTheirPhaseForOddLengths) {
  start();
  const uint8_t pattern[32] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16,
                               17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32};
  uint8_t bytes[80];
  // Starting one byte into the array leaves guard bytes on both sides: bytes[0], and bytes[1 +
  // length], which is at most bytes[78].
  MemBlock b = mem_from_address(at(bytes) + 1, 77);  // an odd start
  for (int32_t width : {1, 2, 3, 4, 8, 32})
    for (int64_t length : {0, 1, 3, 7, 10, 13, 31, 33, 64, 77}) {
      memset(bytes, 0xEE, sizeof bytes);
      mem_fill(&b, b.offset, length, pattern, width);
      ASSERT_EQ(pending_error.load(), 0u);
      // Byte i of the fill is pattern[i % width]. A length that is not a multiple of the width
      // ends partway through the pattern.
      for (int64_t i = 0; i < length; i++) ASSERT_EQ(bytes[1 + i], pattern[i % width]) << width << " " << length << " " << i;
      EXPECT_EQ(bytes[0], 0xEE);
      EXPECT_EQ(bytes[1 + length], 0xEE) << "nothing past the length " << length;
    }
  const uint8_t ten[10] = {1, 2, 3, 4, 1, 2, 3, 4, 1, 2};
  memset(bytes, 0, sizeof bytes);
  mem_fill(&b, b.offset, 10, pattern, 4);
  EXPECT_EQ(memcmp(bytes + 1, ten, 10), 0) << "10 bytes of a 4-byte pattern: twice and two bytes";
}

TEST(MemCopy, OverlappingRegionsMoveAsByMemmove) {
  start();
  struct Case {
    int from, to, length;
  };
  // The cases cover overlaps in both directions, a copy onto itself, adjacent ranges ({0, 10, 10})
  // and a zero length. Each is compared against memmove on an identical copy.
  const Case cases[] = {{0, 3, 10}, {3, 0, 10}, {0, 1, 19}, {1, 0, 19}, {5, 5, 7}, {0, 10, 10}, {2, 9, 0}};
  uint8_t bytes[20], expected[20];
  MemBlock b = mem_from_address(at(bytes), 20);
  for (const Case &c : cases) {
    for (int i = 0; i < 20; i++) bytes[i] = expected[i] = uint8_t(i + 1);
    memmove(expected + c.to, expected + c.from, size_t(c.length));
    mem_copy(&b, at(bytes) + c.from, c.length, &b, at(bytes) + c.to);
    EXPECT_EQ(memcmp(bytes, expected, 20), 0) << c.from << " -> " << c.to << " x " << c.length;
  }
  EXPECT_EQ(pending_error.load(), 0u);
}

TEST(MemImage, BlockCoversThePixelsUntilTheImageIsReleased) {
  start();
  int32_t handle = scr_new_image(20, 10, 32, true);
  // Image handles are below -1, and scr_image_at takes the negated handle.
  ASSERT_LT(handle, -1);
  MemBlock b = mem_of_image(handle, true);
  const ImageSurface *image = scr_image_at(-handle);
  EXPECT_EQ(b.offset, at(image->pixels));
  // 20 × 10 pixels at 4 bytes for 32 bits gives 800 bytes.
  EXPECT_EQ(b.size, 20 * 10 * 4);
  EXPECT_EQ(b.mem_type, 3204);
  EXPECT_EQ(b.element_size, 4);
  EXPECT_EQ(b.image_handle, handle);
  EXPECT_EQ(b.lock->lock_kind, MEM_LOCK_IMAGE);
  // Both blocks share the image's single lock. Freeing one block leaves that lock alive, and only
  // scr_free_image ends it, after which access raises 308.
  MemBlock again = mem_of_image(handle, true);
  EXPECT_EQ(again.lock, b.lock) << "one lock per image";
  mem_free(&again);
  EXPECT_EQ(mem_exists(&b), -1) << "freeing a block leaves the image's lock alive";
  scr_free_image(handle, true);
  EXPECT_EQ(mem_exists(&b), 0);
  mem_access_address(&b, b.offset, 4);
  EXPECT_EQ(pending_error.load(), 308u);
}

TEST(MemImage, PagesAndTheDestinationAndBadHandles) {
  start();
  // Handle 0 with true gives the block of page 0's surface. With false it gives the destination,
  // which here shares page 0's lock. 80 × 25 cells at 2 bytes each gives 4000 bytes.
  MemBlock page = mem_of_image(0, true);
  EXPECT_EQ(page.offset, at(scr_image_at(page_table[0])->pixels));
  EXPECT_EQ(page.size, 80 * 25 * 2) << "SCREEN 0 cells";
  MemBlock dest = mem_of_image(0, false);
  EXPECT_EQ(dest.lock, page.lock);
  scr_screen(13, 0, 0, 0, 0, 1);  // a mode change releases the pages
  EXPECT_EQ(mem_exists(&page), 0);
  // An unknown handle raises 258 and returns a block already marked freed.
  MemBlock bad = mem_of_image(-999, true);
  EXPECT_EQ(pending_error.load(), 258u);
  EXPECT_EQ(bad.block_lock_id, MEM_FREED_ID);
  EXPECT_EQ(mem_exists(&bad), 0);
}

TEST(MemImage, ResizingAnImageBufferEndsItsBlocks) {
  start();
  int32_t handle = scr_new_image(64, 32, 32, true);
  scr_set_dest(handle);
  MemBlock b = mem_of_image(handle, true);
  // Changing the destination's pixel size frees its old buffer, which ends blocks made before. A
  // block made afterwards is live and sized from the new width and height.
  scr_width(0, 4, 2, 3);  // new pixel size: the old buffer is freed
  EXPECT_EQ(mem_exists(&b), 0);
  MemBlock fresh = mem_of_image(handle, true);
  EXPECT_EQ(mem_exists(&fresh), -1);
  EXPECT_EQ(fresh.size, int64_t(scr_image_at(-handle)->width) * scr_image_at(-handle)->height * 4);
}

}  // namespace
