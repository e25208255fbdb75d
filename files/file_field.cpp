// FIELD: strings bound to a RANDOM file's record buffer, their refresh, and LSET/RSET
// writing through them.
#include <cstdlib>
#include <cstring>

#include "errors/errors.h"
#include "files/files.h"
#include "files/files_private.h"
#include "platform/process.h"

struct FieldBinding {
  int32_t file_number;
  int64_t file_serial;
  int64_t width;
  int64_t offset;
};

static int32_t field_number = 0;  // the FIELD statement being run
static int64_t field_offset = 0;

// The slot a binding still belongs to, or null when its file was closed since.
static FileSlot *live_slot(const FieldBinding *b) {
  int32_t slot = file_slot_of(b->file_number);
  if (slot < 0) return nullptr;
  FileSlot *s = &file_slots[slot];
  return s->serial == b->file_serial && s->mode == FILE_RANDOM ? s : nullptr;
}

static void remove_from_list(FileSlot *s, const RtString *str) {
  for (int32_t i = 0; i < s->field_count; i++)
    if (s->field_strings[i] == str) {
      memmove(&s->field_strings[i], &s->field_strings[i + 1], sizeof(RtString *) * size_t(s->field_count - i - 1));
      s->field_count--;
      return;
    }
}

static void unbind(RtString *str) {
  if (FileSlot *s = live_slot(str->field_binding)) remove_from_list(s, str);
  free(str->field_binding);
  str->field_binding = nullptr;
}

void file_refresh_fields(FileSlot *s) {
  if (s->file_number < 0) plat_exit(7701);
  if (!s->in_use) plat_exit(7702);
  if (s->mode != FILE_RANDOM) plat_exit(7703);
  for (int32_t i = 0; i < s->field_count; i++) {
    RtString *str = s->field_strings[i];
    if (!str || !str->field_binding) plat_exit(7704);
    const FieldBinding *b = str->field_binding;
    // A plain assignment gives the string new bytes; it takes the width again here.
    file_set_string(str, s->record_buffer + b->offset, b->width);
  }
}

// LSET and RSET have stored into the string: its bytes go to the record buffer.
static void store_through(RtString *str) {
  FileSlot *s = live_slot(str->field_binding);
  if (!s) {
    unbind(str);
    return;
  }
  const FieldBinding *b = str->field_binding;
  uint8_t *to = s->record_buffer + b->offset;
  int64_t n = str->length < b->width ? str->length : b->width;
  if (n > 0) memmove(to, str->bytes, size_t(n));
  memset(to + n, ' ', size_t(b->width - n));
  file_refresh_fields(s);
}

void file_forget_fields(FileSlot *s) {
  free(s->field_strings);
  s->field_strings = nullptr;
  s->field_count = 0;
}

void file_field_begin(int32_t n) {
  field_number = n;
  field_offset = 0;
}

void file_field(RtString *str, int64_t width) {
  if (err_pending()) return;
  int32_t error = 0;
  FileSlot *s = nullptr;
  if (field_number < 0) error = 54;
  else if (file_slot_of(field_number) < 0) error = 52;
  else if ((s = &file_slots[file_slot_of(field_number)])->mode != FILE_RANDOM) error = 54;
  else if (width < 0) error = 5;
  else if (field_offset + width > s->record_length) error = 50;
  if (error) {
    err_raise(error);
    return;
  }
  field_unbind_handler = unbind;
  field_store_handler = store_through;
  if (str->field_binding) unbind(str);
  FieldBinding *b = static_cast<FieldBinding *>(malloc(sizeof(FieldBinding)));
  RtString **list = static_cast<RtString **>(realloc(s->field_strings, sizeof(RtString *) * size_t(s->field_count + 1)));
  if (!b || !list) file_fatal_memory();
  *b = {field_number, s->serial, width, field_offset};
  str->field_binding = b;
  s->field_strings = list;
  s->field_strings[s->field_count++] = str;
  file_refresh_fields(s);
  field_offset += width;
}
