// Shared by the file-system commands: BASIC names turned into system paths.
#pragma once

#include <cstdint>

struct RtString;

// The system path of a BASIC name ("\" becomes "/") as a malloc'd text, the existing
// entry found whatever its case; null for an empty name or one holding a NUL byte.
// With exists null the name must name something: null when nothing matches.
// Otherwise *exists tells whether it does, and for a new name the folder part is
// still matched, so that the new entry lands in the folder that exists.
char *file_system_path(RtString *name, bool *exists);
// The path of a name about to be made: the folder part matched, the last component
// as written.
char *file_new_path(RtString *name);
// Index of the last "\" or "/" in a name's bytes, -1 for none: the folder part ends
// there and the last component begins after it.
int32_t file_last_separator(const uint8_t *bytes, int32_t length);

struct PlatFolderList;
// The entries of the pattern's folder whose names its last component matches, in the
// listing's order, with the folder's system path (ending in "/", or "" for the
// current folder) in *folder (malloc'd). False when the folder cannot be read.
bool file_search(const uint8_t *pattern, int32_t length, char **folder, PlatFolderList *matches);
// folder followed by name, malloc'd; null when memory runs out.
char *file_join(const char *folder, const char *name);
