// FILES: the current folder, the matching entries four to an 80-column line with
// their extensions lined up, and the free space.
#include "errors/errors.h"
#include "files/files.h"
#include "files/fs_private.h"
#include "platform/file_system.h"
#include "screen/screen.h"
#include "strings/strings.h"

#include <cstdlib>
#include <cstring>

// Only ASCII letters change case, and every other byte passes through unchanged.
static char upper(char c) { return c >= 'a' && c <= 'z' ? char(c - 32) : c; }

// out needs room for FILE_PATTERN_MAX + 13 bytes: the padded name plus the 7-byte tag with its
// NUL.
void file_listing_entry(const char *name, bool is_folder, char *out) {
  size_t length = strnlen(name, size_t(FILE_PATTERN_MAX));
  const char *dot = static_cast<const char *>(memchr(name, '.', length));
  size_t base = dot ? size_t(dot - name) : length;
  size_t at = 0;
  // The extension part includes its dot. For example, "readme.md" has base 6 and an extension of
  // 2, giving "README  .MD " in 12 columns.
  if (dot && base <= 8 && length - base - 1 <= 3) {
    // An 8.3 name: the extension starts in column 9.
    for (size_t i = 0; i < 8; i++) out[at++] = i < base ? upper(name[i]) : ' ';
    for (size_t i = base; i < base + 4; i++) out[at++] = i < length ? upper(name[i]) : ' ';
  } else {
    for (size_t i = 0; i < length; i++) out[at++] = upper(name[i]);
    while (at < 12 && length <= 11) out[at++] = ' ';
  }
  // The 7 bytes copied include the terminating NUL.
  memcpy(out + at, is_folder ? "<DIR> " : "      ", 7);
}

// One PRINT item: moved to the next line first when it does not fit in this one.
static void print_text(const char *text, bool line_end) {
  RtString *s = rtstr_from_cstr(text);
  scr_print_fit(s);
  scr_print(s, 0);
  rtstr_free(s);
  if (line_end) scr_print(null_string, 1);
}

static bool print_current_folder() {
  char *folder = plat_fs_current_folder();
  if (!folder) return false;
  for (char *c = folder; *c; c++) *c = upper(*c);
  print_text(folder, true);
  free(folder);
  return true;
}

static void print_free_space(const char *folder) {
  int64_t bytes = plat_fs_free_bytes(folder);
  // Moves to a new line unless the cursor is already at column 1.
  if (scr_pos(0) != 1) scr_print(null_string, 1);
  RtString *line = rtstr_concat(num_str_i64(bytes), rtstr_from_cstr(" Bytes free"));
  scr_print_fit(line);
  scr_print(line, 1);
  rtstr_free(line);
}

void file_files(RtString *pattern, bool given) {
  if (err_pending()) return;
  int32_t length = given && pattern ? pattern->length : 0;
  uint8_t *text = static_cast<uint8_t *>(malloc(size_t(length) + 1));
  if (!text) {
    err_raise(7);
    return;
  }
  if (length > 0) memcpy(text, pattern->bytes, size_t(length));
  // An empty pattern, or one ending in a separator, lists the whole folder: "" becomes "*" and
  // "SUB\" becomes "SUB\*". The extra byte allocated above makes room for it.
  if (length == 0 || text[length - 1] == '\\' || text[length - 1] == '/') text[length++] = '*';
  char *folder = nullptr;
  PlatFolderList matches{nullptr, 0};
  // The folder name is printed before the search, so it appears even when 53 follows.
  if (!print_current_folder()) err_raise(5);
  else if (!file_search(text, length, &folder, &matches) || matches.count == 0) err_raise(53);
  free(text);
  if (!err_pending()) {
    char entry[FILE_PATTERN_MAX + 13];
    for (int32_t i = 0; i < matches.count && !err_pending(); i++) {
      file_listing_entry(matches.entries[i].name, matches.entries[i].is_folder, entry);
      print_text(entry, false);
    }
    // folder is "" for the current folder.
    print_free_space(folder);
  }
  plat_fs_free_list(&matches);
  free(folder);
}
