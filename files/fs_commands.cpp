// KILL, NAME ... AS, CHDIR, MKDIR, RMDIR and the two existence tests.
#include "errors/errors.h"
#include "files/files.h"
#include "files/fs_private.h"
#include "platform/file_names.h"
#include "platform/file_system.h"
#include "platform/process.h"
#include "strings/strings.h"

#include <cstdlib>
#include <cstring>

// A failed deletion: Windows' access denied, write protection, sharing and lock
// violations are error 55, anything else 53.
static int32_t kill_error(int32_t outcome) { return outcome == PLAT_FS_DENIED ? 55 : 53; }

// KILL of a name without wildcards: exactly the one entry it names.
static void kill_one(RtString *name) {
  char *path = file_system_path(name, nullptr);
  // With exists null, a name that matches nothing gives a null path. Folders (kind 2) are refused
  // too, so KILL never removes a folder.
  if (!path || plat_fs_kind(path) == 2) {
    free(path);
    err_raise(53);
    return;
  }
  int32_t outcome = plat_fs_delete(path);
  free(path);
  if (outcome != PLAT_FS_OK) err_raise(kill_error(outcome));
}

void file_kill(RtString *pattern) {
  if (err_pending()) return;
  int32_t separator = file_last_separator(pattern->bytes, pattern->length);
  // Only the last component is checked for wildcards. For example, "A\B*.TXT" has its separator at
  // 1, so the test runs on "B*.TXT".
  if (!file_has_wildcards(pattern->bytes + separator + 1, pattern->length - separator - 1)) {
    kill_one(pattern);
    return;
  }
  char *folder = nullptr;
  PlatFolderList matches;
  if (!file_search(pattern->bytes, pattern->length, &folder, &matches)) {
    err_raise(53);
    return;
  }
  int32_t deleted = 0, error = 0;
  // Folders are skipped. The loop stops at the first failed deletion, and the files deleted before
  // it stay deleted.
  for (int32_t i = 0; i < matches.count && !error; i++) {
    if (matches.entries[i].is_folder) continue;
    char *path = file_join(folder, matches.entries[i].name);
    int32_t outcome = path ? plat_fs_delete(path) : PLAT_FS_FAILED;
    free(path);
    if (outcome == PLAT_FS_OK) deleted++;
    else error = kill_error(outcome);
  }
  plat_fs_free_list(&matches);
  free(folder);
  // A pattern whose matches are all folders raises 53 as well.
  if (!error && deleted == 0) error = 53;
  if (error) err_raise(error);
}

void file_name_as(RtString *old_name, RtString *new_name) {
  if (err_pending()) return;
  char *from = file_system_path(old_name, nullptr);
  bool taken = false;
  // The new name is looked up only when the old one resolved. If the old name does not resolve,
  // outcome stays NOT_FOUND and the call raises 53.
  char *existing = from ? file_system_path(new_name, &taken) : nullptr;
  // The folder part of the new name is matched but its last component stays as written, so a
  // rename that only changes case keeps the new case.
  char *to = existing ? file_new_path(new_name) : nullptr;
  int32_t outcome = PLAT_FS_NOT_FOUND;
  // A name taken under any spelling is refused, unless it is the old entry itself
  // (a change of case).
  if (to && taken && !plat_fs_same_entry(from, existing)) outcome = PLAT_FS_EXISTS;
  else if (to) outcome = strcmp(from, to) == 0 ? PLAT_FS_OK : plat_fs_rename(from, to);
  free(from);
  free(existing);
  free(to);
  switch (outcome) {
    case PLAT_FS_OK: break;
    case PLAT_FS_NOT_FOUND: err_raise(53); break;
    case PLAT_FS_INVALID: err_raise(64); break;
    // Windows' rename reports a taken name as access denied.
    case PLAT_FS_DENIED:
    case PLAT_FS_EXISTS: err_raise(75); break;
    default: err_raise(5); break;
  }
}

void file_chdir(RtString *path) {
  if (err_pending()) return;
  char *p = file_system_path(path, nullptr);
  bool ok = p && plat_chdir(p);
  free(p);
  if (!ok) err_raise(76);
}

void file_mkdir(RtString *path) {
  if (err_pending()) return;
  bool exists = false;
  char *p = file_system_path(path, &exists);
  // An existing entry raises 75, and any other failure raises 76.
  int32_t outcome = !p ? PLAT_FS_FAILED : exists ? PLAT_FS_EXISTS : plat_fs_make_folder(p);
  free(p);
  if (outcome != PLAT_FS_OK) err_raise(outcome == PLAT_FS_EXISTS ? 75 : 76);
}

void file_rmdir(RtString *path) {
  if (err_pending()) return;
  char *p = file_system_path(path, nullptr);
  int32_t outcome = p ? plat_fs_remove_folder(p) : PLAT_FS_NOT_FOUND;
  free(p);
  // A folder that is not empty raises 75, and anything else, including a missing folder, raises
  // 76.
  if (outcome != PLAT_FS_OK) err_raise(outcome == PLAT_FS_NOT_EMPTY ? 75 : 76);
}

static int32_t kind_of(RtString *path) {
  char *p = file_system_path(path, nullptr);
  // 1 is a file and 2 is a folder, as the two tests below read it. 0 means nothing resolved.
  int32_t kind = p ? plat_fs_kind(p) : 0;
  free(p);
  return kind;
}

int32_t file_exists(RtString *path) {
  if (err_pending()) return 0;
  // BASIC truth values: -1 for true, 0 for false.
  return kind_of(path) == 1 ? -1 : 0;
}

int32_t file_dir_exists(RtString *path) {
  if (err_pending()) return 0;
  return kind_of(path) == 2 ? -1 : 0;
}
