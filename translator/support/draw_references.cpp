// VARPTR$ copies: the value or text goes into a permanent string of the low area, whose
// record in the data segment stays right when the area is compacted.
#include "translator/support/translate.h"

#include <cstring>

constexpr int32_t KEPT_COPIES = 64;
static RtString *copies[KEPT_COPIES];
static int32_t next_copy;

static RtString *kept_copy(const void *bytes, int32_t size) {
  RtString *&slot = copies[next_copy];
  next_copy = (next_copy + 1) % KEPT_COPIES;
  if (slot) rtstr_free(slot);
  slot = rtstr_new_low(uint32_t(size), false);
  if (size) memcpy(slot->bytes, bytes, size_t(size));
  return slot;
}

static RtString *reference(uint8_t type, int32_t offset) {
  RtString *text = rtstr_new(3, true);
  text->bytes[0] = type, text->bytes[1] = uint8_t(offset), text->bytes[2] = uint8_t(offset >> 8);
  return text;
}

RtString *basic_varptr_bytes(uint8_t type, const void *value, int32_t size) {
  if (err_pending()) return rtstr_from_bytes("", 0);
  RtString *copy = kept_copy(value, size);
  return reference(type, int32_t(copy->bytes - (conventional_memory + DATA_SEGMENT_START)));
}

RtString *basic_varptr_text(RtString *s) {
  if (err_pending()) return rtstr_from_bytes("", 0);
  RtString *copy = kept_copy(s->bytes, s->length);
  if (s->is_temporary) rtstr_free(s);
  return reference(3, copy->low_descriptor_offset);
}
