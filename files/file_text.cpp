// Sequential text: PRINT #, LINE INPUT #, INPUT # of strings, and INPUT$ from a file.
#include <cstdlib>
#include <cstring>

#include "errors/errors.h"
#include "files/files.h"
#include "files/files_private.h"
#include "platform/file_io.h"

// Size of the window that cached_byte loads at once. The buffer is allocated on the first
// sequential read and then kept in the slot.
constexpr int64_t READ_CACHE_SIZE = 65536;

// Setting only the length is enough. With cache_length 0 no position lies inside the window, so
// the next cached_byte reloads from the file while keeping the buffer.
void file_drop_cache(FileSlot *s) { s->cache_length = 0; }

void file_set_string(RtString *s, const uint8_t *bytes, int64_t length) {
  // The string length is cut to 32 bits below, so longer data raises 14 and leaves the target as
  // it was.
  if (length > INT32_MAX) {
    err_raise(14);
    return;
  }
  RtString *copy = rtstr_new(uint32_t(length), true);
  // bytes may be null when length is 0, as LINE INPUT passes at the end of the file, hence the
  // guard.
  if (length > 0) memcpy(copy->bytes, bytes, size_t(length));
  rtstr_assign(s, copy);
}

// The byte at `position` through the read cache; -1 at the end of the file.
static int32_t cached_byte(FileSlot *s) {
  // A hit needs cache_start <= position < cache_start + cache_length. For example, with start 0
  // and length 65536, position 65536 misses and a new window is loaded starting there.
  if (s->position < s->cache_start || s->position >= s->cache_start + uint64_t(s->cache_length)) {
    if (!s->read_cache) {
      s->read_cache = static_cast<uint8_t *>(malloc(READ_CACHE_SIZE));
      if (!s->read_cache) file_fatal_memory();
    }
    // The slot's position is passed explicitly, so the window always begins at exactly the next
    // byte wanted.
    int64_t got = plat_file_read(file_descriptors[file_index(s)], int64_t(s->position), s->read_cache, READ_CACHE_SIZE);
    s->cache_start = s->position;
    // A failed read leaves an empty window, so the next call reads again and never serves stale
    // bytes.
    s->cache_length = got > 0 ? got : 0;
    if (got < 0) {
      err_raise(75);
      return -1;
    }
    // Zero bytes read is the end of the file. position does not move, so every later call also
    // returns -1.
    if (got == 0) return -1;
  }
  // position moves past the byte returned. file_unread_char_value steps it back one, and that byte
  // is still inside this window.
  return s->read_cache[s->position++ - s->cache_start];
}

int32_t file_next_char(FileSlot *s) {
  int32_t c;
  if (s->has_unread) {
    s->has_unread = 0;
    c = s->unread_byte;
  } else if (s->com_port) {
    uint8_t byte;
    // A serial port skips the cache and reads one byte at the current position (-1). A layer error
    // is raised by file_failed and returns -1 without setting at_eof. A short read (nonzero but
    // not raised) also gives -1, and then sets at_eof.
    int32_t code = file_os_read(file_index(s), -1, &byte, 1);
    if (file_failed(code)) return -1;
    c = code == 0 ? byte : -1;
  } else {
    c = cached_byte(s);
  }
  if (c < 0) {
    s->at_eof = 1;
    return -1;
  }
  if (c == 26) {  // the end-of-file mark stays, to be met again
    // Pushing the 26 back means every later read meets it again. For example, bytes A, B, 26, C
    // give A, B and then -1 on every call.
    file_unread_char_value(s, c);
    s->at_eof = 1;
    return -1;
  }
  return c;
}

void file_unread_char_value(FileSlot *s, int32_t c) {
  // For a file, stepping position back one byte re-reads it through the cache, so c is not needed
  // there.
  if (!s->com_port) {
    s->position--;
    return;
  }
  // A serial port cannot go back: the byte waits in the slot.
  s->has_unread = 1;
  s->unread_byte = uint8_t(c);
}

