// TCP/IP connections: client, host and accepted-connection handles. A connection
// handle is a negative number; the file statements pass negative numbers here.
#pragma once

#include <cstdint>

#include "strings/strings.h"

// GET of a variable-length string: every byte received so far, as a temporary string.
RtString *net_get_string(int32_t handle);
// GET of a fixed-size variable of size bytes: filled only when that many have arrived.
void net_get_fixed(int32_t handle, void *data, int32_t size);
// PUT: the bytes are sent at once, without waiting.
void net_put(int32_t handle, const void *data, int32_t size);
// LOF and EOF of a connection handle.
int64_t net_lof(int32_t handle);
int32_t net_eof(int32_t handle);
// CLOSE of a negative number, and CLOSE alone (every stream connection).
void net_close(int32_t handle);
void net_close_streams();
