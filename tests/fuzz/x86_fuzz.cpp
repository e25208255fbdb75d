// Fuzz target: random machine code run by the x86 interpreter over conventional memory
// with a bounded number of steps. Every effective address is checked against the
// emulated memory here (and ASan guards the block's edges); at the end the run reports
// how many accesses it checked and the highest address reached.
#include "fuzz_support.h"

#include "strings/strings.h"
#include "x86/x86.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

static uint64_t accesses = 0, interrupts = 0;
static uint32_t highest = 0;
static uint64_t stops[4] = {};

void x86_fuzz_address(uint32_t address) {
  if (address >= uint32_t(CONVENTIONAL_MEMORY_SIZE)) __builtin_trap();
  accesses++;
  if (address > highest) highest = address;
}

void x86_service(int32_t) { interrupts++; }  // no devices in the fuzz run

static void report() {
  fprintf(stderr, "x86_fuzz: %llu addresses checked, highest %u of %d; %llu INT; stops: %llu far return, "
          "%llu unknown, %llu zero, %llu step limit\n",
          (unsigned long long)accesses, highest, CONVENTIONAL_MEMORY_SIZE, (unsigned long long)interrupts,
          (unsigned long long)stops[0], (unsigned long long)stops[1], (unsigned long long)stops[2],
          (unsigned long long)stops[3]);
}

// Input: code segment (2 bytes), offset (2 bytes), then the code, copied to
// segment:offset with the offset wrapping inside the segment.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static bool ready = false;
  if (!ready) {
    fuzz_init_once();
    atexit(report);
    ready = true;
  }
  if (size < 5) return 0;
  uint16_t segment = uint16_t(data[0] | data[1] << 8), offset = uint16_t(data[2] | data[3] << 8);
  memset(conventional_memory, 0, CONVENTIONAL_MEMORY_SIZE);
  size_t length = size - 4 > 65536 ? 65536 : size - 4;
  for (size_t i = 0; i < length; i++) conventional_memory[uint32_t(segment) * 16 + uint16_t(offset + i)] = data[4 + i];
  int32_t args[2] = {int32_t(size), int32_t(data[4])};
  x86_prepare_call(segment, offset, 2, args);
  X86Result r = x86_run(4096);
  stops[int(r.stop)]++;
  if (r.steps < 1 || r.steps > 4096) __builtin_trap();
  return 0;
}