bool file_is_line_end(int32_t c) { return c == '\r' || c == '\n'; }

void file_finish_line_end(FileSlot *s, int32_t c) {
  int32_t next = file_next_char(s);
  if (next < 0) return;
  // The second byte is taken only when it is the other line-end character, so CR LF and LF CR are
  // single line ends. CR CR is two line ends, so the second CR goes back for the next read.
  if (!(file_is_line_end(next) && next != c)) file_unread_char_value(s, next);
}

FileSlot *file_input_checked(int32_t n) {
  FileSlot *s = file_checked(n);
  if (!s) return nullptr;
  // A serial port passes in any mode. A file must be open for INPUT, else the call raises 54.
  if (s->mode != FILE_INPUT && !s->com_port) {
    err_raise(54);
    return nullptr;
  }
  if (!s->can_read) {
    err_raise(75);
    return nullptr;
  }
  return s;
}

// A growing byte buffer for one item or line.
struct Bytes {
  // Owned by the Bytes object and freed when it goes out of scope. file_set_string copies it into
  // the target first.
  uint8_t *data = nullptr;
  int64_t length = 0, room = 0;
  void add(int32_t c) {
    if (length == room) {
      // Capacity doubles from 256 (256, 512, 1024 and so on), so a long line needs only a few
      // reallocations.
      room = room ? room * 2 : 256;
      uint8_t *grown = static_cast<uint8_t *>(realloc(data, size_t(room)));
      if (!grown) file_fatal_memory();
      data = grown;
    }
    data[length++] = uint8_t(c);
  }
  ~Bytes() { free(data); }
};

void file_line_input(int32_t n, RtString *target) {
  FileSlot *s = file_input_checked(n);
  if (!s) return;
  int32_t c = file_next_char(s);
  // Nothing left, including a waiting 26, gives an empty string and raises 62, unless the read
  // itself already raised an error.
  if (c < 0) {
    file_set_string(target, nullptr, 0);
    if (!err_pending()) err_raise(62);
    return;
  }
  Bytes line;
  // The end of the file in mid-line ends the line without an error.
  while (c >= 0 && !file_is_line_end(c)) {
    line.add(c);
    c = file_next_char(s);
  }
  // Only a real line end has a partner to consume.
  if (c >= 0) file_finish_line_end(s, c);
  file_set_string(target, line.data, line.length);
}

void file_input_string(int32_t n, RtString *target) {
  FileSlot *s = file_input_checked(n);
  if (!s) return;
  int32_t c = file_next_char(s);
  while (c == ' ' || c == '\t') c = file_next_char(s);
  // Blanks followed by the end of the file count as no item.
  if (c < 0) {
    file_set_string(target, nullptr, 0);
    if (!err_pending()) err_raise(62);
    return;
  }
  Bytes item;
  if (c == '"') {
    // A quoted item keeps everything up to the closing quote, commas and line ends included. The
    // quote itself is dropped.
    for (c = file_next_char(s); c >= 0 && c != '"'; c = file_next_char(s)) item.add(c);
    if (c == '"') c = file_next_char(s);
  } else {
    // For example, "  ab c  ,x" gives "ab c": the leading blanks were skipped above and the
    // trailing ones are trimmed below.
    for (; c >= 0 && c != ',' && !file_is_line_end(c); c = file_next_char(s)) item.add(c);
    while (item.length > 0 && (item.data[item.length - 1] == ' ' || item.data[item.length - 1] == '\t')) item.length--;
  }
  // The rest of the item, up to and with the next comma or line end.
  while (c >= 0 && c != ',' && !file_is_line_end(c)) c = file_next_char(s);
  // A comma was already consumed by the loop. A line end also consumes its partner, so the next
  // INPUT # starts on the next line.
  if (file_is_line_end(c)) file_finish_line_end(s, c);
  file_set_string(target, item.data, item.length);
}

