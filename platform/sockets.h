// TCP/IP stream sockets over IPv4. A socket is a descriptor >= 0; -1 is none.
#pragma once

#include <cstdint>

// Looks the host up by name (its first IPv4 address), connects, waiting until the
// connection is made or refused, then makes the socket non-blocking. -1 on failure.
int32_t plat_tcp_connect(const char *host, int32_t port);

// A non-blocking socket listening on the port on every local address, with the
// largest backlog the system allows; *bound_port receives the port it got (port 0
// asks the system for a free one). -1 on failure.
int32_t plat_tcp_listen(int32_t port, int32_t *bound_port);

// One waiting connection as a non-blocking socket; -1 when none is waiting.
int32_t plat_tcp_accept(int32_t listener);

// Receives up to size bytes without waiting: the count (> 0), 0 when the peer has
// closed, -1 when nothing is waiting, -2 when the connection failed (reset).
int32_t plat_tcp_recv(int32_t socket, void *data, int32_t size);

// Sends without waiting and never raises a signal: the bytes the system took (0 when
// its buffer is full), or -1 when the connection has failed (reset, closed).
int32_t plat_tcp_send(int32_t socket, const void *data, int32_t size);

// Waits up to ms milliseconds until the socket can take more bytes; false on time-out.
bool plat_tcp_wait_writable(int32_t socket, int32_t ms);

void plat_tcp_close(int32_t socket);
