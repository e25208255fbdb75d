// TCP/IP connections: client, host and accepted-connection handles. A connection
// handle is a negative number; the file statements pass negative numbers here.
#pragma once

#include <cstdint>

#include "strings/strings.h"

// ---- Records in the three handle lists -------------------------------------------
// A BASIC connection handle is the bitwise complement of its row in device_handles.
constexpr uint8_t NET_STREAM = 1;  // NetHandleEntry kinds
constexpr uint8_t NET_HOST = 2;
constexpr uint8_t NET_CLIENT = 1;  // NetSocket roles
constexpr uint8_t NET_LISTENER = 2;
constexpr uint8_t NET_ACCEPTED = 3;
constexpr uint8_t NET_TCP = 1;     // NetSocket protocol

struct NetSocket {  // in socket_handles
  uint8_t protocol;
  uint8_t role;
  int32_t os_socket;
  int32_t port;     // the port asked for, or the one the system chose for port 0
};

// Bytes waiting in either direction sit in a queue whose first `start` bytes are spent.
struct NetQueue {
  uint8_t *bytes;
  int32_t start;
  int32_t length;   // bytes after start
  int32_t capacity; // 0 before first use, then 1024 and doubling
};

struct NetStream {  // in stream_handles
  NetQueue received;  // not yet taken by the program
  NetQueue unsent;    // taken by PUT, not yet by the system: sent before anything newer
  uint8_t short_get;  // the last fixed-size GET found too few bytes
  uint8_t is_stream;
  NetSocket *socket;
};

struct NetHandleEntry {  // in device_handles
  uint8_t kind;
  void *target;  // NetStream for a stream, NetSocket for a host
};

// ---- Opening -----------------------------------------------------------------------
// Address strings: "TCP/IP:port:host" for a client, "TCP/IP:port" for a host. A
// malformed one raises 5; a connection that cannot be made gives 0 without an error.
int32_t net_open_client(const RtString *address);
int32_t net_open_host(const RtString *address);
// Accepts one waiting connection of a host handle without waiting: 0 when none is
// waiting; 258 for a handle that is not a host.
int32_t net_open_connection(int32_t host);

// "TCP/IP:port:address" of a host handle, with the external address or 127.0.0.1.
RtString *net_address(int32_t host);
// The machine's address as a web service sees it; empty after 5 s without one.
RtString *net_external_address();
// The web service asked by net_external_address: "GET /ip.php" on this host and port
// answers with a text holding the caller's dotted address. Tests point it elsewhere.
constexpr const char *NET_IP_SERVICE_HOST = "checkip.amazonaws.com";
extern const char *net_ip_service_host;
extern int32_t net_ip_service_port;

// ---- Data on stream handles (the file statements) -----------------------------------
// GET of a variable-length string: every byte received so far, as a temporary string.
RtString *net_get_string(int32_t handle);
// GET of a fixed-size variable of size bytes: filled only when that many have arrived.
void net_get_fixed(int32_t handle, void *data, int32_t size);
// PUT: never waits. What the system cannot take at once is kept and sent, in order,
// before later bytes: by the next PUT, GET, LOF or EOF of the handle, or by CLOSE.
void net_put(int32_t handle, const void *data, int32_t size);
// LOF and EOF of a connection handle.
int64_t net_lof(int32_t handle);
int32_t net_eof(int32_t handle);
// CLOSE of a negative number, and CLOSE alone (every stream connection). Closing a
// host handle stops listening and frees its records.
void net_close(int32_t handle);
void net_close_streams();

// Collects every byte waiting on the stream's socket into its received queue.
void net_receive(NetStream *stream);
// Sends bytes after any still unsent: the system's result for this call.
int32_t net_send(NetStream *stream, const void *data, int32_t size);