void file_print(int32_t n, RtString *text, bool space_after, bool next_zone, bool line_end) {
  // A negative file number or a pending error makes the call do nothing.
  if (err_pending() || n < 0) return;
  FileSlot *s = file_checked(n);
  if (!s) return;
  if (s->mode != FILE_OUTPUT && !s->com_port) {
    err_raise(54);
    return;
  }
  if (!s->can_write) {
    err_raise(75);
    return;
  }
  for (int32_t i = 0; i < text->length; i++) {
    uint8_t c = text->bytes[i];
    // CR puts the column back to 1, LF leaves it unchanged, and every other byte moves it on by
    // one.
    if (c == '\r') s->column = 1;
    else if (c != '\n') s->column++;
  }
  // Text, spaces and line end go to the system in one write.
  int64_t spaces = space_after ? 1 : 0;
  if (next_zone) {
    spaces++;
    while ((s->column + uint64_t(spaces) - 1) % 14 != 0) spaces++;
  }
  s->column += uint64_t(spaces);
  int64_t total = text->length + spaces + (line_end ? 2 : 0);
  uint8_t small[512];
  // Up to 512 bytes use the stack buffer, larger output uses the heap.
  uint8_t *out = total <= int64_t(sizeof small) ? small : static_cast<uint8_t *>(malloc(size_t(total)));
  if (!out) file_fatal_memory();
  if (text->length > 0) memcpy(out, text->bytes, size_t(text->length));
  memset(out + text->length, ' ', size_t(spaces));
  if (line_end) {
    out[total - 2] = '\r';
    out[total - 1] = '\n';
    // A line end puts the column back to 1, whatever spaces came before it.
    s->column = 1;
  }
  // Position -1 writes at the current offset. A failure is raised by file_failed, and the heap
  // buffer is freed either way.
  file_failed(file_os_write(file_index(s), -1, out, total));
  if (out != small) free(out);
}

uint64_t file_column(int32_t n) {
  int32_t slot = file_slot_of(n);
  // An unopened number gives column 1 without raising an error.
  return slot < 0 ? 1 : file_slots[slot].column;
}

RtString *file_input_chars(int32_t count, int32_t n) {
  if (err_pending()) return rtstr_new(0, true);
  FileSlot *s = file_checked(n);
  if (!s) return rtstr_new(0, true);
  // Serial ports have no records: they read as BINARY in any mode.
  bool binary = s->mode == FILE_BINARY || s->com_port;
  // Errors are checked in this order: a file neither INPUT nor BINARY raises 62, then an
  // unreadable slot raises 75, then a negative count raises 52. For example, a RANDOM file gives
  // 62.
  int32_t error = s->mode != FILE_INPUT && !binary ? 62 : !s->can_read ? 75 : count < 0 ? 52 : 0;
  if (error) {
    err_raise(error);
    return rtstr_new(0, true);
  }
  // The result is allocated at the full count, and its length is cut to what was actually read.
  RtString *result = rtstr_new(uint32_t(count), true);
  if (binary) {
    int32_t at = 0;
    // A byte already read ahead on a serial port comes first.
    if (s->has_unread && count > 0) {
      result->bytes[at++] = s->unread_byte;
      s->has_unread = 0;
    }
    int32_t code = file_os_read(file_index(s), -1, result->bytes + at, count - at);
    // The length comes from the layer's last read count, so a short read keeps the bytes it got. A
    // raised failure empties the result.
    result->length = at + int32_t(file_os_last_read_count());
    if (file_failed(code)) result->length = 0;
    return result;
  }
  // Text mode goes through file_next_char, so a 26 stops the read. A short result raises 62 and
  // keeps the bytes read before the end.
  for (int32_t i = 0; i < count; i++) {
    int32_t c = file_next_char(s);
    if (c < 0) {
      if (!err_pending()) err_raise(62);
      result->length = i;
      break;
    }
    result->bytes[i] = uint8_t(c);
  }
  return result;
}
