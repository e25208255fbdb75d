// File names as BASIC programs write them, turned into names this system can open.
#pragma once

#include <cstdint>

// The program's name (length bytes, not terminated) as a malloc'd, NUL-terminated
// system name in which "\" becomes "/". Null for an empty name, one holding a NUL byte,
// or when memory runs out.
char *plat_file_name(const uint8_t *name, int32_t length);

// Old programs name files in capitals. When nothing exists at *path, each component
// that does not exist as written is replaced by the one entry of its folder that
// matches it ignoring ASCII case (*path may be reallocated). A component with no
// match, or several, stops the search and leaves *path as it was.
// True when *path names an existing entry afterwards.
bool plat_match_existing(char **path);
