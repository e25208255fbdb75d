// Files and devices: the file-number table, OPEN and CLOSE, data I/O, file-system
// commands and memory images.
#pragma once

#include <cstdint>

// CLOSE without arguments: closes every file and device.
void file_close_all();

// ==== File-system commands, memory images and character input ========================
// Names are BASIC strings, only read; "\" and "/" both separate folders, and an
// existing name is found whatever its case. Every operation does nothing while an
// error is pending.

struct RtString;

void file_kill(RtString *pattern);                  // KILL pattern$
void file_name_as(RtString *old_name, RtString *new_name);  // NAME old$ AS new$
void file_chdir(RtString *path);
void file_mkdir(RtString *path);
void file_rmdir(RtString *path);
void file_files(RtString *pattern, bool given);      // FILES [pattern$] on the screen
int32_t file_exists(RtString *path);                 // -1 an existing file, not a folder
int32_t file_dir_exists(RtString *path);             // -1 an existing folder

// One FILES entry as printed: 8.3 names in columns, then "<DIR> " or six spaces.
// name is the entry's name (NUL-terminated); out receives the text (NUL-terminated,
// at most FILE_PATTERN_MAX + 13 bytes).
void file_listing_entry(const char *name, bool is_folder, char *out);

// BSAVE name$, offset, length and BLOAD name$ [, offset], at the current DEF SEG.
void file_bsave(RtString *name, int32_t offset, int32_t length);
void file_bload(RtString *name, int32_t offset, bool offset_given);

// INPUT$(count) from the keyboard: a new temporary of count bytes, nothing echoed.
RtString *file_input_keyboard(int32_t count);
// INPUT$(count, #file_number) from an open file.
RtString *file_input_chars(int32_t count, int32_t file_number);

// ---- DOS wildcards ------------------------------------------------------------------
// "*" and "?" in the last component of a name, matched ignoring ASCII case; a pattern
// of FILE_PATTERN_MAX bytes or more matches nothing (Windows refuses such names).
constexpr int32_t FILE_PATTERN_MAX = 256;
bool file_wildcard_match(const uint8_t *pattern, int32_t pattern_length, const uint8_t *name, int32_t name_length);
bool file_has_wildcards(const uint8_t *text, int32_t length);

// ---- Memory-image header ------------------------------------------------------------
// Marker 253, segment, offset and length (0 for 65,536), little-endian words.
constexpr int32_t IMAGE_HEADER_SIZE = 7;
constexpr uint8_t IMAGE_MARKER = 253;
struct ImagePlan {
  int32_t destination;  // address in conventional_memory
  int32_t length;
};
void file_image_header(uint8_t header[IMAGE_HEADER_SIZE], int32_t segment, int32_t offset, int32_t length);
// Where BLOAD puts a file's bytes: 0 and the plan, 54 for a short header or a wrong
// marker, 5 for a region that would run past the end of conventional_memory.
int32_t file_image_plan(const uint8_t *header, int32_t header_length, int64_t file_size, int32_t segment_base,
                        int32_t offset, bool offset_given, ImagePlan *plan);
// True when [start, start + length) lies inside conventional_memory.
bool file_image_region_fits(int64_t start, int64_t length);
