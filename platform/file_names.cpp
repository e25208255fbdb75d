// File-name conversion and the case-insensitive lookup of existing names, over POSIX.
#include "platform/file_names.h"

#include <dirent.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <sys/stat.h>

char *plat_file_name(const uint8_t *name, int32_t length) {
  if (length <= 0 || memchr(name, 0, size_t(length))) return nullptr;
  char *path = static_cast<char *>(malloc(size_t(length) + 1));
  if (!path) return nullptr;
  for (int32_t i = 0; i < length; i++) path[i] = name[i] == '\\' ? '/' : char(name[i]);
  path[length] = 0;
  return path;
}

static bool exists(const char *path) {
  struct stat info;
  return lstat(path, &info) == 0;
}

// The one entry of folder (NUL-terminated, "" = current folder) equal to name ignoring
// case, written over name (same length by construction). False for none or several.
static bool match_in_folder(const char *folder, char *name, size_t name_length) {
  DIR *dir = opendir(*folder ? folder : ".");
  if (!dir) return false;
  char found[256];
  int matches = 0;
  while (struct dirent *entry = readdir(dir)) {
    if (strlen(entry->d_name) != name_length) continue;
    if (strncasecmp(entry->d_name, name, name_length) != 0) continue;
    if (++matches == 1) memcpy(found, entry->d_name, name_length);
  }
  closedir(dir);
  if (matches != 1) return false;
  memcpy(name, found, name_length);
  return true;
}

bool plat_match_existing(char **path) {
  char *p = *path;
  if (exists(p)) return true;
  char *work = strdup(p);
  if (!work) return false;
  // Walk the components left to right; work[0..end) is the prefix checked so far.
  size_t length = strlen(work);
  size_t start = 0;
  while (start < length) {
    while (start < length && work[start] == '/') start++;
    size_t end = start;
    while (end < length && work[end] != '/') end++;
    if (end == start) break;
    char saved = work[end];
    work[end] = 0;
    bool ok = exists(work);
    if (!ok && end - start < 256) {
      char separator_before = start > 0 ? work[start - 1] : 0;
      if (start > 0) work[start - 1] = 0;
      const char *folder = start == 0 ? "" : (start == 1 ? "/" : work);
      ok = match_in_folder(folder, work + start, end - start);
      if (start > 0) work[start - 1] = separator_before;
    }
    work[end] = saved;
    if (!ok) {
      free(work);
      return false;
    }
    start = end;
  }
  free(*path);
  *path = work;
  return true;
}
