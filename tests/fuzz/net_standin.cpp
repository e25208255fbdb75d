// Fuzz builds link no sockets: no negative number is a connection handle there.
#include "errors/errors.h"
#include "net/net.h"

RtString *net_get_string(int32_t) {
  err_raise(52);
  return rtstr_new(0, true);
}
void net_get_fixed(int32_t, void *, int32_t) { err_raise(52); }
void net_put(int32_t, const void *, int32_t) { err_raise(52); }
int64_t net_lof(int32_t) {
  err_raise(52);
  return 0;
}
int32_t net_eof(int32_t) {
  err_raise(52);
  return 0;
}
void net_close(int32_t) {}
void net_close_streams() {}
