// The system calls behind BASIC files and serial ports: POSIX descriptors, positioned
// transfers, open-file-description locks and termios.
#pragma once

#include <cstdint>

struct termios;

// Failures come back as negative errno values.
// disposition: 0 must exist, 1 create or open, 2 create or truncate.
int plat_file_open(const char *path, bool read, bool write, int disposition);
// A serial device: opened without becoming the controlling terminal, never blocking.
int plat_serial_open(const char *path, bool read, bool write);
void plat_file_close(int fd);
// position < 0: the descriptor's own position (devices), which moves what they can
// take or have now. Returns bytes moved or -errno; a read of a file returns fewer
// bytes only at its end.
int64_t plat_file_read(int fd, int64_t position, void *buffer, int64_t count);
int64_t plat_file_write(int fd, int64_t position, const void *bytes, int64_t count);
int64_t plat_file_size(int fd);
int plat_file_truncate(int fd);
// Open-file-description lock of [start, start + length): kind 0 unlock, 1 shared,
// 2 exclusive. Never waits; a conflict is -EAGAIN.
int plat_file_lock(int fd, int64_t start, int64_t length, int kind);

struct SerialSettings {
  int32_t baud;
  uint8_t parity;     // 0 none, 1 even, 2 odd, 3 space, 4 mark
  uint8_t data_bits;  // 5..8
  uint8_t stop_bits;  // 10, 15 or 20: 15 is taken as two
  bool rts_cts;       // hardware flow control
};
// The termios of the settings over *t, a port's present ones; false for a speed or
// data bits termios cannot express.
bool plat_serial_termios(const SerialSettings &settings, struct termios *t);
int plat_serial_configure(int fd, const SerialSettings &settings);
int64_t plat_serial_waiting(int fd);
// Waits until a byte can be read (or written) or timeout_ms has passed; false on time-out.
bool plat_serial_wait(int fd, bool write, int32_t timeout_ms);
