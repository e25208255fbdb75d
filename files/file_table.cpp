// The file-number table, OPEN in both forms, CLOSE and FREEFILE.
#include <cstdlib>
#include <cstring>

#include "errors/errors.h"
#include "files/files.h"
#include "files/files_private.h"
#include "net/net.h"

// Entry n-1 holds the slot of file number n; the table only grows, through reach.
static int32_t *number_table = nullptr;  // slot of each file number from 1, -1 free
static int32_t number_count = 0;

// Callers go on as if the memory had been obtained, so this must never return.
void file_fatal_memory() {
  err_raise(257);
  abort();  // err_raise ends the process for this code
}

// Asking about a number beyond the table grows it to exactly that number.
static bool reach(int32_t n) {
  if (n <= number_count) return true;
  int32_t *grown = static_cast<int32_t *>(realloc(number_table, sizeof(int32_t) * size_t(n)));
  if (!grown) file_fatal_memory();
  // New entries start free: growing from 3 to 10 sets indices 3 to 9 to -1.
  for (int32_t i = number_count; i < n; i++) grown[i] = -1;
  number_table = grown;
  number_count = n;
  return true;
}

int32_t file_slot_of(int32_t n) {
  // Numbers below 1 or past the table read as free.
  if (n < 1 || n > number_count) return -1;
  return number_table[n - 1];
}

FileSlot *file_checked(int32_t n) {
  // With an error already pending, nothing new is raised, so the first error stands.
  if (err_pending()) return nullptr;
  int32_t slot = file_slot_of(n);
  if (slot < 0) {
    err_raise(52);
    return nullptr;
  }
  return &file_slots[slot];
}

FileSlot *file_slot_checked(int32_t n) { return file_checked(n); }

bool file_failed(int32_t code) {
  // A short read is not a failure here: its missing bytes were zero-filled and at_eof set.
  if (code == 0 || code == FILE_OS_SHORT_READ) return false;
  err_raise(file_os_error(code));
  return true;
}

static int32_t open_error(int32_t code) {
  switch (code) {
    case FILE_OS_NOT_FOUND: return 53;
    case FILE_OS_NO_PATH: return 76;
    case FILE_OS_DENIED: return 70;
    case FILE_OS_NO_DEVICE: return 68;
    case FILE_OS_BAD_DEVICE: return 64;
    default: return 53;
  }
}

// An INPUT file that begins with the end-of-file mark reads as empty.
static void check_leading_mark(FileSlot *s) {
  int32_t index = file_index(s);
  // Serial ports and empty files are skipped, and so is a size that could not be read.
  if (s->com_port || file_os_size(index) <= 0) return;
  uint8_t first;
  int32_t code = file_os_read(index, 0, &first, 1);
  if (code != 0 && code != FILE_OS_SHORT_READ) {
    err_raise(code == FILE_OS_DENIED ? 70 : 75);
    return;
  }
  // The probing read moved the position to 1; reading must start at the first byte.
  file_os_seek(index, 0);
  s->at_eof = first == 26;
}

void file_open(RtString *name, int32_t mode, int32_t access, int32_t lock, int32_t n,
               int64_t record_length, bool length_given) {
  if (err_pending()) return;
  if (mode == 0) mode = FILE_RANDOM;
  if (mode < FILE_RANDOM || mode > FILE_APPEND) {
    err_raise(5);
    return;
  }
  // A length of -1 counts as not given.
  if (length_given && record_length == -1) length_given = false;
  if (length_given && record_length <= 0) {
    err_raise(5);
    return;
  }
  if (n < 1) {
    err_raise(52);
    return;
  }
  // The table must reach n before entry n-1 is read; an entry in use gives error 55.
  reach(n);
  if (number_table[n - 1] >= 0) {
    err_raise(55);
    return;
  }
  // Rights bit 1 is read and bit 2 is write. An ACCESS clause maps 1, 2, 3 to both, read and
  // write, and turns the fall-back into create-or-open.
  int32_t rights = 3, disposition = FILE_FALL_BACK;
  if (mode == FILE_INPUT) rights = 1, disposition = FILE_MUST_EXIST;
  if (mode == FILE_OUTPUT) rights = 2, disposition = FILE_CREATE_OR_TRUNCATE;
  if (mode == FILE_APPEND) rights = 2, disposition = FILE_CREATE_OR_OPEN;
  if (access >= 1 && access <= 3) {
    rights = access == 1 ? 3 : access == 2 ? 1 : 2;
    if (disposition == FILE_FALL_BACK) disposition = FILE_CREATE_OR_OPEN;
  }
  // Share bit 1 lets others read and bit 2 lets them write: lock 2 denies both, 3 denies reading,
  // 4 denies writing, anything else denies neither.
  int32_t share = lock == 2 ? 0 : lock == 3 ? 2 : lock == 4 ? 1 : 3;
  int32_t slot = file_os_open(name, rights, share, disposition);
  if (slot < 0) {
    err_raise(open_error(slot));
    return;
  }
  number_table[n - 1] = slot;
  FileSlot *s = &file_slots[slot];
  s->file_number = n;
  // APPEND is kept as OUTPUT; only its starting position at the file's end differs.
  s->mode = uint8_t(mode == FILE_APPEND ? FILE_OUTPUT : mode);
  s->column = 1;
  if (mode == FILE_RANDOM) {
    s->record_length = length_given ? record_length : 128;
    s->record_buffer = static_cast<uint8_t *>(calloc(size_t(s->record_length), 1));
    if (!s->record_buffer) file_fatal_memory();
  }
  if (mode == FILE_APPEND && !s->com_port) file_os_seek(slot, file_os_size(slot));
  if (mode == FILE_INPUT) check_leading_mark(s);
}

void file_open_short(RtString *mode_text, int32_t n, RtString *name, int64_t record_length,
                     bool length_given) {
  if (err_pending()) return;
  static const char letters[] = "RBIOA";
  // Clearing bit 0x20 folds a lower-case letter to upper case; the letter's place in the list plus
  // one is the mode.
  const char *found = mode_text->length > 0 ? strchr(letters, mode_text->bytes[0] & 0xDF) : nullptr;
  // A zero byte still stays 0 after the fold, and strchr finds the list's terminator for it, so it
  // is refused here.
  if (!found || mode_text->bytes[0] == 0) {
    err_raise(54);
    return;
  }
  file_open(name, int32_t(found - letters) + 1, 0, 0, n, record_length, length_given);
}

static void close_number(int32_t n) {
  int32_t slot = file_slot_of(n);
  if (slot < 0) return;
  FileSlot *s = &file_slots[slot];
  // The number is freed first, before the fields, record buffer and slot are released.
  number_table[n - 1] = -1;
  file_forget_fields(s);
  free(s->record_buffer);
  s->record_buffer = nullptr;
  file_os_close(slot);
}

void file_close(int32_t n, bool given) {
  if (err_pending()) return;
  if (!given) return file_close_all();
  // Negative numbers name network streams.
  if (n < 0) net_close(n);
  else close_number(n);
}

void file_close_all() {
  net_close_streams();
  for (int32_t n = 1; n <= number_count; n++) close_number(n);
}

int32_t file_freefile() {
  if (err_pending()) return 0;
  for (int32_t n = 1; n <= number_count; n++)
    if (number_table[n - 1] < 0) return n;
  // With every number in the table in use, the next one past its end is returned; OPEN grows the
  // table to reach it.
  return number_count + 1;
}
