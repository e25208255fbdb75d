// The file system as the file-system commands and memory images need it: deleting,
// renaming, folders, folder listings, free space, and whole-file reads and writes.
#pragma once

#include <cstddef>
#include <cstdint>

// Outcomes of the calls below, the causes the commands tell apart.
constexpr int32_t PLAT_FS_OK = 0;
constexpr int32_t PLAT_FS_NOT_FOUND = 1;   // no such entry, or a folder on the way is missing
constexpr int32_t PLAT_FS_EXISTS = 2;      // the new name is taken
constexpr int32_t PLAT_FS_NOT_EMPTY = 3;   // a folder still holds entries
constexpr int32_t PLAT_FS_DENIED = 4;      // access denied, read-only, in use, read-only medium
constexpr int32_t PLAT_FS_INVALID = 5;     // e.g. a folder moved into itself
constexpr int32_t PLAT_FS_FAILED = 6;      // anything else

// What a path names (symbolic links followed): 0 nothing, 1 a file, 2 a folder.
int32_t plat_fs_kind(const char *path);

// Deletes a file (a symbolic link itself, never its target). A file without the
// owner's write permission is refused with PLAT_FS_DENIED, as Windows refuses to
// delete a read-only file.
int32_t plat_fs_delete(const char *path);
// Renames a file or folder; an existing entry at the new name is never replaced.
int32_t plat_fs_rename(const char *from, const char *to);
// Creates and removes folders.
int32_t plat_fs_make_folder(const char *path);
int32_t plat_fs_remove_folder(const char *path);
// True when both paths name the same existing entry.
bool plat_fs_same_entry(const char *a, const char *b);

// The current folder as a malloc'd text, null when it cannot be obtained.
char *plat_fs_current_folder();
// Bytes the caller may still write on the file system of folder ("" = current): 0
// when the query fails.
int64_t plat_fs_free_bytes(const char *folder);

// One folder's entries, "." and ".." left out, sorted by name ignoring ASCII case
// (the order Windows file systems return). False when the folder cannot be read.
struct PlatFolderEntry {
  char *name;
  bool is_folder;  // symbolic links followed
};
struct PlatFolderList {
  PlatFolderEntry *entries;
  int32_t count;
};
bool plat_fs_list_folder(const char *folder, PlatFolderList *list);
void plat_fs_free_list(PlatFolderList *list);

// Whole-file transfers. A file is a small integer handle, -1 when it failed.
// Opening for reading refuses folders.
int32_t plat_fs_open_read(const char *path, int64_t *size);
// Creates the file, or empties an existing one.
int32_t plat_fs_create(const char *path);
// Bytes read, fewer at the end of the file or on a failure.
size_t plat_fs_read(int32_t file, void *buffer, size_t count);
// False when not every byte was written.
bool plat_fs_write(int32_t file, const void *bytes, size_t count);
// False when the data could not be stored (e.g. the disk is full).
bool plat_fs_close(int32_t file);
