// GET and PUT of translated programs: the array as its storage from the element used.
#pragma once

#include "graphics/graphics.h"

struct BasicArray;

// The bytes from the element on (the whole array without subscripts) and their count;
// null with error 9 for an array without storage or a bad subscript.
uint8_t *basic_array_span(BasicArray *a, int64_t *bytes, int32_t count, const int32_t *subscripts);

template <class... I>
inline void basic_gfx_get(BasicArray *a, float x1, float y1, float x2, float y2, uint32_t outside, int32_t passed, I... subscripts) {
  const int32_t list[] = {0, int32_t(subscripts)...};
  int64_t bytes = 0;
  uint8_t *at = basic_array_span(a, &bytes, int32_t(sizeof...(I)), list + 1);
  if (at) gfx_get(x1, y1, x2, y2, at, bytes, outside, passed);
}

template <class... I>
inline void basic_gfx_put(BasicArray *a, float x, float y, int32_t action, uint32_t transparent, int32_t passed, I... subscripts) {
  const int32_t list[] = {0, int32_t(subscripts)...};
  int64_t bytes = 0;
  uint8_t *at = basic_array_span(a, &bytes, int32_t(sizeof...(I)), list + 1);
  if (at) gfx_put(x, y, at, bytes, action, transparent, passed);
}
