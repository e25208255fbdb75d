// The operating-system layer of the file statements: slots, descriptors, positioned
// transfers, sizes and the sharing that other handles see.
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "core/core.h"
#include "files/files.h"
#include "files/files_private.h"
#include "platform/file_io.h"
#include "platform/file_names.h"

FileSlot *file_slots = nullptr;
int32_t file_slot_count = 0;
int *file_descriptors = nullptr;
static int32_t *free_slots = nullptr;
static int32_t free_count = 0;
static int64_t slot_serial = 0;
static int64_t last_read_count = 0;

// Sharing has no POSIX equivalent: every handle takes open-file-description locks on
// two bytes far beyond any data, shared ones for the directions it uses and exclusive
// ones for the directions it denies, so that a conflicting open fails as on Windows.
constexpr int64_t SHARE_READ_BYTE = FILE_LOCKABLE_END;
constexpr int64_t SHARE_WRITE_BYTE = FILE_LOCKABLE_END + 1;

static int32_t take_slot() {
  int32_t index;
  if (free_count > 0) {
    index = free_slots[--free_count];
  } else {
    FileSlot *slots = static_cast<FileSlot *>(realloc(file_slots, sizeof(FileSlot) * size_t(file_slot_count + 1)));
    int *fds = static_cast<int *>(realloc(file_descriptors, sizeof(int) * size_t(file_slot_count + 1)));
    int32_t *stack = static_cast<int32_t *>(realloc(free_slots, sizeof(int32_t) * size_t(file_slot_count + 1)));
    if (slots) file_slots = slots;
    if (fds) file_descriptors = fds;
    if (stack) free_slots = stack;
    if (!slots || !fds || !stack) file_fatal_memory();
    index = file_slot_count++;
  }
  memset(&file_slots[index], 0, sizeof(FileSlot));
  file_descriptors[index] = -1;
  file_slots[index].serial = ++slot_serial;
  file_slots[index].in_use = 1;
  return index;
}

static void give_back_slot(int32_t index) {
  file_slots[index].in_use = 0;
  file_descriptors[index] = -1;
  free_slots[free_count++] = index;
}

static bool valid(int32_t slot) { return slot >= 0 && slot < file_slot_count && file_slots[slot].in_use; }

static int32_t open_error(int e) {
  switch (e) {
    case ENOENT: return FILE_OS_NOT_FOUND;
    case ENOTDIR: return FILE_OS_NO_PATH;
    case EMFILE: case ENFILE: case EIO: return FILE_OS_OTHER;
    case EACCES: case EPERM: case EROFS: case EAGAIN: case EISDIR: case ETXTBSY: return FILE_OS_DENIED;
    case ENXIO: case ENODEV: case ENOTTY: return FILE_OS_NO_DEVICE;
    case EINVAL: return FILE_OS_BAD_DEVICE;  // a name no file can have: "Bad file name"
    default: return FILE_OS_NOT_FOUND;
  }
}

static int32_t transfer_error(int e) {
  switch (e) {
    case EACCES: case EAGAIN: case EPERM: return FILE_OS_DENIED;
    case ENOSPC: case EFBIG: case EDQUOT: return FILE_OS_DISK_FULL;
    default: return FILE_OS_OTHER;
  }
}

static bool take_share_lock(int fd, int64_t byte, bool uses, bool denies) {
  if (!uses && !denies) return true;
  return plat_file_lock(fd, byte, 1, denies ? 2 : 1) != -EAGAIN;
}

// PE is taken as even parity. RTS/CTS handshaking unless RS or CS0 turn it off.
SerialSettings file_serial_settings(const FileSlot *s) {
  return SerialSettings{s->baud, uint8_t(s->parity == 5 ? 1 : s->parity), s->data_bits, s->stop_bits,
                        !s->rts_off && s->cs_timeout != 0};
}

