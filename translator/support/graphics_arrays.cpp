// The storage of an array from one of its elements on, for GET and PUT.
#include "translator/support/translate.h"

uint8_t *basic_array_span(BasicArray *a, int64_t *bytes, int32_t count, const int32_t *subscripts) {
  if (err_pending()) return nullptr;
  if (!(a->header.flags & ARRAY_ALLOCATED) || a->is_string) {
    err_raise(9);
    return nullptr;
  }
  int64_t elements = 1;
  for (int32_t d = 0; d < a->dim_count; d++) elements *= a->dims[d].element_count;
  uint8_t *end = a->header.data + elements * a->element_size;
  uint8_t *at = count ? static_cast<uint8_t *>(basic_element(a, count, subscripts)) : a->header.data;
  if (!at) return nullptr;
  *bytes = end - at;
  return at;
}
