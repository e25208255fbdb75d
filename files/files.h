// Files and devices: the file-number table, OPEN and CLOSE of files and serial ports,
// record, block and sequential I/O, locking, and INPUT$ from a file.
#pragma once

#include <cstdint>

#include "strings/strings.h"

// One open file or serial port, reached from a BASIC file number.
struct FileSlot {
  int64_t serial;          // from a counter that grows for every slot taken (FIELD staleness)
  uint8_t in_use;
  uint8_t can_read;
  uint8_t can_write;
  uint8_t deny_read;       // LOCK clause: other handles may not read
  uint8_t deny_write;      // LOCK clause: other handles may not write
  uint64_t position;       // byte offset of the next read or write
  uint8_t at_eof;          // last read came up short, or met byte 26
  int32_t file_number;
  uint8_t mode;            // FILE_RANDOM .. FILE_OUTPUT (APPEND is kept as OUTPUT)
  int64_t record_length;
  uint8_t *record_buffer;  // RANDOM: record_length bytes used by FIELD
  RtString **field_strings;
  int32_t field_count;
  uint64_t column;         // PRINT # column of the next character
  int32_t com_port;        // 1..255, 0 for an ordinary file
  int32_t baud;
  uint8_t parity;          // 0 none, 1 even, 2 odd, 3 space, 4 mark, 5 the word PE
  uint8_t data_bits;
  uint8_t stop_bits;       // ten times the stop bits: 10, 15, 20
  uint8_t ascii_mode;
  uint8_t line_feed;
  uint8_t rts_off;
  int32_t cd_timeout;      // milliseconds
  int32_t cs_timeout;
  int32_t ds_timeout;
  int32_t open_timeout;
  // Sequential input reads through this window of the file (not for serial ports).
  uint8_t *read_cache;
  uint64_t cache_start;
  int64_t cache_length;
  uint8_t has_unread;      // serial: a byte read ahead to find the end of a line end
  uint8_t unread_byte;
  int64_t *locks;          // LOCK ranges held: start and length of each
  int32_t lock_count;
};

constexpr uint8_t FILE_RANDOM = 1, FILE_BINARY = 2, FILE_INPUT = 3, FILE_OUTPUT = 4,
                  FILE_APPEND = 5;

// ---- BASIC statements and functions ---------------------------------------------------
// access: 0 none, 1 READ WRITE, 2 READ, 3 WRITE; lock: 0 none, 1 SHARED,
// 2 LOCK READ WRITE, 3 LOCK READ, 4 LOCK WRITE. The name is only read.
void file_open(RtString *name, int32_t mode, int32_t access, int32_t lock, int32_t file_number,
               int64_t record_length, bool length_given);
void file_open_short(RtString *mode_text, int32_t file_number, RtString *name,
                     int64_t record_length, bool length_given);
void file_close(int32_t file_number, bool given);
// CLOSE alone: every stream connection, then every file. The program's end and the
// shutdown use it too.
void file_close_all();
int32_t file_freefile();

// A block is memory of a fixed size (a number, a TYPE record, a fixed-length string).
void file_get_block(int32_t n, int64_t position, bool given, void *block, int64_t size);
void file_put_block(int32_t n, int64_t position, bool given, const void *block, int64_t size);
void file_get_string(int32_t n, int64_t position, bool given, RtString *s);
void file_put_string(int32_t n, int64_t position, bool given, RtString *s);
void file_get_record(int32_t n, int64_t record, bool given);
void file_put_record(int32_t n, int64_t record, bool given);

// PRINT #: the text is only read.
void file_print(int32_t n, RtString *text, bool space_after, bool next_zone, bool line_end);
uint64_t file_column(int32_t n);  // the column TAB and SPC count from, 1 if not open
void file_line_input(int32_t n, RtString *s);
void file_input_string(int32_t n, RtString *s);
// type: the kind bits of kbd_input's type words (0x20000000 floating, 0x10000000
// unsigned) with the size in bits.
void file_input_number(int32_t n, void *target, uint32_t type);
RtString *file_input_chars(int32_t count, int32_t file_number);  // INPUT$(count, #n)

void file_seek(int32_t n, int64_t position);
int64_t file_seek_position(int32_t n);
int64_t file_loc(int32_t n);
int64_t file_lof(int32_t n);
int32_t file_eof(int32_t n);
void file_lock(int32_t n, int64_t start, int64_t end, int32_t given);  // bit 0 start, bit 1 end
void file_unlock(int32_t n, int64_t start, int64_t end, int32_t given);
// One clause of FIELD #n, width AS s; the running offset is per statement.
void file_field_begin(int32_t n);
void file_field(RtString *s, int64_t width);

// Raw transfers at a position (-1: the current one), no mode check.
void file_read_raw(int32_t n, int64_t position, void *bytes, int64_t count);
void file_write_raw(int32_t n, int64_t position, const void *bytes, int64_t count);

// ---- The operating-system layer: slot indices in, result codes out ---------------------
constexpr int32_t FILE_MUST_EXIST = 0, FILE_CREATE_OR_OPEN = 1, FILE_CREATE_OR_TRUNCATE = 2,
                  FILE_FALL_BACK = 3;
// access bits: 1 read, 2 write; share bits: 1 others may read, 2 others may write.
int32_t file_os_open(const RtString *name, int32_t access, int32_t share, int32_t disposition);
int32_t file_os_close(int32_t slot);
int32_t file_os_read(int32_t slot, int64_t position, void *buffer, int64_t count);
int32_t file_os_write(int32_t slot, int64_t position, const void *bytes, int64_t count);
int32_t file_os_seek(int32_t slot, int64_t position);
int64_t file_os_position(int32_t slot);
int64_t file_os_size(int32_t slot);
int64_t file_os_last_read_count();
int32_t file_os_at_end(int32_t slot);
int64_t file_os_waiting(int32_t slot);  // serial: bytes in the input queue, else 0

// Result codes of the layer. DISK_FULL is ours: the system refused to grow the file.
constexpr int32_t FILE_OS_SHORT_WRITE = -1, FILE_OS_BAD_SLOT = -2, FILE_OS_NO_ACCESS = -3,
                  FILE_OS_NEGATIVE = -4, FILE_OS_NOT_FOUND = -5, FILE_OS_NO_PATH = -6,
                  FILE_OS_DENIED = -7, FILE_OS_NO_DEVICE = -8, FILE_OS_OTHER = -9,
                  FILE_OS_SHORT_READ = -10, FILE_OS_BAD_DEVICE = -11, FILE_OS_DISK_FULL = -12;
int32_t file_os_error(int32_t code);  // the BASIC error of a data-transfer code

// ---- The tables ---------------------------------------------------------------------------
extern FileSlot *file_slots;
extern int32_t file_slot_count;
// The slot of an open file number, or -1 (numbers below 1 included).
int32_t file_slot_of(int32_t file_number);
// The slot of an open number, or null after raising 52.
FileSlot *file_slot_checked(int32_t file_number);

// Serial device names: 0 not a device (an ordinary file name), 1 parsed into *slot,
// -1 malformed. Exposed for tests.
int32_t file_parse_device(const uint8_t *name, int32_t length, FileSlot *slot);
