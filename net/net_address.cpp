// A host handle's address, and the machine's address as a web service sees it.
#include "errors/errors.h"
#include "net/net_private.h"

#include <string>

const char *net_ip_service_host = NET_IP_SERVICE_HOST;
int32_t net_ip_service_port = 80;

constexpr double LOOKUP_SECONDS = 5;
constexpr double POLL_SECONDS = 0.05;
// An answer is a short text; a service that sends more is not answering.
constexpr size_t REPLY_LIMIT = 65536;

static RtString *string_of(const std::string &text) {
  RtString *s = rtstr_new(uint32_t(text.size()), true);
  if (!err_pending()) text.copy(reinterpret_cast<char *>(s->bytes), text.size());
  return s;
}

// TIMER restarts at midnight: a lookup that straddles it counts the day's seconds on.
static double seconds_since(double start) {
  double elapsed = double(num_timer(0, false)) - start;
  return elapsed < 0 ? elapsed + 86400 : elapsed;
}

RtString *net_external_address() {
  if (err_pending()) return rtstr_new(0, true);
  std::string host = net_ip_service_host;
  std::string where = "TCP/IP:" + std::to_string(net_ip_service_port) + ":" + host;
  RtString where_text{};
  where_text.bytes = reinterpret_cast<uint8_t *>(where.data());
  where_text.length = int32_t(where.size());
  int32_t handle = net_open_client(&where_text);
  if (handle == 0) return rtstr_new(0, true);
  std::string request = "GET /ip.php HTTP/1.1\r\nHost: " + host + "\r\n\r\n";
  net_put(handle, request.data(), int32_t(request.size()));
  NetStream *stream = net_stream_of(handle);
  double start = double(num_timer(0, false));
  std::string reply;
  size_t begin = 0, length = 0;
  bool found = false;
  while (!found && !err_pending() && reply.size() <= REPLY_LIMIT && seconds_since(start) <= LOOKUP_SECONDS) {
    num_delay(POLL_SECONDS);
    net_receive(stream);
    NetQueue *q = &stream->received;
    if (q->length == 0) continue;
    reply.append(reinterpret_cast<const char *>(q->bytes + q->start), size_t(q->length));
    net_queue_take(q, q->length);
    found = net_find_dotted_address(reinterpret_cast<const uint8_t *>(reply.data()), reply.size(), &begin, &length);
  }
  net_close_handle(handle);  // even after an error in the wait
  return string_of(found ? reply.substr(begin, length) : std::string());
}

RtString *net_address(int32_t host) {
  if (err_pending()) return rtstr_new(0, true);
  int32_t port = net_host_port(host);
  if (port < 0) return rtstr_new(0, true);
  RtString *external = net_external_address();
  std::string address = "TCP/IP:" + std::to_string(port) + ":";
  if (external->length == 0) address += "127.0.0.1";
  else address.append(reinterpret_cast<const char *>(external->bytes), size_t(external->length));
  return string_of(address);
}
