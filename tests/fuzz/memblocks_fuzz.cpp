// Fuzz target: random sequences of lock take and release, allocation, blocks by
// address and over scope variables, free, fill, copy, copies of block values and
// typed access, run against a shadow model that predicts every error code and every
// byte of memory. A refused access must touch nothing the block's lock stands for.
#include "fuzz_support.h"

#include "errors/errors.h"
#include "memblocks/memblocks.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr int ARENA = 512, SLOTS = 6, SCOPES = 4;

uint8_t *arena;           // regions of address and variable blocks; ASan guards its ends
uint8_t shadow[ARENA];    // what the arena must hold

struct ModelLock {
  bool alive;
  std::vector<uint8_t> owned;  // what an allocation's bytes must hold
};
std::vector<ModelLock> model_locks;

struct Slot {
  MemBlock block;
  bool made;            // the block value came from a constructor (its lock is known)
  bool freed;           // this value was freed: its identity is the freed one
  int lock;             // index in model_locks
  bool owns;            // allocated memory: its model lock holds the expected bytes
  uint8_t *bytes;       // the first byte of the region (arena or allocation), null if none
  int64_t size;
};
Slot slots[SLOTS];

struct Scope {
  MemLock *lock;
  int model;
};
Scope scopes[SCOPES];
int scope_count;

const uint8_t *in;
size_t left;
uint8_t next() {
  if (!left) return 0;
  left--;
  return *in++;
}

bool valid(const Slot &s) { return s.made && !s.freed && model_locks[s.lock].alive; }
bool inside(const Slot &s, int64_t rel, int64_t n) { return n >= 0 && rel >= 0 && rel + n <= s.size; }
uintptr_t addr(const Slot &s, int64_t rel) { return s.block.offset + uintptr_t(rel); }  // wraps for rel < 0, as a program may

void expect(uint32_t code) {
  uint32_t got = pending_error.load();
  pending_error.store(0);
  if (got != code) __builtin_trap();
}

// The shadow bytes behind a slot's region.
uint8_t *shadow_of(Slot &s) { return s.owns ? model_locks[s.lock].owned.data() : shadow + (s.bytes - arena); }

void check_memory() {
  if (memcmp(arena, shadow, ARENA) != 0) __builtin_trap();
  for (Slot &s : slots)
    if (s.owns && valid(s) && memcmp(s.bytes, shadow_of(s), size_t(s.size)) != 0) __builtin_trap();
}

int new_model_lock() {
  model_locks.push_back({true, {}});
  return int(model_locks.size() - 1);
}

// Before a slot takes a new block, a lock only it can end is ended.
void drop(Slot &s) {
  if (valid(s) && (s.block.lock->lock_kind == MEM_LOCK_FOREIGN || s.block.lock->lock_kind == MEM_LOCK_OWNED)) {
    bool shared = false;
    for (Slot &o : slots) shared |= &o != &s && valid(o) && o.lock == s.lock;
    if (!shared) {  // the last holder frees
      mem_free(&s.block);
      expect(0);
      model_locks[s.lock].alive = false;
    }
  }
  s = Slot{};
}

void op_allocate(Slot &s) {
  int64_t size = int64_t(next() % 40) - 2;
  drop(s);
  s.block = mem_allocate(size);
  expect(size < 0 ? 5 : 0);
  s.made = true;
  s.lock = new_model_lock();
  s.size = s.block.size;
  if (size > 0) {
    s.owns = true;
    s.bytes = reinterpret_cast<uint8_t *>(s.block.offset);
    model_locks[s.lock].owned.assign(size_t(size), 0);
    memset(s.bytes, 0, size_t(size));  // allocated memory is not cleared
  }
}

void op_address(Slot &s) {
  int start = next() % ARENA, size = int(next() % 64) - 1;
  if (start + size > ARENA) size = ARENA - start;
  drop(s);
  s.block = mem_from_address(reinterpret_cast<uintptr_t>(arena + start), size);
  expect(size < 0 ? 301 : 0);
  s.made = true;
  s.lock = new_model_lock();
  s.bytes = size < 0 ? nullptr : arena + start;
  s.size = s.block.size;
}

void op_variable(Slot &s) {
  if (!scope_count) return;
  const Scope &scope = scopes[scope_count - 1];
  int start = next() % ARENA, size = next() % 16;
  if (start + size > ARENA) size = ARENA - start;
  drop(s);
  s.block = mem_of_variable(arena + start, size, 4 + 128, 4, scope.lock);
  s.made = true;
  s.lock = scope.model;
  s.bytes = arena + start;
  s.size = size;
}

