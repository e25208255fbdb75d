// POSIX file descriptors for BASIC files and serial ports.
#include "platform/file_io.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

int plat_file_open(const char *path, bool read, bool write, int disposition) {
  // Disposition 1 adds O_CREAT and 2 adds O_CREAT | O_TRUNC. O_CLOEXEC keeps the descriptor out of
  // programs started through exec.
  int create = (disposition != 0 ? O_CREAT : 0) | (disposition == 2 ? O_TRUNC : 0) | O_CLOEXEC;
  // Both directions when the system allows it: a byte-range lock of either kind needs
  // the descriptor open for that direction, while the access stays what was asked.
  int fd = open(path, O_RDWR | create, 0666);
  // Retried with only the direction asked for, and only when one direction was asked; e.g. a
  // read-only file opened for reading.
  if (fd < 0 && !(read && write)) fd = open(path, (write ? O_WRONLY : O_RDONLY) | create, 0666);
  if (fd < 0) return -errno;
  struct stat st;
  // A directory opens read-only without error, so this check turns it into -EISDIR.
  if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    close(fd);
    return -EISDIR;
  }
  return fd;
}

int plat_serial_open(const char *path, bool read, bool write) {
  int flags = read && write ? O_RDWR : write ? O_WRONLY : O_RDONLY;
  // With O_NONBLOCK, transfers return at once with EAGAIN, which the read and write loops treat as
  // "nothing more now".
  int fd = open(path, flags | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return -errno;
  if (!isatty(fd)) {
    close(fd);
    return -ENOTTY;
  }
  return fd;
}

void plat_file_close(int fd) {
  if (fd >= 0) close(fd);
}

int64_t plat_file_read(int fd, int64_t position, void *buffer, int64_t count) {
  int64_t done = 0;
  while (done < count) {
    // Each call moves at most INT_MAX bytes: a 3 GiB request goes out as 2147483647 bytes, then
    // the rest.
    size_t part = size_t(count - done > INT_MAX ? INT_MAX : count - done);
    ssize_t n = position < 0 ? read(fd, static_cast<char *>(buffer) + done, part)
                             : pread(fd, static_cast<char *>(buffer) + done, part, position + done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) break;  // a device with nothing more waiting
    if (n < 0) return -errno;
    if (n == 0) break;
    done += n;
    // In device mode the loop ends after the first transfer that moved bytes.
    if (position < 0) break;  // a device gives what has arrived
  }
  return done;
}

int64_t plat_file_write(int fd, int64_t position, const void *bytes, int64_t count) {
  int64_t done = 0;
  while (done < count) {
    size_t part = size_t(count - done > INT_MAX ? INT_MAX : count - done);
    const char *from = static_cast<const char *>(bytes) + done;
    ssize_t n = position < 0 ? write(fd, from, part) : pwrite(fd, from, part, position + done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN && position < 0) break;  // the device's queue is full
    // A failure after some bytes were written reports those bytes; -errno comes back only when
    // none were written.
    if (n < 0) return done > 0 ? done : -errno;
    done += n;
  }
  return done;
}

int64_t plat_file_size(int fd) {
  struct stat st;
  if (fstat(fd, &st) != 0) return -errno;
  return st.st_size;
}

int plat_file_truncate(int fd) { return ftruncate(fd, 0) == 0 ? 0 : -errno; }

int plat_file_lock(int fd, int64_t start, int64_t length, int kind) {
  struct flock l = {};
  l.l_type = short(kind == 0 ? F_UNLCK : kind == 1 ? F_RDLCK : F_WRLCK);
  l.l_whence = SEEK_SET;
  l.l_start = start;
  l.l_len = length;
  // F_OFD_SETLK never waits. A conflict can come back as EACCES or EAGAIN, and both are reported
  // as -EAGAIN.
  if (fcntl(fd, F_OFD_SETLK, &l) != 0) return errno == EACCES ? -EAGAIN : -errno;
  return 0;
}

static speed_t speed_code(int32_t baud) {
  static const struct { int32_t baud; speed_t code; } speeds[] = {
      {50, B50}, {75, B75}, {110, B110}, {134, B134}, {150, B150}, {200, B200}, {300, B300},
      {600, B600}, {1200, B1200}, {1800, B1800}, {2400, B2400}, {4800, B4800}, {9600, B9600},
      {19200, B19200}, {38400, B38400}, {57600, B57600}, {115200, B115200}, {230400, B230400}};
  for (const auto &s : speeds)
    if (s.baud == baud) return s.code;
  // No listed rate maps to B0, so B0 marks a rate that is not in the table.
  return B0;
}

bool plat_serial_termios(const SerialSettings &s, struct termios *t) {
  speed_t speed = speed_code(s.baud);
  if (speed == B0 || s.data_bits < 5 || s.data_bits > 8) return false;
  // cfmakeraw turns off line editing, echo and character translation.
  cfmakeraw(t);
  cfsetispeed(t, speed);
  cfsetospeed(t, speed);
  t->c_cflag &= ~tcflag_t(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS | CMSPAR);
  static const tcflag_t sizes[] = {CS5, CS6, CS7, CS8};
  // e.g. 7 data bits index sizes[2], giving CS7. CREAD turns the receiver on, and CLOCAL ignores
  // the modem control lines.
  t->c_cflag |= sizes[s.data_bits - 5] | CREAD | CLOCAL;
  if (s.stop_bits > 10) t->c_cflag |= CSTOPB;
  if (s.parity != 0) t->c_cflag |= PARENB;
  // Parity codes: 1 gives PARENB, 2 PARENB|PARODD, 3 PARENB|CMSPAR, 4 PARENB|PARODD|CMSPAR.
  if (s.parity == 2 || s.parity == 4) t->c_cflag |= PARODD;
  if (s.parity >= 3) t->c_cflag |= CMSPAR;
  if (s.parity != 0) t->c_iflag |= INPCK;
  if (s.rts_cts) t->c_cflag |= CRTSCTS;
  // With VMIN and VTIME at 0, a read returns what has arrived, even nothing.
  t->c_cc[VMIN] = 0;
  t->c_cc[VTIME] = 0;
  return true;
}

int plat_serial_configure(int fd, const SerialSettings &s) {
  struct termios t;
  if (tcgetattr(fd, &t) != 0) return -errno;
  if (!plat_serial_termios(s, &t)) return -EINVAL;
  if (tcsetattr(fd, TCSANOW, &t) != 0) return -errno;
  return 0;
}

int64_t plat_serial_waiting(int fd) {
  int n = 0;
  // A failed query reports that nothing is waiting.
  if (ioctl(fd, FIONREAD, &n) != 0) return 0;
  return n;
}

bool plat_serial_wait(int fd, bool write, int32_t timeout_ms) {
  struct pollfd p = {fd, short(write ? POLLOUT : POLLIN), 0};
  int r;
  // Each retry after a signal waits the full timeout again, and an error also gives false.
  do r = poll(&p, 1, timeout_ms);
  while (r < 0 && errno == EINTR);
  return r > 0;
}