static int open_serial(FileSlot *s) {
  // COMn: is the device a symlink named "COMn:" in the working folder points at, or
  // else the n-th serial port.
  char link[16], device[32];
  snprintf(link, sizeof link, "COM%d:", s->com_port);
  snprintf(device, sizeof device, "/dev/ttyS%d", s->com_port - 1);
  int fd = plat_serial_open(link, s->can_read, s->can_write);
  if (fd == -ENOENT) fd = plat_serial_open(device, s->can_read, s->can_write);
  if (fd < 0) return -1;
  if (plat_serial_configure(fd, file_serial_settings(s)) != 0) {
    plat_file_close(fd);
    return -1;
  }
  return fd;
}

static int open_file(FileSlot *s, const RtString *name, int32_t disposition) {
  char *path = plat_file_name(name->bytes, name->length);
  if (!path) return -EINVAL;  // empty, or holding a NUL byte
  plat_match_existing(&path);
  int fd;
  if (disposition == FILE_FALL_BACK) {
    // Read and write, then read only, then write only.
    static const uint8_t tries[3][2] = {{1, 1}, {1, 0}, {0, 1}};
    for (const auto &t : tries) {
      s->can_read = t[0];
      s->can_write = t[1];
      fd = plat_file_open(path, t[0], t[1], FILE_CREATE_OR_OPEN);
      if (fd >= 0) break;
    }
  } else {
    // Truncation waits until the sharing locks are held: a file another program holds
    // must come through a refused OPEN unharmed.
    fd = plat_file_open(path, s->can_read, s->can_write, disposition == FILE_MUST_EXIST ? 0 : 1);
  }
  free(path);
  if (fd < 0) return fd;
  if (!take_share_lock(fd, SHARE_READ_BYTE, s->can_read, s->deny_read) ||
      !take_share_lock(fd, SHARE_WRITE_BYTE, s->can_write, s->deny_write)) {
    plat_file_close(fd);
    return -EAGAIN;
  }
  if (disposition == FILE_CREATE_OR_TRUNCATE && plat_file_size(fd) > 0 && plat_file_truncate(fd) != 0) {
    plat_file_close(fd);
    return -EACCES;
  }
  return fd;
}

int32_t file_os_open(const RtString *name, int32_t access, int32_t share, int32_t disposition) {
  int32_t index = take_slot();
  FileSlot *s = &file_slots[index];
  s->can_read = (access & 1) != 0;
  s->can_write = (access & 2) != 0;
  s->deny_read = (share & 1) == 0;
  s->deny_write = (share & 2) == 0;
  int32_t device = file_parse_device(name->bytes, name->length, s);
  if (device < 0) {
    give_back_slot(index);
    return FILE_OS_BAD_DEVICE;
  }
  int fd = device ? open_serial(s) : open_file(s, name, disposition);
  if (fd < 0) {
    give_back_slot(index);
    return device ? FILE_OS_NO_DEVICE : open_error(-fd);
  }
  file_descriptors[index] = fd;
  return index;
}

int32_t file_os_close(int32_t slot) {
  if (!valid(slot)) return FILE_OS_BAD_SLOT;
  plat_file_close(file_descriptors[slot]);  // closing the description drops its locks
  free(file_slots[slot].read_cache);
  free(file_slots[slot].locks);
  give_back_slot(slot);
  return 0;
}

// A port moves what it can at once; a DS time-out lets a read, a CS time-out a write,
// wait that long for the rest (a write without one waits until the port takes it).
static int64_t serial_transfer(const FileSlot *s, int fd, void *bytes, int64_t count, bool write) {
  uint8_t *at = static_cast<uint8_t *>(bytes);
  int64_t done = write ? plat_file_write(fd, -1, at, count) : plat_file_read(fd, -1, at, count);
  int32_t timeout = write ? s->cs_timeout : s->ds_timeout;
  if (!write && timeout == 0) return done;
  int64_t deadline = rt_clock_ms() + timeout;
  while (done >= 0 && done < count && !exit_in_progress.load(std::memory_order_relaxed)) {
    int64_t left = timeout ? deadline - rt_clock_ms() : 100;
    if (left <= 0) break;
    if (!plat_serial_wait(fd, write, int32_t(left))) {
      if (timeout) break;
      continue;
    }
    int64_t more = write ? plat_file_write(fd, -1, at + done, count - done) : plat_file_read(fd, -1, at + done, count - done);
    if (more < 0) return done;
    done += more;
  }
  return done;
}

