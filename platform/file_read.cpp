// Reading a whole file into memory, over POSIX files.
#include "platform/file_read.h"

#include "platform/file_names.h"

#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

// Loops because read may return fewer bytes than asked. A zero return (the file ended before size
// bytes) or an error makes the whole read fail.
static bool read_all(int fd, uint8_t *buffer, size_t size) {
  size_t done = 0;
  while (done < size) {
    ssize_t n = read(fd, buffer + done, size - done);
    if (n <= 0) return false;
    done += size_t(n);
  }
  return true;
}

bool plat_read_whole_file(const uint8_t *name, int32_t length, uint8_t **data, size_t *size) {
  char *path = plat_file_name(name, length);
  if (!path) return false;
  int fd = open(path, O_RDONLY);
  free(path);
  if (fd < 0) return false;
  struct stat info;
  bool ok = fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
  size_t n = ok ? size_t(info.st_size) : 0;
  // An empty file still gets a one-byte buffer, so success always hands back a non-null pointer,
  // with *size 0.
  uint8_t *buffer = ok ? static_cast<uint8_t *>(malloc(n ? n : 1)) : nullptr;
  ok = buffer && read_all(fd, buffer, n);
  close(fd);
  if (!ok) {
    free(buffer);
    return false;
  }
  *data = buffer;
  *size = n;
  return true;
}
