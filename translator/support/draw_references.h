// VARPTR$ for DRAW: the 3-byte reference (type, 16-bit offset) to a value in the data
// segment, which DRAW's X and = read.
#pragma once

#include <cstdint>
#include <type_traits>

struct RtString;

// A reference to a copy of the value taken now, kept in the data segment until 64 more
// references have been made.
RtString *basic_varptr_bytes(uint8_t type, const void *value, int32_t size);
RtString *basic_varptr_text(RtString *s);

template <class T>
inline RtString *basic_varptr_text(T v) {
  uint8_t type;
  if constexpr (std::is_same_v<T, float>) type = 4;
  else if constexpr (std::is_same_v<T, double>) type = 8;
  else if constexpr (std::is_same_v<T, long double>) type = 6;
  else type = uint8_t((std::is_unsigned_v<T> ? 128 : 0) | (sizeof(T) == 1 ? 1 : sizeof(T) == 2 ? 2 : sizeof(T) == 4 ? 20 : 5));
  return basic_varptr_bytes(type, &v, std::is_same_v<T, long double> ? 10 : int32_t(sizeof(T)));
}