int32_t file_os_read(int32_t slot, int64_t position, void *buffer, int64_t count) {
  last_read_count = 0;
  if (!valid(slot)) return FILE_OS_BAD_SLOT;
  FileSlot *s = &file_slots[slot];
  if (!s->can_read) return FILE_OS_NO_ACCESS;
  if (count < 0) return FILE_OS_NEGATIVE;
  if (position != -1) s->position = uint64_t(position);
  int fd = file_descriptors[slot];
  int64_t got;
  if (s->com_port) {
    got = serial_transfer(s, fd, buffer, count, false);
  } else {
    got = plat_file_read(fd, int64_t(s->position), buffer, count);
  }
  if (got < 0) return transfer_error(int(-got));
  last_read_count = got;
  if (!s->com_port) s->position += uint64_t(got);
  if (got < count) {
    memset(static_cast<uint8_t *>(buffer) + got, 0, size_t(count - got));
    s->at_eof = 1;
    return FILE_OS_SHORT_READ;
  }
  s->at_eof = 0;
  return 0;
}

int32_t file_os_write(int32_t slot, int64_t position, const void *bytes, int64_t count) {
  if (!valid(slot)) return FILE_OS_BAD_SLOT;
  FileSlot *s = &file_slots[slot];
  if (!s->can_write) return FILE_OS_NO_ACCESS;
  if (count < 0) return FILE_OS_NEGATIVE;
  if (position != -1) s->position = uint64_t(position);
  file_drop_cache(s);
  int fd = file_descriptors[slot];
  int64_t put = s->com_port ? serial_transfer(s, fd, const_cast<void *>(bytes), count, true)
                            : plat_file_write(fd, int64_t(s->position), bytes, count);
  if (put < 0) return transfer_error(int(-put));
  if (!s->com_port) s->position += uint64_t(put);
  if (put < count) return FILE_OS_DISK_FULL;
  return 0;
}

int32_t file_os_seek(int32_t slot, int64_t position) {
  if (!valid(slot)) return FILE_OS_BAD_SLOT;
  if (position < 0) return FILE_OS_NEGATIVE;
  file_slots[slot].position = uint64_t(position);
  return 0;
}

int64_t file_os_position(int32_t slot) {
  if (!valid(slot)) return FILE_OS_BAD_SLOT;
  return int64_t(file_slots[slot].position);
}

int64_t file_os_size(int32_t slot) {
  if (!valid(slot)) return FILE_OS_BAD_SLOT;
  if (file_slots[slot].com_port) return plat_serial_waiting(file_descriptors[slot]);
  int64_t size = plat_file_size(file_descriptors[slot]);
  return size < 0 ? FILE_OS_NO_ACCESS : size;
}

int64_t file_os_last_read_count() { return last_read_count; }

int32_t file_os_at_end(int32_t slot) {
  if (!valid(slot)) return 0;
  const FileSlot *s = &file_slots[slot];
  if (s->read_cache && s->position >= s->cache_start && s->position < s->cache_start + uint64_t(s->cache_length))
    return 0;  // the bytes are there
  int64_t size = file_os_size(slot);
  return size >= 0 && s->position >= uint64_t(size) ? 1 : 0;
}

int64_t file_os_waiting(int32_t slot) {
  if (!valid(slot) || !file_slots[slot].com_port) return 0;
  return plat_serial_waiting(file_descriptors[slot]);
}

int32_t file_os_error(int32_t code) {
  switch (code) {
    case FILE_OS_BAD_SLOT: return 258;
    case FILE_OS_NO_ACCESS: return 54;
    case FILE_OS_NEGATIVE: return 5;
    case FILE_OS_DENIED: return 70;
    case FILE_OS_DISK_FULL: return 61;
    default: return 75;
  }
}
