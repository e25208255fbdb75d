// The operating-system services as translated programs call them: ENVIRON$ of a name
// or of a number.
#pragma once

#include "os/os.h"

#include <cmath>
#include <type_traits>

inline RtString *basic_environ(RtString *name) { return os_environ_get(name); }

template <class T>
inline RtString *basic_environ(T n) {
  if constexpr (std::is_floating_point_v<T>) {
    long double r = std::nearbyint(static_cast<long double>(n));  // ties to even
    return os_environ_at(r < 0 ? 0 : r > 2147483647.0L ? 2147483647 : int32_t(r));
  } else {
    return os_environ_at(n < 0 ? 0 : n > 2147483647 ? 2147483647 : int32_t(n));
  }
}
