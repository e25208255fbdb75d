// Handle lists: handles 1, 2, ..., reuse of released handles, range checks and
// records that never move.
#include "core/core.h"
#include "fixture.h"
#include "net/net.h"

#include <gtest/gtest.h>

#include <initializer_list>

#include <cstdint>
#include <cstring>
#include <vector>

// Lists live until the process ends, as the runtime's own do; kept reachable here.
static HandleList *lists[16];
static int list_count = 0;
// Each new list is stored in lists, and list_count counts the lists made so far.
static HandleList *make_list(int32_t element_size) { return lists[list_count++] = rt_hlist_new(element_size); }

// No block exists before the first allocation. The first block holds one record and the second
// holds two, so three handles need two blocks and a capacity of 3.
TEST(HandleList, FirstThreeHandlesUseTwoBlocks) {
  HandleList *list = make_list(8);
  EXPECT_EQ(list->block_capacity, 0);
  EXPECT_EQ(list->highest_handle, 0);
  EXPECT_EQ(rt_hlist_alloc(list), 1);
  EXPECT_EQ(list->block_count, 1);
  EXPECT_EQ(list->block_capacity, 1);
  EXPECT_EQ(rt_hlist_alloc(list), 2);
  EXPECT_EQ(rt_hlist_alloc(list), 3);
  EXPECT_EQ(list->block_count, 2);
  EXPECT_EQ(list->block_capacity, 3);
  // handle_of maps a record pointer back to its handle, undoing get.
  for (int32_t h = 1; h <= 3; h++) EXPECT_EQ(rt_hlist_handle_of(list, rt_hlist_get(list, h)), h);
}

TEST(HandleList, ReleasedHandleComesBackZeroFilled) {
  HandleList *list = make_list(20);
  for (int i = 0; i < 3; i++) rt_hlist_alloc(list);
  auto *record = static_cast<uint8_t *>(rt_hlist_get(list, 2));
  memset(record, 0xEE, 20);
  // A successful release returns -1, and the released record then maps to handle 0.
  EXPECT_EQ(rt_hlist_free(list, 2), -1);
  EXPECT_EQ(rt_hlist_handle_of(list, record), 0);
  EXPECT_EQ(rt_hlist_alloc(list), 2);
  // Reuse gives back the same record at the same address, with the 0xEE bytes cleared.
  EXPECT_EQ(rt_hlist_get(list, 2), record);
  for (int i = 0; i < 20; i++) EXPECT_EQ(record[i], 0) << i;
  EXPECT_EQ(rt_hlist_alloc(list), 4);  // nothing left to reuse
}

TEST(HandleList, LastReleasedIsFirstReused) {
  HandleList *list = make_list(4);
  for (int i = 0; i < 5; i++) rt_hlist_alloc(list);
  // Released handles are stacked, so 4, released last, is handed out first.
  rt_hlist_free(list, 2);
  rt_hlist_free(list, 4);
  EXPECT_EQ(rt_hlist_alloc(list), 4);
  EXPECT_EQ(rt_hlist_alloc(list), 2);
}

TEST(HandleList, DoubleAndOutOfRangeReleasesChangeNothing) {
  HandleList *list = make_list(8);
  for (int i = 0; i < 3; i++) rt_hlist_alloc(list);
  EXPECT_EQ(rt_hlist_free(list, 2), -1);
  // The second release of 2 finds it already free and returns 0. So does every handle at or below
  // 0 or above the highest handle, 3.
  EXPECT_EQ(rt_hlist_free(list, 2), 0);
  for (int32_t h : {0, -1, 4, INT32_MIN, INT32_MAX}) EXPECT_EQ(rt_hlist_free(list, h), 0) << h;
  // Only the one real release is on the free stack, so the next allocations are 2 and then the new
  // handle 4.
  EXPECT_EQ(list->free_top, 1);
  EXPECT_EQ(rt_hlist_alloc(list), 2);
  EXPECT_EQ(rt_hlist_alloc(list), 4);
}

TEST(HandleList, GetRejectsMissingHandles) {
  HandleList *list = make_list(8);
  // No handle exists before the first allocation.
  EXPECT_EQ(rt_hlist_get(list, 1), nullptr);  // empty list
  for (int i = 0; i < 3; i++) rt_hlist_alloc(list);
  rt_hlist_free(list, 3);
  // Handle 3 was released and 4 was never handed out, so both give null, like the out-of-range
  // values.
  for (int32_t h : {0, -1, -1000, 3, 4, INT32_MAX}) EXPECT_EQ(rt_hlist_get(list, h), nullptr) << h;
  EXPECT_NE(rt_hlist_get(list, 1), nullptr);
}

TEST(HandleList, RecordsNeverMove) {
  HandleList *list = make_list(12);
  ASSERT_EQ(rt_hlist_alloc(list), 1);
  void *first = rt_hlist_get(list, 1);
  memcpy(first, "first record", 12);
  std::vector<void *> records;
  // The 1000 allocations force many new blocks, and earlier records must keep both their addresses
  // and their contents.
  for (int i = 0; i < 1000; i++) records.push_back(rt_hlist_get(list, rt_hlist_alloc(list)));
  EXPECT_EQ(rt_hlist_get(list, 1), first);
  EXPECT_EQ(memcmp(first, "first record", 12), 0);
  for (int i = 0; i < 1000; i++) ASSERT_EQ(rt_hlist_get(list, i + 2), records[size_t(i)]);
}

// Records hold pointers on this platform (sockets, streams); they must be aligned.
TEST(HandleList, RecordsArePointerAligned) {
  // Sizes 20, 12 and 1 are not multiples of 8, so the alignment cannot come from the element size
  // alone.
  for (int32_t size : {8, 20, 12, 1}) {
    HandleList *list = make_list(size);
    for (int i = 0; i < 20; i++) {
      void *record = rt_hlist_get(list, rt_hlist_alloc(list));
      EXPECT_EQ(reinterpret_cast<uintptr_t>(record) % alignof(void *), 0u) << size;
    }
  }
}

TEST(HandleList, StartUpListsExist) {
  rt_test_init();
  ASSERT_NE(device_handles, nullptr);
  // The connection records hold pointers: their sizes are this build's, not 8 and 20.
  EXPECT_EQ(device_handles->element_size, int32_t(sizeof(NetHandleEntry)));
  EXPECT_EQ(stream_handles->element_size, int32_t(sizeof(NetStream)));
  EXPECT_EQ(socket_handles->element_size, int32_t(sizeof(NetSocket)));
}
