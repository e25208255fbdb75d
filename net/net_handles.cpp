// Connection handles: address strings, opening clients and hosts, accepting, closing.
#include "core/core.h"
#include "errors/errors.h"
#include "net/net_private.h"
#include "platform/sockets.h"

#include <cmath>
#include <cstring>
#include <string>

constexpr int MAX_PARTS = 10;

// An address string split at its colons. port is -1 for a port outside 0 to 65535.
struct Address {
  // Set to -1 for a port outside 0 to 65535, so callers can reject it after a successful parse
  // without an error being raised.
  int32_t port;
  std::string host;
};

// Compares without regard to case: lower-case letters are shifted by 32 before the compare, so
// "tcp/ip" and "Tcp/Ip" both pass.
static bool is_protocol_word(const uint8_t *p, int32_t n) {
  static const char word[] = "TCP/IP";
  if (n != int32_t(sizeof word - 1)) return false;
  for (int32_t i = 0; i < n; i++)
    if ((p[i] >= 'a' && p[i] <= 'z' ? p[i] - 32 : p[i]) != word[i]) return false;
  return true;
}

// Raises 5 and gives false for a malformed string: fewer than two parts, another
// protocol than TCP/IP, or other than parts parts.
static bool parse_address(const RtString *text, int parts, Address *a) {
  const uint8_t *p = text->bytes;
  int32_t n = text->length;
  int32_t begin[MAX_PARTS], end[MAX_PARTS];
  int count = 0;
  begin[0] = 0;
  // The split stops after the ninth colon, so any later colons stay inside the tenth part.
  // "TCP/IP:80:example" splits at 6 and 9 into [0,6), [7,9) and [10,n), which is three parts.
  for (int32_t i = 0; i < n && count < MAX_PARTS - 1; i++) {
    if (p[i] != ':') continue;
    end[count++] = i;
    begin[count] = i + 1;
  }
  // The last part always runs to the end of the text. A string with no colon is one part and fails
  // the count check.
  end[count++] = n;
  if (count < 2 || !is_protocol_word(p, end[0]) || count != parts) {
    err_raise(5);
    return false;
  }
  RtString port_text{};  // read in place, as VAL reads it
  port_text.bytes = const_cast<uint8_t *>(p + begin[1]);
  port_text.length = end[1] - begin[1];
  double port = double(num_val(&port_text));
  if (err_pending()) return false;  // a number too large for VAL
  // "80.5" rounds to even, giving 80, and "-0.4" gives 0. "65535.6" passes the range test but
  // rounds to 65536, which the next line turns into -1.
  a->port = port > -1 && port < 65536 ? int32_t(std::nearbyint(port)) : -1;  // ties to even
  if (a->port > 65535) a->port = -1;
  // Only a client string has a host. An empty third part leaves it empty.
  if (count == 3) a->host.assign(reinterpret_cast<const char *>(p + begin[2]), size_t(end[2] - begin[2]));
  return true;
}

static int32_t new_entry(uint8_t kind, void *target) {
  int32_t row = rt_hlist_alloc(device_handles);
  auto *entry = static_cast<NetHandleEntry *>(rt_hlist_get(device_handles, row));
  entry->kind = kind;
  entry->target = target;
  // The handle is the complement of the row, so row 1 gives -2. Handles -1 and above are therefore
  // never issued for a row of 1 or more.
  return ~row;
}

static NetSocket *new_socket(uint8_t role, int32_t os_socket, int32_t port) {
  auto *s = static_cast<NetSocket *>(rt_hlist_get(socket_handles, rt_hlist_alloc(socket_handles)));
  s->protocol = NET_TCP;
  s->role = role;
  s->os_socket = os_socket;
  s->port = port;
  return s;
}

static int32_t new_stream_handle(uint8_t role, int32_t os_socket, int32_t port) {
  auto *stream = static_cast<NetStream *>(rt_hlist_get(stream_handles, rt_hlist_alloc(stream_handles)));
  stream->is_stream = 1;
  stream->socket = new_socket(role, os_socket, port);
  return new_entry(NET_STREAM, stream);
}

