// Bytes on stream connections: the received and unsent queues, GET, PUT, LOF and EOF.
#include "core/core.h"
#include "errors/errors.h"
#include "net/net_private.h"
#include "platform/sockets.h"

#include <cstdlib>
#include <cstring>

constexpr int32_t FIRST_CAPACITY = 1024;
// Doubling stops here, and the receive loop leaves any further bytes in the system's buffer.
constexpr int32_t LARGEST_CAPACITY = 1 << 30;  // beyond it bytes wait in the system
constexpr int64_t FLUSH_PATIENCE_MS = 5000;    // CLOSE gives up on a peer that stops reading

// Makes room for size more bytes after the queued ones.
static bool reserve(NetQueue *q, int64_t size) {
  int64_t need = int64_t(q->length) + size;
  // The queue compacts only when the new bytes would not fit after start. With capacity 1024,
  // start 1000, length 20 and size 10, the 20 bytes move to the front, and the needed 30 then fit.
  if (q->start > 0 && int64_t(q->start) + need > q->capacity) {
    memmove(q->bytes, q->bytes + q->start, size_t(q->length));
    q->start = 0;
  }
  if (need <= q->capacity) return true;
  int64_t capacity = q->capacity ? q->capacity : FIRST_CAPACITY;
  while (capacity < need) capacity *= 2;
  if (capacity > LARGEST_CAPACITY) {
    err_raise(7);
    return false;
  }
  // On failure realloc leaves the old buffer in place, so the queue stays intact.
  auto *bytes = static_cast<uint8_t *>(realloc(q->bytes, size_t(capacity)));
  if (!bytes) {
    err_raise(7);
    return false;
  }
  q->bytes = bytes;
  q->capacity = int32_t(capacity);
  return true;
}

bool net_queue_append(NetQueue *q, const void *data, int32_t size) {
  if (size <= 0) return true;
  if (!reserve(q, size)) return false;
  memcpy(q->bytes + q->start + q->length, data, size_t(size));
  q->length += size;
  return true;
}

void net_queue_take(NetQueue *q, int32_t count) {
  q->start += count;
  q->length -= count;
  // Resetting start on empty lets the next append begin at offset 0. Callers pass a count no
  // larger than length.
  if (q->length == 0) q->start = 0;
}

void net_queue_free(NetQueue *q) {
  free(q->bytes);
  *q = NetQueue{};
}

void net_flush(NetStream *stream) {
  NetQueue *q = &stream->unsent;
  while (q->length > 0) {
    int32_t n = plat_tcp_send(stream->socket->os_socket, q->bytes + q->start, q->length);
    if (n < 0) {  // the peer is gone: nothing queued can reach it
      net_queue_free(q);
      return;
    }
    // Zero means the system takes no more right now. The rest waits for a later flush.
    if (n == 0) return;
    net_queue_take(q, n);
  }
}

void net_flush_all(NetStream *stream) {
  NetQueue *q = &stream->unsent;
  int64_t last_progress = rt_clock_ms();
  for (;;) {
    int32_t before = q->length;
    net_flush(stream);
    if (q->length == 0) return;
    int64_t now = rt_clock_ms();
    if (q->length < before) last_progress = now;
    // Patience counts from the last byte accepted, not from the start. A slow but moving peer is
    // waited for, while one silent for 5 s is abandoned.
    if (now - last_progress > FLUSH_PATIENCE_MS) return;
    plat_tcp_wait_writable(stream->socket->os_socket, 100);
  }
}

void net_receive(NetStream *stream) {
  net_flush(stream);  // a peer that answers only after our request gets it first
  NetQueue *q = &stream->received;
  // For an existing buffer this reserves nothing more. For a new queue it allocates the first 1024
  // bytes.
  if (!reserve(q, q->capacity ? 0 : FIRST_CAPACITY)) return;
  if (q->start > 0) {
    memmove(q->bytes, q->bytes + q->start, size_t(q->length));
    q->start = 0;
  }
  for (;;) {
    if (q->length == q->capacity) {
      // A full buffer doubles until the largest capacity is reached.
      if (q->capacity >= LARGEST_CAPACITY || !reserve(q, q->capacity)) return;
    }
    int32_t room = q->capacity - q->length;
    int32_t n = plat_tcp_recv(stream->socket->os_socket, q->bytes + q->length, room);
    if (n <= 0) return;
    q->length += n;
    // A short read means the socket has nothing more waiting for now.
    if (n < room) return;
  }
}

int32_t net_send(NetStream *stream, const void *data, int32_t size) {
  if (stream->unsent.length > 0) {
    // New bytes go behind the unsent ones to keep their order. The call reports 0 even if the
    // flush then sends some of them.
    net_queue_append(&stream->unsent, data, size);
    net_flush(stream);
    return 0;
  }
  int32_t n = plat_tcp_send(stream->socket->os_socket, data, size);
  // Only a partial send queues the remainder. On failure (n < 0) nothing is kept.
  if (n >= 0 && n < size) net_queue_append(&stream->unsent, static_cast<const uint8_t *>(data) + n, size - n);
  return n;
}

RtString *net_get_string(int32_t handle) {
  if (err_pending()) return rtstr_new(0, true);
  NetStream *stream = net_stream_of(handle);
  if (!stream) return rtstr_new(0, true);
  net_receive(stream);
  NetQueue *q = &stream->received;
  RtString *s = rtstr_new(uint32_t(q->length), true);
  // If the string cannot be made, the received bytes stay queued for a later GET.
  if (err_pending()) return s;
  memcpy(s->bytes, q->bytes + q->start, size_t(q->length));
  net_queue_take(q, q->length);
  stream->short_get = 0;
  return s;
}

void net_get_fixed(int32_t handle, void *data, int32_t size) {
  if (err_pending()) return;
  NetStream *stream = net_stream_of(handle);
  if (!stream) return;
  net_receive(stream);
  NetQueue *q = &stream->received;
  if (q->length < size) {
    stream->short_get = 1;
    // Nothing is taken on a short GET. EOF reports -1 until a later GET succeeds.
    return;
  }
  memcpy(data, q->bytes + q->start, size_t(size));
  net_queue_take(q, size);
  stream->short_get = 0;
}

void net_put(int32_t handle, const void *data, int32_t size) {
  if (err_pending()) return;
  NetStream *stream = net_stream_of(handle);
  if (stream && size > 0) net_send(stream, data, size);
}

int64_t net_lof(int32_t handle) {
  if (err_pending()) return 0;
  NetStream *stream = net_stream_of(handle);
  if (!stream) return 0;
  net_receive(stream);
  // LOF is the count of received bytes the program has not yet taken.
  return stream->received.length;
}

int32_t net_eof(int32_t handle) {
  if (err_pending()) return 0;
  NetStream *stream = net_stream_of(handle);
  if (!stream) return 0;
  // EOF flushes but does not receive. It reflects only the last GET.
  net_flush(stream);
  return stream->short_get ? -1 : 0;
}
