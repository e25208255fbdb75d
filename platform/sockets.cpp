// TCP/IP stream sockets over IPv4, with POSIX sockets.
#include "platform/sockets.h"

#include <errno.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

// Sockets are never inherited by the programs SHELL starts.
static int new_socket() { return socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP); }

// Reads the flags first and adds O_NONBLOCK, so the other status flags are kept.
static bool make_non_blocking(int s) {
  int flags = fcntl(s, F_GETFL);
  return flags >= 0 && fcntl(s, F_SETFL, flags | O_NONBLOCK) == 0;
}

// Closes the partly set-up socket and returns -1, so each failure path is a single return.
static int32_t fail(int s) {
  close(s);
  return -1;
}

int32_t plat_tcp_connect(const char *host, int32_t port) {
  if (port < 0 || port > 65535) return -1;
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo *found = nullptr;
  // The AF_INET hint keeps the lookup to IPv4, and only the first result is used.
  if (getaddrinfo(host, nullptr, &hints, &found) != 0 || !found) return -1;
  sockaddr_in address{};
  // With AF_INET, ai_addr is a sockaddr_in. No service was asked for, so the port is set
  // afterwards.
  memcpy(&address, found->ai_addr, sizeof address);
  freeaddrinfo(found);
  address.sin_port = htons(uint16_t(port));
  int s = new_socket();
  if (s < 0) return -1;
  int r;
  // The socket is still blocking, so connect waits for the outcome. The call is repeated when a
  // signal interrupts it.
  do r = connect(s, reinterpret_cast<sockaddr *>(&address), sizeof address);
  while (r != 0 && errno == EINTR);
  if (r != 0 || !make_non_blocking(s)) return fail(s);
  return s;
}

int32_t plat_tcp_listen(int32_t port, int32_t *bound_port) {
  if (port < 0 || port > 65535) return -1;
  int s = new_socket();
  if (s < 0) return -1;
  // Windows lets a host reopen its port while old connections linger in TIME_WAIT;
  // Linux does so only with this option.
  int on = 1;
  // The result is ignored: binding is still attempted without the option.
  setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_ANY);
  address.sin_port = htons(uint16_t(port));
  if (bind(s, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) return fail(s);
  if (listen(s, SOMAXCONN) != 0 || !make_non_blocking(s)) return fail(s);
  socklen_t size = sizeof address;
  // Reads back the port actually bound, which differs from port only when port is 0.
  if (getsockname(s, reinterpret_cast<sockaddr *>(&address), &size) != 0) return fail(s);
  *bound_port = ntohs(address.sin_port);
  return s;
}

int32_t plat_tcp_accept(int32_t listener) {
  int s;
  // accept4 sets non-blocking and close-on-exec in the same call. The listener is non-blocking, so
  // with nothing waiting it fails with EAGAIN, which is returned as -1.
  do s = accept4(listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
  while (s < 0 && errno == EINTR);
  return s < 0 ? -1 : s;
}

int32_t plat_tcp_recv(int32_t socket, void *data, int32_t size) {
  ssize_t n;
  do n = recv(socket, data, size_t(size), MSG_DONTWAIT);
  while (n < 0 && errno == EINTR);
  if (n >= 0) return int32_t(n);
  // EAGAIN or EWOULDBLOCK means no data yet and gives -1. Any other error gives -2.
  return errno == EAGAIN || errno == EWOULDBLOCK ? -1 : -2;
}

int32_t plat_tcp_send(int32_t socket, const void *data, int32_t size) {
  ssize_t n;
  // MSG_NOSIGNAL turns a send to a closed peer into an EPIPE error, returned as -1, instead of
  // SIGPIPE.
  do n = send(socket, data, size_t(size), MSG_DONTWAIT | MSG_NOSIGNAL);
  while (n < 0 && errno == EINTR);
  if (n >= 0) return int32_t(n);
  // ENOBUFS is treated like a full buffer: 0, so the caller tries again.
  return errno == EAGAIN || errno == EWOULDBLOCK || errno == ENOBUFS ? 0 : -1;
}

bool plat_tcp_wait_writable(int32_t socket, int32_t ms) {
  pollfd p{socket, POLLOUT, 0};
  // Any poll event counts, including POLLERR and POLLHUP, so a failed connection ends the wait and
  // the next send reports the failure. A negative ms waits without limit.
  return poll(&p, 1, ms) > 0;
}

void plat_tcp_close(int32_t socket) {
  if (socket >= 0) close(socket);
}
