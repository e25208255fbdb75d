// Shared between the file statements' own files: descriptors, the sequential reader
// and the checks every statement starts with.
#pragma once

#include <cstdint>

#include "files/files.h"
#include "platform/file_io.h"

extern int *file_descriptors;  // parallel to file_slots

// Byte-range locks and the sharing bytes of the layer stay below and at this offset.
constexpr int64_t FILE_LOCKABLE_END = INT64_MAX - 16;

[[noreturn]] void file_fatal_memory();
void file_drop_cache(FileSlot *s);

// The slot of open number n, or null after raising 52 (or returning null quietly while
// an error is pending).
FileSlot *file_checked(int32_t n);
inline int32_t file_index(const FileSlot *s) { return int32_t(s - file_slots); }
// Raises the BASIC error of a layer code other than 0 and the short read; true if raised.
bool file_failed(int32_t code);

// The open slot of n for sequential input, or null after raising 52, 54 or 75.
// Serial ports read in any mode.
FileSlot *file_input_checked(int32_t n);
// Sequential input: the next byte, or -1 at the end (byte 26 included, which stays
// to be met again). Line ends are CR, LF, CR LF and LF CR.
int32_t file_next_char(FileSlot *s);
void file_unread_char_value(FileSlot *s, int32_t c);  // c: the byte just read
bool file_is_line_end(int32_t c);
void file_finish_line_end(FileSlot *s, int32_t c);  // consumes the other half of a pair
// Refreshes every string bound by FIELD to the slot's record buffer.
void file_refresh_fields(FileSlot *s);
void file_forget_fields(FileSlot *s);  // at CLOSE: the bindings go stale by serial
// Sets a string variable to a copy of the bytes (fixed-length strings pad or cut).
void file_set_string(RtString *s, const uint8_t *bytes, int64_t length);
// What a port's termios is made from.
SerialSettings file_serial_settings(const FileSlot *s);
