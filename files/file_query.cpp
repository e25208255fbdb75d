// SEEK, LOC, LOF, EOF, and LOCK and UNLOCK of byte ranges.
#include "errors/errors.h"
#include "files/files.h"
#include "files/files_private.h"
#include "net/net.h"
#include "platform/file_io.h"

#include <cerrno>
#include <cstdlib>

void file_seek(int32_t n, int64_t position) {
  FileSlot *s = file_checked(n);
  if (!s) return;
  if (position < 1) {
    err_raise(63);
    return;
  }
  int64_t offset = s->mode == FILE_RANDOM ? (position - 1) * s->record_length : position - 1;
  if (file_failed(file_os_seek(file_index(s), offset))) return;
  s->at_eof = 0;
}

int64_t file_seek_position(int32_t n) {
  FileSlot *s = file_checked(n);
  if (!s) return 0;
  if (s->mode == FILE_RANDOM) return int64_t(s->position / uint64_t(s->record_length)) + 1;
  return int64_t(s->position) + 1;
}

int64_t file_loc(int32_t n) {
  FileSlot *s = file_checked(n);
  if (!s) return 0;
  if (s->com_port) return file_os_waiting(file_index(s)) + s->has_unread;
  if (s->mode == FILE_RANDOM) return int64_t(s->position / uint64_t(s->record_length)) + 1;
  if (s->mode == FILE_BINARY) return int64_t(s->position);
  return s->position == 0 ? 1 : int64_t((s->position - 1) / 128) + 1;
}

int64_t file_lof(int32_t n) {
  if (err_pending()) return 0;
  if (n < 0) return net_lof(n);
  FileSlot *s = file_checked(n);
  if (!s) return 0;
  int64_t size = file_os_size(file_index(s));
  if (size < 0) {
    err_raise(75);
    return 0;
  }
  return size + s->has_unread;
}

int32_t file_eof(int32_t n) {
  if (err_pending()) return 0;
  if (n < 0) return net_eof(n);
  FileSlot *s = file_checked(n);
  if (!s) return 0;
  // A serial port is at its end while nothing is waiting.
  if (s->com_port) return file_os_waiting(file_index(s)) + s->has_unread == 0 ? -1 : 0;
  if (s->at_eof) return -1;
  return s->mode == FILE_INPUT && file_os_at_end(file_index(s)) ? -1 : 0;
}

// For a LOCK: the index of a held range overlapping [first, first + length); for an
// UNLOCK: the index of that very range. -1 when there is none.
static int32_t held_lock(const FileSlot *s, int64_t first, int64_t length, bool overlapping) {
  for (int32_t i = 0; i < s->lock_count; i++) {
    int64_t start = s->locks[2 * i], size = s->locks[2 * i + 1];
    if (overlapping ? first < start + size && start < first + length : first == start && length == size) return i;
  }
  return -1;
}

// Adds the range locked, or removes the one at index found after an UNLOCK.
static void remember_lock(FileSlot *s, int32_t found, int64_t first, int64_t length) {
  if (found >= 0) {
    s->lock_count--;
    s->locks[2 * found] = s->locks[2 * s->lock_count];
    s->locks[2 * found + 1] = s->locks[2 * s->lock_count + 1];
    return;
  }
  int64_t *grown = static_cast<int64_t *>(realloc(s->locks, sizeof(int64_t) * 2 * size_t(s->lock_count + 1)));
  if (!grown) file_fatal_memory();
  s->locks = grown;
  s->locks[2 * s->lock_count] = first;
  s->locks[2 * s->lock_count + 1] = length;
  s->lock_count++;
}

static void lock_range(int32_t n, int64_t start, int64_t end, int32_t given, bool lock) {
  FileSlot *s = file_checked(n);
  if (!s) return;
  int64_t first = 0, length = FILE_LOCKABLE_END;  // the whole file
  bool records = s->mode == FILE_RANDOM, bytes = s->mode == FILE_BINARY;
  if ((records || bytes) && (given & 3)) {
    int64_t unit = records ? s->record_length : 1;
    if (((given & 1) && start < 1) || ((given & 2) && end < 1)) {
      err_raise(5);
      return;
    }
    if (given & 1) first = (start - 1) * unit;
    int64_t last = (given & 2) ? end * unit - 1 : first + unit - 1;
    length = last - first + 1;
    if (first < 0 || length < 1) {
      err_raise(5);
      return;
    }
  }
  // As on Windows, a handle cannot lock over its own locks, and UNLOCK names exactly a
  // range it locked; POSIX would merge and split them silently.
  int32_t found = held_lock(s, first, length, lock);
  if (lock ? found >= 0 : found < 0) {
    err_raise(70);
    return;
  }
  int result = plat_file_lock(file_descriptors[file_index(s)], first, length, lock ? 2 : 0);
  if (result == 0) remember_lock(s, found, first, length);
  if (result == -EAGAIN || result == -EACCES) err_raise(70);
  else if (result == -EINVAL || result == -EOVERFLOW) err_raise(5);
  else if (result != 0) err_raise(75);
}

void file_lock(int32_t n, int64_t start, int64_t end, int32_t given) {
  if (!err_pending()) lock_range(n, start, end, given, true);
}

void file_unlock(int32_t n, int64_t start, int64_t end, int32_t given) {
  if (!err_pending()) lock_range(n, start, end, given, false);
}