static NetHandleEntry *entry_of(int32_t handle) {
  // Callers treat a null result, whether from here or from rt_hlist_get for a row not in use, as
  // "no such handle".
  if (handle >= -1) return nullptr;  // ~handle would be 0 or negative: never a row
  return static_cast<NetHandleEntry *>(rt_hlist_get(device_handles, ~handle));
}

NetStream *net_stream_of(int32_t handle) {
  NetHandleEntry *entry = entry_of(handle);
  if (entry && entry->kind == NET_STREAM) return static_cast<NetStream *>(entry->target);
  err_raise(52);
  return nullptr;
}

int32_t net_open_client(const RtString *address) {
  if (err_pending()) return 0;
  Address a;
  // A well-formed string with a bad port gives 0 with no error. A malformed one has already raised
  // 5 inside parse_address.
  if (!parse_address(address, 3, &a) || a.port < 0) return 0;
  // c_str would cut the name at an embedded NUL and connect to a different host.
  if (a.host.find('\0') != std::string::npos) return 0;  // no such name
  int32_t s = plat_tcp_connect(a.host.c_str(), a.port);
  return s < 0 ? 0 : new_stream_handle(NET_CLIENT, s, a.port);
}

int32_t net_open_host(const RtString *address) {
  if (err_pending()) return 0;
  Address a;
  if (!parse_address(address, 2, &a) || a.port < 0) return 0;
  int32_t port = 0;
  // For port 0 the system's chosen port comes back in port. That value is stored so net_host_port
  // and net_address report the real one.
  int32_t s = plat_tcp_listen(a.port, &port);
  if (s < 0) return 0;
  return new_entry(NET_HOST, new_socket(NET_LISTENER, s, port));
}

int32_t net_open_connection(int32_t host) {
  if (err_pending()) return 0;
  NetHandleEntry *entry = entry_of(host);
  if (!entry || entry->kind != NET_HOST) {
    err_raise(258);
    return 0;
  }
  auto *listener = static_cast<NetSocket *>(entry->target);
  int32_t s = plat_tcp_accept(listener->os_socket);
  // An accepted stream records the listener's port, not the peer's.
  return s < 0 ? 0 : new_stream_handle(NET_ACCEPTED, s, listener->port);
}

int32_t net_host_port(int32_t host) {
  NetHandleEntry *entry = entry_of(host);
  if (entry && entry->kind == NET_HOST) return static_cast<NetSocket *>(entry->target)->port;
  err_raise(52);
  return -1;
}

static void free_socket(NetSocket *s) {
  if (s->protocol == NET_TCP) plat_tcp_close(s->os_socket);
  rt_hlist_free(socket_handles, rt_hlist_handle_of(socket_handles, s));
}

// Closing a host stops listening; connections it accepted stay open.
void net_close_handle(int32_t handle) {
  NetHandleEntry *entry = entry_of(handle);
  if (!entry) return;  // like CLOSE of a file number that is not open
  if (entry->kind == NET_STREAM) {
    auto *stream = static_cast<NetStream *>(entry->target);
    // Unsent PUT bytes must go out before the queues and the socket are freed. The device row is
    // freed last, after every record it points to.
    net_flush_all(stream);
    net_queue_free(&stream->received);
    net_queue_free(&stream->unsent);
    free_socket(stream->socket);
    rt_hlist_free(stream_handles, rt_hlist_handle_of(stream_handles, stream));
  } else {
    // Only the listener is closed. Accepted streams own their own sockets and stay open.
    free_socket(static_cast<NetSocket *>(entry->target));
  }
  rt_hlist_free(device_handles, ~handle);
}

void net_close(int32_t handle) {
  if (!err_pending()) net_close_handle(handle);
}

void net_close_streams() {
  for (int32_t row = 1; row <= device_handles->highest_handle; row++) {
    auto *entry = static_cast<NetHandleEntry *>(rt_hlist_get(device_handles, row));
    // Host entries are skipped, so CLOSE alone leaves hosts listening.
    if (entry && entry->kind == NET_STREAM) net_close_handle(~row);
  }
}
