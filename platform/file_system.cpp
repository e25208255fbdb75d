// The file-system calls of the file-system commands and memory images, over POSIX.
#include "platform/file_system.h"

#include <errno.h>
#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

// Turns an errno value into the outcome codes the commands tell apart. For example, ENOTDIR (a
// component on the way is a file) reads as not found, EBUSY reads as denied, and any unlisted
// value reads as PLAT_FS_FAILED.
static int32_t outcome_of(int error) {
  switch (error) {
    case 0: return PLAT_FS_OK;
    case ENOENT:
    case ENOTDIR:
    case ENAMETOOLONG: return PLAT_FS_NOT_FOUND;
    case EEXIST: return PLAT_FS_EXISTS;
    case ENOTEMPTY: return PLAT_FS_NOT_EMPTY;
    case EACCES:
    case EPERM:
    case EROFS:
    case EBUSY:
    case ETXTBSY: return PLAT_FS_DENIED;
    case EINVAL: return PLAT_FS_INVALID;
    default: return PLAT_FS_FAILED;
  }
}

// Reads errno only when status is nonzero, so it must run straight after the POSIX call whose 0/-1
// result it is given.
static int32_t result_of(int status) { return status == 0 ? PLAT_FS_OK : outcome_of(errno); }

int32_t plat_fs_kind(const char *path) {
  struct stat info;
  // Any stat failure counts as nothing there, including being refused access to a folder on the
  // way.
  if (stat(path, &info) != 0) return 0;
  return S_ISDIR(info.st_mode) ? 2 : 1;
}

int32_t plat_fs_delete(const char *path) {
  struct stat info;
  // lstat examines a symbolic link itself, so a link to a folder is unlinked as a link rather than
  // refused as a folder.
  if (lstat(path, &info) != 0) return outcome_of(errno);
  if (S_ISDIR(info.st_mode)) return PLAT_FS_DENIED;
  // POSIX lets anyone who may write the folder delete a read-only file; Windows does not.
  if (S_ISREG(info.st_mode) && !(info.st_mode & S_IWUSR)) return PLAT_FS_DENIED;
  return result_of(unlink(path));
}

int32_t plat_fs_rename(const char *from, const char *to) {
  // RENAME_NOREPLACE makes the existence check and the rename one step in the kernel.
  if (renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) return PLAT_FS_OK;
  // File systems without the no-replace flag answer EINVAL: check, then rename.
  if (errno != EINVAL && errno != ENOSYS) return outcome_of(errno);
  struct stat info;
  // lstat counts an existing entry as taken even when it is a symbolic link whose target is
  // missing.
  if (lstat(to, &info) == 0) return PLAT_FS_EXISTS;
  return result_of(rename(from, to));
}

int32_t plat_fs_make_folder(const char *path) { return result_of(mkdir(path, 0777)); }

int32_t plat_fs_remove_folder(const char *path) {
  if (rmdir(path) == 0) return PLAT_FS_OK;
  return errno == EEXIST ? PLAT_FS_NOT_EMPTY : outcome_of(errno);  // POSIX allows either
}

