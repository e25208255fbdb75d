// Memory blocks in translated programs: strings through blocks and blocks of arrays.
#include "translator/support/translate.h"

MemLock *basic_main_lock;

RtString *basic_mem_get_str(const MemBlock &b, uint64_t address, int32_t length) {
  // A negative length is clamped to zero before the block check, so both mem_access_address and
  // rtstr_from_bytes see a zero-byte read.
  if (length < 0) length = 0;
  const void *from = mem_access_address(&b, address, length);
  return rtstr_from_bytes(from, length);
}

void basic_mem_read_str(const MemBlock &b, uint64_t address, RtString *dest) {
  // The read takes exactly LEN(dest) bytes, so the destination keeps its length; when the access
  // raised an error, the assignment is skipped and dest keeps its old text.
  RtString *value = basic_mem_get_str(b, address, dest->length);
  if (!err_pending()) rtstr_assign(dest, value);
}

void basic_mem_put_str(const MemBlock &b, uint64_t address, RtString *value) {
  void *to = mem_access_address(&b, address, value->length);
  // A zero-length value copies nothing, and the copy is skipped when the address check left an
  // error pending.
  if (!err_pending() && value->length) memcpy(to, value->bytes, size_t(value->length));
}

void basic_mem_fill_str(const MemBlock &b, uint64_t address, int64_t length, RtString *value) {
  mem_fill(&b, address, length, value->bytes, value->length);
}

MemBlock basic_mem_of_array(BasicArray *a, const void *element, int32_t type) {
  if (err_pending() || !(a->header.flags & ARRAY_ALLOCATED)) {
    err_raise(9);  // the first error stays the one reported
    return mem_of_variable(nullptr, 0, 0, 0, nullptr);
  }
  // An array with no dimensions counts as zero elements, giving an empty block; otherwise the
  // count is the product, e.g. 3 by 4 elements of 2 bytes puts end at data + 24.
  int64_t count = a->dim_count ? 1 : 0;
  for (int32_t d = 0; d < a->dim_count; d++) count *= a->dims[d].element_count;
  const uint8_t *end = a->header.data + count * a->element_size, *from = static_cast<const uint8_t *>(element);
  // The element may sit exactly at end, which gives a block of zero bytes, but nowhere outside the
  // data.
  if (from < a->header.data || from > end) {
    err_raise(9);
    return mem_of_variable(nullptr, 0, 0, 0, nullptr);
  }
  // The block ties to the array's own lock, so it ends when that data is freed.
  return mem_of_variable(element, end - from, type, a->element_size, a->mem_lock);
}
