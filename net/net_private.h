// Shared inside the networking subsystem: finding the records behind a handle.
#pragma once

#include "net/net.h"

// The stream record of a connection handle, or null (error 52 raised) for anything else.
NetStream *net_stream_of(int32_t handle);

// Appends bytes to a queue, growing it; false (error 7 raised) when it cannot grow.
bool net_queue_append(NetQueue *q, const void *data, int32_t size);
void net_queue_take(NetQueue *q, int32_t count);  // drops the first count bytes
void net_queue_free(NetQueue *q);

// Hands unsent bytes to the system until it takes no more; they are dropped once the
// connection has failed.
void net_flush(NetStream *stream);
// Waits (up to 5 s without progress) until the system has taken every unsent byte.
void net_flush_all(NetStream *stream);

// A host handle's port (the system's choice when 0 was asked for); -1 and error 52
// for anything else.
int32_t net_host_port(int32_t host);

// CLOSE of a connection or host handle, even while an error is pending.
void net_close_handle(int32_t handle);

// The dotted address in a reply of the external-address service: its first byte and
// length. False while no complete candidate has arrived.
bool net_find_dotted_address(const uint8_t *reply, size_t size, size_t *begin, size_t *length);