bool plat_fs_same_entry(const char *a, const char *b) {
  struct stat first, second;
  // Compares the entries themselves (lstat), so two different links to one file are not the same
  // entry.
  if (lstat(a, &first) != 0 || lstat(b, &second) != 0) return false;
  return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

char *plat_fs_current_folder() { return getcwd(nullptr, 0); }

int64_t plat_fs_free_bytes(const char *folder) {
  struct statvfs info;
  if (statvfs(*folder ? folder : ".", &info) != 0) return 0;
  // f_bavail counts the blocks open to unprivileged writers, in units of f_frsize: 1000 blocks of
  // 4096 bytes give 4096000.
  return int64_t(info.f_bavail) * int64_t(info.f_frsize);
}

// Compares names ignoring ASCII case, then by bytes to break ties, so "a" and "A" always sort in
// the same order whatever order readdir returned them in.
static int compare_entries(const void *a, const void *b) {
  const char *x = static_cast<const PlatFolderEntry *>(a)->name;
  const char *y = static_cast<const PlatFolderEntry *>(b)->name;
  int order = strcasecmp(x, y);
  return order ? order : strcmp(x, y);
}

// Capacity doubles from 32 (32, 64, 128 and so on). When growing or copying fails, the entries
// added so far stay in the list for the caller to free.
static bool add_entry(PlatFolderList *list, int32_t *capacity, int folder_fd, const char *name) {
  if (list->count == *capacity) {
    int32_t grown = *capacity ? *capacity * 2 : 32;
    void *bigger = realloc(list->entries, size_t(grown) * sizeof(PlatFolderEntry));
    if (!bigger) return false;
    list->entries = static_cast<PlatFolderEntry *>(bigger);
    *capacity = grown;
  }
  char *copy = strdup(name);
  if (!copy) return false;
  struct stat info;
  // fstatat follows symbolic links here, and an entry whose stat fails is listed as a file.
  bool is_folder = fstatat(folder_fd, name, &info, 0) == 0 && S_ISDIR(info.st_mode);
  list->entries[list->count++] = PlatFolderEntry{copy, is_folder};
  return true;
}

bool plat_fs_list_folder(const char *folder, PlatFolderList *list) {
  *list = PlatFolderList{nullptr, 0};
  DIR *dir = opendir(*folder ? folder : ".");
  if (!dir) return false;
  int32_t capacity = 0;
  bool ok = true;
  while (struct dirent *entry = readdir(dir)) {
    if (strcmp(entry->d_name, ".") == 0 || strcmp(entry->d_name, "..") == 0) continue;
    if (!(ok = add_entry(list, &capacity, dirfd(dir), entry->d_name))) break;
  }
  closedir(dir);
  if (!ok) {
    // A failed listing returns no partial list: every copied name is freed and *list is reset to
    // empty.
    plat_fs_free_list(list);
    return false;
  }
  if (list->count > 1) qsort(list->entries, size_t(list->count), sizeof(PlatFolderEntry), compare_entries);
  return true;
}

// Resets the list to empty, so a second call frees nothing twice.
void plat_fs_free_list(PlatFolderList *list) {
  for (int32_t i = 0; i < list->count; i++) free(list->entries[i].name);
  free(list->entries);
  *list = PlatFolderList{nullptr, 0};
}

int32_t plat_fs_open_read(const char *path, int64_t *size) {
  // O_NONBLOCK keeps open from waiting on a FIFO that has no writer, and the check below then
  // rejects it. O_CLOEXEC keeps the descriptor out of child processes.
  int fd = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return -1;
  struct stat info;
  // Only ordinary files: a folder cannot be read, a pipe or device could block forever.
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    close(fd);
    return -1;
  }
  *size = int64_t(info.st_size);
  return fd;
}

int32_t plat_fs_create(const char *path) {
  // The 0666 mode is reduced by the process umask, and O_TRUNC empties an existing file.
  return open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
}

size_t plat_fs_read(int32_t file, void *buffer, size_t count) {
  size_t done = 0;
  while (done < count) {
    ssize_t n = read(file, static_cast<uint8_t *>(buffer) + done, count - done);
    // A read interrupted by a signal is retried. End of file or any other error stops the loop and
    // returns the count read so far.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += size_t(n);
  }
  return done;
}

bool plat_fs_write(int32_t file, const void *bytes, size_t count) {
  size_t done = 0;
  while (done < count) {
    ssize_t n = write(file, static_cast<const uint8_t *>(bytes) + done, count - done);
    if (n < 0 && errno == EINTR) continue;
    // A zero return also counts as failure, so the loop cannot spin without progress.
    if (n <= 0) return false;
    done += size_t(n);
  }
  return true;
}

// close can report errors left over from earlier buffered writes, so its result is passed on.
bool plat_fs_close(int32_t file) { return close(file) == 0; }
