// GET and PUT of blocks, strings and records, and the raw transfers.
#include <cstdlib>
#include <cstring>

#include "errors/errors.h"
#include "files/files.h"
#include "files/files_private.h"
#include "net/net.h"

// The open slot of n for a GET or PUT: RANDOM or BINARY with the access needed.
static FileSlot *record_file(int32_t n, bool write) {
  FileSlot *s = file_checked(n);
  if (!s) return nullptr;
  if (s->mode != FILE_RANDOM && s->mode != FILE_BINARY) {
    err_raise(54);
    return nullptr;
  }
  if (!(write ? s->can_write : s->can_read)) {
    err_raise(75);
    return nullptr;
  }
  return s;
}

// The byte offset of a given record or position, -1 for the current one, or -2
// after raising 63.
static int64_t offset_of(const FileSlot *s, int64_t position, bool given) {
  if (!given) return -1;
  if (position < 1) {
    err_raise(63);
    return -2;
  }
  // For example, with 128-byte records, record 3 starts at byte 256, while in BINARY mode position
  // 3 is byte 2.
  return s->mode == FILE_RANDOM ? (position - 1) * s->record_length : position - 1;
}

// Consecutive RANDOM transfers without a record number walk from record to record.
static void to_record_end(FileSlot *s, int64_t offset, int64_t size) {
  // Only transfers shorter than a record move the position on here, and not on a COM port. With a
  // given record, the position goes to the end of that record. Otherwise, for a 30-byte transfer
  // in 100-byte records, 70 more bytes are added.
  if (s->mode != FILE_RANDOM || s->com_port || size >= s->record_length) return;
  if (offset >= 0) s->position = uint64_t(offset + s->record_length);
  else s->position += uint64_t(s->record_length - size);
}

static void transfer_block(int32_t n, int64_t position, bool given, void *block, int64_t size, bool write) {
  FileSlot *s = record_file(n, write);
  if (!s) return;
  // A RANDOM block larger than one record raises 59 (Bad record length). BINARY takes any size.
  if (s->mode == FILE_RANDOM && size > s->record_length) {
    err_raise(59);
    return;
  }
  int64_t offset = offset_of(s, position, given);
  if (offset == -2) return;
  int32_t slot = file_index(s);
  int32_t code = write ? file_os_write(slot, offset, block, size) : file_os_read(slot, offset, block, size);
  if (file_failed(code)) return;
  to_record_end(s, offset, size);
}

void file_get_block(int32_t n, int64_t position, bool given, void *block, int64_t size) {
  if (err_pending()) return;
  // Negative numbers are network handles and bypass the slot checks.
  if (n < 0) return net_get_fixed(n, block, int32_t(size));
  transfer_block(n, position, given, block, size, false);
}

void file_put_block(int32_t n, int64_t position, bool given, const void *block, int64_t size) {
  if (err_pending()) return;
  if (n < 0) return net_put(n, block, int32_t(size));
  transfer_block(n, position, given, const_cast<void *>(block), size, true);
}

void file_put_string(int32_t n, int64_t position, bool given, RtString *text) {
  if (err_pending()) return;
  if (n < 0) return net_put(n, text->bytes, text->length);
  FileSlot *s = record_file(n, true);
  if (!s) return;
  if (s->mode == FILE_BINARY || text->is_fixed) return transfer_block(n, position, given, text->bytes, text->length, true);
  // RANDOM: a length prefix, 2 bytes up to 32767, else 8 bytes, then the bytes.
  uint64_t length = uint64_t(text->length);
  uint8_t prefix[8] = {};
  int64_t prefix_size = length <= 32767 ? 2 : 8;
  // For example, length 40000 (0x9C40) gives word 0x19C40. That is 0x8000 with the low 15 bits
  // 0x1C40, plus 40000 >> 15 = 1 placed from bit 16. Its low byte is written first, so the reader
  // sees bit 15 set in the first two bytes.
  uint64_t word = length <= 32767 ? length : (0x8000u | (length & 0x7FFF)) | ((length >> 15) << 16);
  for (int i = 0; i < prefix_size; i++) prefix[i] = uint8_t(word >> (8 * i));
  int64_t total = prefix_size + text->length;
  // The prefix counts against the record length as well, so a 127-byte string does not fit a
  // 128-byte record.
  if (total > s->record_length) {
    err_raise(59);
    return;
  }
  uint8_t *record = static_cast<uint8_t *>(malloc(size_t(total)));
  // A failed allocation ends the run through the fatal path instead of returning.
  if (!record) file_fatal_memory();
  memcpy(record, prefix, size_t(prefix_size));
  if (text->length > 0) memcpy(record + prefix_size, text->bytes, size_t(text->length));
  transfer_block(n, position, given, record, total, true);
  free(record);
}

