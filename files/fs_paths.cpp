// BASIC names turned into system paths for the file-system commands.
#include "files/fs_private.h"

#include "files/files.h"
#include "platform/file_names.h"
#include "platform/file_system.h"
#include "strings/strings.h"

#include <cstdlib>
#include <cstring>

int32_t file_last_separator(const uint8_t *bytes, int32_t length) {
  for (int32_t i = length - 1; i >= 0; i--)
    if (bytes[i] == '/' || bytes[i] == '\\') return i;
  return -1;
}

// Matches the folder part of path, leaving the last component as written.
static void match_folder_part(char **path) {
  // By now plat_file_name has turned backslashes into "/". A path with no slash, or with only a
  // leading one, has no folder part to match.
  char *slash = strrchr(*path, '/');
  if (!slash || slash == *path) return;
  size_t folder_length = size_t(slash - *path);
  char *folder = static_cast<char *>(malloc(folder_length + 1));
  if (!folder) return;
  memcpy(folder, *path, folder_length);
  folder[folder_length] = 0;
  // plat_match_existing may replace folder with the spelling found on disk. If nothing matches, or
  // memory runs out, the path stays as written.
  if (plat_match_existing(&folder)) {
    size_t matched = strlen(folder), tail = strlen(slash);
    if (char *joined = static_cast<char *>(malloc(matched + tail + 1))) {
      memcpy(joined, folder, matched);
      // tail starts at the slash and copies the terminator too.
      memcpy(joined + matched, slash, tail + 1);
      free(*path);
      *path = joined;
    }
  }
  free(folder);
}

char *file_system_path(RtString *name, bool *exists) {
  char *path = plat_file_name(name->bytes, name->length);
  if (!path) return nullptr;
  // found means some existing entry matched, whatever its case.
  bool found = plat_match_existing(&path);
  if (!exists) {
    if (found) return path;
    free(path);
    return nullptr;
  }
  *exists = found;
  // A new name keeps its last component as written, with only its folder resolved.
  if (!found) match_folder_part(&path);
  return path;
}

char *file_new_path(RtString *name) {
  char *path = plat_file_name(name->bytes, name->length);
  if (path) match_folder_part(&path);
  return path;
}

char *file_join(const char *folder, const char *name) {
  size_t a = strlen(folder), b = strlen(name);
  char *path = static_cast<char *>(malloc(a + b + 1));
  if (!path) return nullptr;
  memcpy(path, folder, a);
  memcpy(path + a, name, b + 1);
  return path;
}

// Keeps the entries whose names the component matches.
static void keep_matches(PlatFolderList *list, const uint8_t *component, int32_t length) {
  int32_t kept = 0;
  for (int32_t i = 0; i < list->count; i++) {
    PlatFolderEntry &e = list->entries[i];
    // Names that fail the match are freed, and the survivors are packed to the front in the
    // listing's order.
    if (file_wildcard_match(component, length, reinterpret_cast<const uint8_t *>(e.name), int32_t(strlen(e.name))))
      list->entries[kept++] = e;
    else
      free(e.name);
  }
  list->count = kept;
}

bool file_search(const uint8_t *pattern, int32_t length, char **folder, PlatFolderList *matches) {
  *matches = PlatFolderList{nullptr, 0};
  int32_t separator = file_last_separator(pattern, length);
  // The folder part keeps its trailing separator, so folder + name joins directly. For example,
  // "A\*.BAS" takes the path of "A\". With no separator the folder is the current one, "".
  char *path = separator < 0 ? strdup("") : plat_file_name(pattern, separator + 1);
  if (!path) return false;
  // The empty current-folder path is not matched.
  if (*path) plat_match_existing(&path);
  // On failure the path is freed and *folder is left untouched.
  if (!plat_fs_list_folder(path, matches)) {
    free(path);
    return false;
  }
  keep_matches(matches, pattern + separator + 1, length - separator - 1);
  *folder = path;
  return true;
}
