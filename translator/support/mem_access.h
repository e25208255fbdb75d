// Memory blocks in translated programs: the scope locks of the main program and of
// every procedure call, and the typed reads, writes and fills through a block.
#pragma once

#include "errors/errors.h"
#include "memblocks/memblocks.h"
#include "strings/strings.h"

#include <cstring>
#include <type_traits>

extern MemLock *basic_main_lock;  // the main program's scope: taken on its first entry, never released

// A procedure call's scope lock: blocks of its locals end with the call.
inline MemLock *basic_scope_enter() {
  MemLock *lock = mem_lock_take();
  lock->lock_kind = MEM_LOCK_SCOPE;
  return lock;
}

// The mem_type of a variable's block: element bytes + 128 for integers (+ 512 more
// when unsigned), + 256 for floating values; 2048 fixed-length strings, 4096 user
// types; 8192 more for a whole array.
constexpr int32_t BASIC_MEM_STRING = 2048, BASIC_MEM_USER_TYPE = 4096, BASIC_MEM_ARRAY = 8192;
template <class T>
constexpr int32_t basic_mem_type() {
  if constexpr (std::is_floating_point_v<T>) return int32_t(sizeof(T)) + 256;
  else if constexpr (std::is_integral_v<T>) return int32_t(sizeof(T)) + 128 + (std::is_unsigned_v<T> ? 512 : 0);
  else return BASIC_MEM_USER_TYPE;
}

// The bytes of a value as stored through a block: the extended type's padding is zero.
template <class T>
inline void basic_mem_bytes(T v, uint8_t *out) {
  memset(out, 0, sizeof(T));
  memcpy(out, &v, std::is_same_v<T, long double> ? 10 : sizeof(T));
}

inline const MemBlock *basic_mem_ref(const MemBlock &b) { return &b; }

template <class T>
inline T basic_mem_get(const MemBlock &b, uint64_t address) {
  T v;
  memcpy(&v, mem_access_address(&b, address, sizeof(T)), sizeof(T));
  return v;
}
// _MEMGET into a number or a user-type variable: its whole size.
template <class T>
inline void basic_mem_read(const MemBlock &b, uint64_t address, T &dest) {
  const void *from = mem_access_address(&b, address, sizeof(T));
  if (!err_pending()) memcpy(&dest, from, sizeof(T));
}
template <class T>
inline void basic_mem_put(const MemBlock &b, uint64_t address, T v) {
  uint8_t bytes[sizeof(T)];
  if constexpr (std::is_arithmetic_v<T>) basic_mem_bytes(v, bytes);
  else memcpy(bytes, &v, sizeof(T));
  void *to = mem_access_address(&b, address, sizeof(T));
  if (!err_pending()) memcpy(to, bytes, sizeof(T));
}
// _MEMFILL with a number: its bytes are the pattern; the extended type fills with its
// ten bytes followed by 22 zero bytes (a 32-byte pattern).
template <class T>
inline void basic_mem_fill(const MemBlock &b, uint64_t address, int64_t length, T v) {
  uint8_t pattern[sizeof(T) < 32 ? 32 : sizeof(T)] = {};
  basic_mem_bytes(v, pattern);
  mem_fill(&b, address, length, pattern, std::is_same_v<T, long double> ? 32 : int32_t(sizeof(T)));
}

RtString *basic_mem_get_str(const MemBlock &b, uint64_t address, int32_t length);  // a temporary
void basic_mem_read_str(const MemBlock &b, uint64_t address, RtString *dest);      // LEN(dest) bytes
void basic_mem_put_str(const MemBlock &b, uint64_t address, RtString *value);
void basic_mem_fill_str(const MemBlock &b, uint64_t address, int64_t length, RtString *value);

// _MEM(a()) and _MEM(a(i)): from the element to the end of the array's data.
struct BasicArray;
MemBlock basic_mem_of_array(BasicArray *a, const void *element, int32_t type);
