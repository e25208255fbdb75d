// What a procedure call pays for its scope lock (a take and a release), and a typed
// write through a block's check against a plain store.
#include "fixture.h"
#include "memblocks/memblocks.h"

#include <benchmark/benchmark.h>

#include <cstring>

static void scope_lock_per_call(benchmark::State &state) {
  rt_test_init();
  for (auto _ : state) {
    MemLock *lock = mem_lock_take();
    lock->lock_kind = MEM_LOCK_SCOPE;
    benchmark::DoNotOptimize(lock);
    mem_lock_release(lock);
  }
}
BENCHMARK(scope_lock_per_call);

static void checked_write(benchmark::State &state) {
  rt_test_init();
  static int32_t words[256];
  MemBlock block = mem_from_address(reinterpret_cast<uintptr_t>(words), sizeof words);
  uint32_t i = 0;
  for (auto _ : state) {
    int32_t v = int32_t(i);
    memcpy(mem_access_address(&block, block.offset + (i++ & 255) * 4, 4), &v, 4);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(checked_write);

static void plain_write(benchmark::State &state) {
  int32_t words[256] = {};
  uint32_t i = 0;
  for (auto _ : state) {
    words[i & 255] = int32_t(i);
    i++;
    benchmark::DoNotOptimize(words);
  }
}
BENCHMARK(plain_write);