void file_get_string(int32_t n, int64_t position, bool given, RtString *target) {
  if (err_pending()) return;
  if (n < 0) {
    // A fixed-length string takes exactly its length, or waits; the rest stays buffered.
    if (target->is_fixed) return net_get_fixed(n, target->bytes, target->length);
    rtstr_assign(target, net_get_string(n));
    return;
  }
  FileSlot *s = record_file(n, false);
  if (!s) return;
  // BINARY fills the string's present length; a fixed-length string is a block.
  if (s->mode == FILE_BINARY || target->is_fixed) return transfer_block(n, position, given, target->bytes, target->length, false);
  // A record shorter than 2 bytes cannot hold even the short length prefix.
  if (s->record_length < 2) {
    err_raise(59);
    return;
  }
  int64_t offset = offset_of(s, position, given);
  if (offset == -2) return;
  // The record's start is kept so that a bad prefix can put the position back on it.
  uint64_t record_start = offset >= 0 ? uint64_t(offset) : s->position;
  uint8_t *record = static_cast<uint8_t *>(malloc(size_t(s->record_length)));
  if (!record) file_fatal_memory();
  int32_t code = file_os_read(file_index(s), offset, record, s->record_length);
  int64_t got = file_os_last_read_count();
  if (!file_failed(code)) {
    // A short read still leaves the position at the record's end, so the next unnumbered GET reads
    // the following record.
    if (got < s->record_length && !s->com_port) s->position = record_start + uint64_t(s->record_length);
    uint64_t word = uint64_t(record[0]) | uint64_t(record[1]) << 8;
    // Without bit 15 set, the two bytes are the whole length. With it set, the six bytes after
    // them hold the length's upper bits, read high byte first.
    int64_t prefix_size = (word & 0x8000) ? 8 : 2, length = int64_t(word);
    if (prefix_size == 8 && s->record_length >= 8) {
      uint64_t rest = 0;
      for (int i = 7; i >= 2; i--) rest = rest << 8 | record[i];
      length = int64_t((word & 0x7FFF) | (rest << 15));
    }
    // When nothing was read, for instance past the end of the file, the target becomes empty
    // instead of raising an error.
    if (got == 0) {
      file_set_string(target, nullptr, 0);
    } else if ((prefix_size == 8 && s->record_length < 8) || length < 0 || length > s->record_length - prefix_size) {
      s->position = record_start;
      err_raise(59);
    } else {
      file_set_string(target, record + prefix_size, length);
    }
  }
  free(record);
}

static void transfer_record(int32_t n, int64_t record, bool given, bool write) {
  FileSlot *s = file_checked(n);
  if (!s) return;
  if (s->mode != FILE_RANDOM) {
    err_raise(54);
    return;
  }
  transfer_block(n, record, given, s->record_buffer, s->record_length, write);
  // Only a successful GET refreshes the FIELD variables from the record buffer.
  if (!write && !err_pending()) file_refresh_fields(s);
}

void file_get_record(int32_t n, int64_t record, bool given) {
  if (!err_pending()) transfer_record(n, record, given, false);
}

void file_put_record(int32_t n, int64_t record, bool given) {
  if (!err_pending()) transfer_record(n, record, given, true);
}

static void raw_transfer(int32_t n, int64_t position, void *bytes, int64_t count, bool write) {
  if (err_pending()) return;
  FileSlot *s = file_checked(n);
  if (!s) return;
  int32_t slot = file_index(s);
  // Raw transfers check neither mode nor access, and pass the position to the OS call as given.
  file_failed(write ? file_os_write(slot, position, bytes, count) : file_os_read(slot, position, bytes, count));
}

void file_read_raw(int32_t n, int64_t position, void *bytes, int64_t count) {
  raw_transfer(n, position, bytes, count, false);
}

void file_write_raw(int32_t n, int64_t position, const void *bytes, int64_t count) {
  raw_transfer(n, position, const_cast<void *>(bytes), count, true);
}
