// Arrays of translated programs: DIM, REDIM, ERASE, element addresses and bounds.
#include "translator/support/translate.h"

#include <cstdlib>
#include <cstring>
#include <utility>

// The product of every dimension's element count. An array with no dimensions counts 0, so release
// frees no strings for it.
static int64_t element_count(const BasicArray *a) {
  int64_t n = a->dim_count ? 1 : 0;
  for (int32_t d = 0; d < a->dim_count; d++) n *= a->dims[d].element_count;
  return n;
}

// Frees the string elements, the mem lock and the storage, then clears the flags. An unallocated
// array is left untouched.
static void release(BasicArray *a) {
  if (!(a->header.flags & ARRAY_ALLOCATED)) return;
  if (a->is_string) {
    RtString **s = reinterpret_cast<RtString **>(a->header.data);
    for (int64_t i = element_count(a); i-- > 0;) rtstr_free(s[i]);
  }
  mem_lock_release(a->mem_lock);
  a->mem_lock = nullptr;
  free(a->header.data);
  a->header.data = nullptr;
  a->header.flags = 0;
}

// Raises error 10 for DIM of an allocated array unless redim is set, error 9 for a dimension whose
// upper bound is below its lower, and error 7 when count × element_size passes 2^31 bytes or
// calloc fails.
void basic_dim(BasicArray *a, int32_t element_size, bool is_string, bool is_static, int32_t dims,
               const int32_t *bounds, bool redim) {
  if (err_pending()) return;
  if ((a->header.flags & ARRAY_ALLOCATED) && !redim) {
    err_raise(10);  // Duplicate definition: DIM of an array that exists
    return;
  }
  int64_t count = 1;
  for (int32_t d = 0; d < dims; d++) {
    // bounds holds (lower, upper) pairs in subscript order. DIM A(1 TO 3, 0 TO 4) gives 3 × 5 = 15
    // elements.
    int64_t n = int64_t(bounds[2 * d + 1]) - bounds[2 * d] + 1;
    if (n < 1) {
      err_raise(9);
      return;
    }
    count *= n;
    // Checked after each multiply, so each later dimension starts from a count already under the
    // limit.
    if (count > (int64_t(1) << 31) / element_size) {
      err_raise(7);
      return;
    }
  }
  // The old storage goes only after every check has passed, so a failing DIM leaves the array as
  // it was.
  release(a);
  void *data = calloc(size_t(count), size_t(element_size));
  if (!data) {
    err_raise(7);
    return;
  }
  a->header.data = static_cast<uint8_t *>(data);
  a->header.flags = ARRAY_ALLOCATED;
  a->mem_lock = mem_lock_take();
  a->mem_lock->lock_kind = MEM_LOCK_ARRAY;
  a->dim_count = dims;
  a->element_size = element_size;
  a->is_string = is_string;
  a->is_static = is_static;
  // Dimension records are stored in reverse: the first subscript's record is the last one, and
  // basic_element walks them the same way.
  for (int32_t d = 0; d < dims; d++) {
    ArrayDimension &record = a->dims[dims - 1 - d];
    record.lower_bound = bounds[2 * d];
    record.element_count = bounds[2 * d + 1] - bounds[2 * d] + 1;
  }
  // Each string element starts as its own empty string, which release later frees one by one.
  if (is_string) {
    RtString **s = static_cast<RtString **>(data);
    for (int64_t i = 0; i < count; i++) s[i] = rtstr_new(0, false);
  }
}

// A static array keeps its storage and is set back to zeros and empty strings.
void basic_erase(BasicArray *a) {
  if (err_pending() || !(a->header.flags & ARRAY_ALLOCATED)) return;
  // A dynamic array is freed entirely.
  if (!a->is_static) {
    release(a);
    return;
  }
  int64_t count = element_count(a);
  if (a->is_string) {
    RtString **s = reinterpret_cast<RtString **>(a->header.data);
    for (int64_t i = 0; i < count; i++) rtstr_assign(s[i], LIT(""));
  } else {
    memset(a->header.data, 0, size_t(count) * size_t(a->element_size));
  }
}

void basic_array_free(BasicArray *a) { release(a); }

// REDIM PRESERVE: elements whose subscripts exist in both shapes keep their values.
void basic_redim_preserve(BasicArray *a, int32_t element_size, bool is_string, int32_t dims, const int32_t *bounds) {
  if (err_pending()) return;
  // An unallocated array is simply dimensioned.
  if (!(a->header.flags & ARRAY_ALLOCATED)) return basic_dim(a, element_size, is_string, false, dims, bounds, true);
  if (dims != a->dim_count) {
    err_raise(9);
    return;
  }
  // Clearing the flags lets basic_dim allocate fresh storage without freeing the old. On failure
  // the saved record is put back.
  BasicArray old = *a;
  a->header.flags = 0;
  a->header.data = nullptr;
  basic_dim(a, element_size, is_string, false, dims, bounds, false);
  if (err_pending()) {
    *a = old;
    return;
  }
  int64_t count = element_count(a);
  // Each new index i is split into subscripts, first subscript fastest, and mapped to its old
  // offset. For example, old (1 TO 3) and new (2 TO 5): i=0 is subscript 2, old index 1; i=3 is
  // subscript 5, outside the old range, so it stays zero.
  for (int64_t i = 0; i < count; i++) {
    int64_t rest = i, old_offset = 0, stride = 1;
    bool kept = true;
    for (int32_t d = 0; d < dims && kept; d++) {
      const ArrayDimension &now = a->dims[dims - 1 - d], &was = old.dims[dims - 1 - d];
      int64_t subscript = now.lower_bound + rest % now.element_count;
      rest /= now.element_count;
      int64_t index = subscript - was.lower_bound;
      kept = index >= 0 && index < was.element_count;
      old_offset += index * stride;
      stride *= was.element_count;
    }
    if (!kept) continue;
    uint8_t *to = a->header.data + i * element_size, *from = old.header.data + old_offset * element_size;
    // Swapping leaves the new array's empty strings in the old storage, where release(&old) frees
    // them.
    if (is_string) std::swap(*reinterpret_cast<RtString **>(to), *reinterpret_cast<RtString **>(from));
    else memcpy(to, from, size_t(element_size));
  }
  release(&old);
}

// The first subscript varies fastest, as the BASIC compilers lay arrays out.
void *basic_element(BasicArray *a, int32_t count, const int32_t *subscripts) {
  if (err_pending()) return nullptr;
  if (!(a->header.flags & ARRAY_ALLOCATED) || count != a->dim_count) {
    err_raise(9);
    return nullptr;
  }
  int64_t offset = 0, stride = 1;
  for (int32_t d = 0; d < count; d++) {
    const ArrayDimension &record = a->dims[count - 1 - d];
    // With dims (0 TO 2, 0 TO 3), subscripts (1, 2) give offset 1 + 2 × 3 = 7. rt_subscript_check
    // reports out-of-range subscripts.
    int32_t index = rt_subscript_check(int32_t(int64_t(subscripts[d]) - record.lower_bound), record.element_count);
    if (err_pending()) return nullptr;
    offset += index * stride;
    stride *= record.element_count;
  }
  return a->header.data + offset * a->element_size;
}

int32_t basic_bound(BasicArray *a, int32_t dimension, bool given, bool upper) {
  // The dimension is 1 when not given.
  int32_t d = given ? dimension : 1;
  return upper ? num_ubound(&a->header, d, a->dim_count) : num_lbound(&a->header, d, a->dim_count);
}