void op_free(Slot &s) {
  uint32_t code = !s.block.lock ? 309 : !valid(s) ? 307 : 0;
  bool ends_lock = !code && (s.block.lock->lock_kind == MEM_LOCK_FOREIGN || s.block.lock->lock_kind == MEM_LOCK_OWNED);
  mem_free(&s.block);
  expect(code);
  if (ends_lock) model_locks[s.lock].alive = false;
  if (!code) s.freed = true;
}

uint32_t access_code(const Slot &s, int64_t rel, int64_t n) {
  if (!s.block.lock) return 309;
  if (!valid(s)) return 308;
  return inside(s, rel, n) ? 0 : 300;
}

void op_access(Slot &s) {
  int64_t rel = int64_t(next() % 72) - 4, n = next() % 9;
  uint8_t value = next();
  uint32_t code = access_code(s, rel, n);
  uint8_t *p = static_cast<uint8_t *>(mem_access_address(&s.block, addr(s, rel), n));
  expect(code);
  if (code) {
    for (int64_t i = 0; i < n; i++)
      if (p[i] != 0) __builtin_trap();  // the scratch buffer is zero
  }
  if (n == 0) return;
  memset(p, value, size_t(n));  // the write that follows every check
  if (!code) memset(shadow_of(s) + rel, value, size_t(n));
}

void op_fill(Slot &s) {
  int64_t rel = int64_t(next() % 72) - 4, length = int64_t(next() % 70) - 2;
  int32_t width = next() % 9;
  uint8_t pattern[8];
  for (uint8_t &b : pattern) b = next();
  uint32_t code = !s.block.lock ? 309 : !valid(s) ? 308 : (length < 0 || width == 0) ? 301 : inside(s, rel, length) ? 0 : 300;
  mem_fill(&s.block, addr(s, rel), length, pattern, width);
  expect(code);
  if (!code && length > 0)
    for (int64_t i = 0; i < length; i++) shadow_of(s)[rel + i] = pattern[i % width];
}

void op_copy(Slot &from, Slot &to) {
  int64_t from_rel = int64_t(next() % 72) - 4, to_rel = int64_t(next() % 72) - 4, length = int64_t(next() % 70) - 2;
  uint32_t code;
  bool has_from = from.block.lock, has_to = to.block.lock;
  if (!has_from || !has_to) code = has_from ? 311 : has_to ? 310 : 312;
  else if (!valid(from) && !valid(to)) code = 313;
  else if (!valid(from)) code = 305;
  else if (!valid(to)) code = 306;
  else if (length < 0) code = 301;
  else if (!inside(from, from_rel, length)) code = inside(to, to_rel, length) ? 302 : 304;
  else code = inside(to, to_rel, length) ? 0 : 303;
  mem_copy(&from.block, addr(from, from_rel), length, &to.block, addr(to, to_rel));
  expect(code);
  if (!code && length > 0) memmove(shadow_of(to) + to_rel, shadow_of(from) + from_rel, size_t(length));
}

void op_scope(bool enter) {
  if (enter && scope_count < SCOPES) {
    MemLock *lock = mem_lock_take();
    lock->lock_kind = MEM_LOCK_SCOPE;
    scopes[scope_count++] = {lock, new_model_lock()};
  } else if (!enter && scope_count) {
    Scope &scope = scopes[--scope_count];
    mem_lock_release(scope.lock);
    model_locks[scope.model].alive = false;
  }
}

void op_exists(const Slot &s) {
  if (mem_exists(&s.block) != (valid(s) ? -1 : 0)) __builtin_trap();
}

// n = m: the copy shares the lock and the bytes.
void op_assign(Slot &from, Slot &to) {
  if (&from == &to) return;
  drop(to);
  to = from;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  fuzz_init_once();
  if (!arena) arena = static_cast<uint8_t *>(calloc(ARENA, 1));
  memset(arena, 0, ARENA);
  memset(shadow, 0, ARENA);
  model_locks.clear();
  in = data;
  left = size;
  while (left) {
    uint8_t op = next();
    Slot &a = slots[(op >> 4) % SLOTS];
    Slot &b = slots[next() % SLOTS];
    switch (op % 11) {
      case 0: op_allocate(a); break;
      case 1: op_address(a); break;
      case 2: op_variable(a); break;
      case 3: op_free(a); break;
      case 4: op_access(a); break;
      case 5: op_fill(a); break;
      case 6: op_copy(a, b); break;
      case 7: op_scope(true); break;
      case 8: op_scope(false); break;
      case 9: op_exists(a); break;
      case 10: op_assign(a, b); break;
    }
    check_memory();
  }
  for (Slot &s : slots) drop(s);
  while (scope_count) op_scope(false);
  return int(fuzz_end_input(0) != 0);
}
