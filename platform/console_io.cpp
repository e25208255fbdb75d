// Standard input and output over POSIX descriptors: terminal checks and reads that
// never block, so a waiting program still runs its statement epilogue.
#include "platform/console_io.h"

#include <cerrno>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

bool plat_is_terminal(int stream) { return isatty(stream) == 1; }

int32_t plat_console_read(uint8_t *buffer, int32_t size) {
  pollfd in{STDIN_FILENO, POLLIN, 0};
  int ready = poll(&in, 1, 0);
  if (ready < 0) return errno == EINTR ? 0 : -1;
  if (ready == 0) return 0;
  // POLLHUP without POLLIN on a pipe means the writer has gone and nothing is left;
  // read() tells both cases apart by returning 0.
  ssize_t n = read(STDIN_FILENO, buffer, size_t(size));
  if (n > 0) return int32_t(n);
  if (n < 0 && (errno == EINTR || errno == EAGAIN)) return 0;
  return -1;
}

void plat_on_interrupt(void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGINT, &action, nullptr);
}
