// TCP/IP connections on loopback: address strings, hosts, clients and accepted
// connections, GET/PUT/LOF/EOF on them, peers that close or reset, the address lookup.
#include "core/core.h"
#include "errors/errors.h"
#include "fixture.h"
#include "net/net_private.h"
#include "platform/clock.h"
#include "platform/sockets.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

static RtString text(const std::string &s) {
  RtString r{};
  r.bytes = reinterpret_cast<uint8_t *>(const_cast<char *>(s.data()));
  r.length = int32_t(s.size());
  return r;
}

static int32_t open_client(const std::string &address) {
  RtString a = text(address);
  return net_open_client(&a);
}

static int32_t open_host(const std::string &address) {
  RtString a = text(address);
  return net_open_host(&a);
}

static std::string as_string(RtString *s) { return std::string(reinterpret_cast<char *>(s->bytes), size_t(s->length)); }

static void put(int32_t handle, const std::string &bytes) { net_put(handle, bytes.data(), int32_t(bytes.size())); }

// Bounds every wait for the peer so that a fault fails the test instead of hanging it.
constexpr int64_t PATIENCE_MS = 20000;

static std::string get_once(int32_t handle) {
  uint32_t mark = temp_count;
  std::string got = as_string(net_get_string(handle));
  rtstr_release_temps(mark, 0);
  return got;
}

// GETs strings until count bytes have come (or the patience is spent).
static std::string get_bytes(int32_t handle, size_t count) {
  std::string got;
  int64_t start = rt_clock_ms();
  while (got.size() < count && rt_clock_ms() - start < PATIENCE_MS) {
    got += get_once(handle);
    if (got.size() < count) plat_sleep_ms(1);
  }
  return got;
}

static void wait_for_lof(int32_t handle, int64_t count) {
  int64_t start = rt_clock_ms();
  while (net_lof(handle) < count && rt_clock_ms() - start < PATIENCE_MS) plat_sleep_ms(1);
}

// A host on a port the system chooses, a client connected to it, and the accepted end.
struct Pair {
  int32_t host, client, accepted;
};

static int32_t unused_handle() { return ~(device_handles->highest_handle + 1); }

static int32_t accept_one(int32_t host) {
  int64_t start = rt_clock_ms();
  int32_t h = 0;
  while ((h = net_open_connection(host)) == 0 && rt_clock_ms() - start < PATIENCE_MS) plat_sleep_ms(1);
  return h;
}

static Pair connect_pair() {
  rt_test_init();
  Pair p{};
  p.host = open_host("TCP/IP:0");
  EXPECT_LT(p.host, 0);
  p.client = open_client("TCP/IP:" + std::to_string(net_host_port(p.host)) + ":127.0.0.1");
  EXPECT_LT(p.client, 0);
  p.accepted = accept_one(p.host);
  EXPECT_LT(p.accepted, 0);
  return p;
}

TEST(Net, HandlesAreComplementsOfRowsAndRowsAreReused) {
  Pair p = connect_pair();
  const int32_t kinds[][2] = {{p.host, NET_HOST}, {p.client, NET_STREAM}, {p.accepted, NET_STREAM}};
  for (const auto &k : kinds) {
    EXPECT_LT(k[0], -1);  // row 1 is -2: -1 is never a handle
    auto *entry = static_cast<NetHandleEntry *>(rt_hlist_get(device_handles, ~k[0]));
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->kind, k[1]);
  }
  net_close(p.client);
  EXPECT_EQ(rt_hlist_get(device_handles, ~p.client), nullptr);
  int32_t again = open_client("TCP/IP:" + std::to_string(net_host_port(p.host)) + ":localhost");
  EXPECT_EQ(again, p.client);
  EXPECT_EQ(pending_error.load(), 0u);
}

TEST(Net, TwoPutsArriveInOrderWholeOrInPieces) {
  Pair p = connect_pair();
  put(p.client, "AB");
  put(p.client, "CD");
  EXPECT_EQ(get_bytes(p.accepted, 4), "ABCD");
  put(p.accepted, "reply");
  EXPECT_EQ(get_bytes(p.client, 5), "reply");
  EXPECT_EQ(pending_error.load(), 0u);
}

TEST(Net, FixedGetWaitsForEveryByteAndEofTellsAShortGet) {
  Pair p = connect_pair();
  put(p.client, std::string("\x01\x02\x03", 3));
  wait_for_lof(p.accepted, 3);
  EXPECT_EQ(net_lof(p.accepted), 3);
  int32_t value = 77;
  net_get_fixed(p.accepted, &value, 4);
  EXPECT_EQ(value, 77);
  EXPECT_EQ(net_eof(p.accepted), -1);
  EXPECT_EQ(net_lof(p.accepted), 3);  // nothing taken
  put(p.client, std::string("\x04\x05", 2));
  wait_for_lof(p.accepted, 5);
  net_get_fixed(p.accepted, &value, 4);
  EXPECT_EQ(value, 0x04030201);
  EXPECT_EQ(net_eof(p.accepted), 0);
  EXPECT_EQ(net_lof(p.accepted), 1);
  uint8_t last = 0;
  net_get_fixed(p.accepted, &last, 1);
  EXPECT_EQ(last, 5);
  net_get_fixed(p.accepted, &value, 4);  // nothing left: short again
  EXPECT_EQ(net_eof(p.accepted), -1);
  EXPECT_EQ(get_once(p.accepted), "");
  EXPECT_EQ(net_eof(p.accepted), 0);  // a string GET takes what there is, even nothing
  EXPECT_EQ(pending_error.load(), 0u);
}

// Unequal PUTs, one of them far larger than the system's buffers, read back through
// mixed string and fixed-size GETs: every byte arrives once and in order.
TEST(Net, LargeTransfersLoseAndReorderNothing) {
  Pair p = connect_pair();
  std::string sent;
  for (int32_t i = 0; i < (12 << 20) / 4; i++) sent.append(reinterpret_cast<char *>(&i), 4);
  std::string got;
  size_t at = 0;
  int32_t sizes[] = {1, 3, 1000, 65537, 8 << 20, 4097, 7};
  int64_t start = rt_clock_ms();
  for (int round = 0; got.size() < sent.size() && rt_clock_ms() - start < PATIENCE_MS; round++) {
    int32_t n = sizes[round % 7];
    if (at < sent.size()) {
      n = int32_t(std::min<size_t>(size_t(n), sent.size() - at));
      net_put(p.client, sent.data() + at, n);
      at += size_t(n);
    } else {
      net_eof(p.client);  // sends what is still queued
    }
    if (round % 3 == 0) {
      char word[4];
      net_get_fixed(p.accepted, word, 4);
      if (!net_eof(p.accepted)) got.append(word, 4);
    } else {
      got += get_once(p.accepted);
    }
  }
  ASSERT_EQ(got.size(), sent.size());
  EXPECT_TRUE(got == sent);
  EXPECT_EQ(pending_error.load(), 0u);
}

TEST(Net, AddressStrings) {
  rt_test_init();
  struct Case {
    const char *address;
    bool host;
    uint32_t error;
  };
  const Case cases[] = {
      {"TCP/IP:80", false, 5},          // a client needs a host part
      {"TCP/IP", false, 5},
      {"", false, 5},
      {"UDP:80:127.0.0.1", false, 5},
      {"TCP/IP:80:a:b", false, 5},
      {"TCP/IP:80:x", true, 5},         // a host has none
      {"TCP/IP", true, 5},
      {"TCPIP:80", true, 5},
      {"TCP/IP:65536:127.0.0.1", false, 0},  // ports out of range fail without an error
      {"TCP/IP:70000", true, 0},
      {"TCP/IP:-1", true, 0},
      {"TCP/IP:65535.5:127.0.0.1", false, 0},  // rounds to 65536 (ties to even)
      {"TCP/IP:1E400", true, 0},
      {"TCP/IP:&H10000000000000000:127.0.0.1", false, 6},  // VAL's own overflow
      {"TCP/IP:1:no.such.host.invalid", false, 0},
  };
  for (const Case &c : cases) {
    int32_t h = c.host ? open_host(c.address) : open_client(c.address);
    EXPECT_EQ(h, 0) << c.address;
    EXPECT_EQ(pending_error.exchange(0), c.error) << c.address;
  }
  int32_t host = open_host("tcp/ip:0");  // the word is compared in capitals
  ASSERT_LT(host, 0);
  std::string port = std::to_string(net_host_port(host));
  for (const std::string &client : {"tcp/IP:" + port + ":127.0.0.1", "TCP/IP: " + port + ".4 :localhost"}) {
    int32_t h = open_client(client);
    EXPECT_LT(h, 0) << client;
    net_close(h);
  }
  EXPECT_EQ(pending_error.load(), 0u);
}

TEST(Net, AcceptWithNobodyWaitingAndOnWhatIsNoHost) {
  Pair p = connect_pair();
  EXPECT_EQ(net_open_connection(p.host), 0);
  EXPECT_EQ(pending_error.load(), 0u);
  for (int32_t h : {p.client, p.accepted, -1, 0, 5, unused_handle()}) {
    EXPECT_EQ(net_open_connection(h), 0) << h;
    EXPECT_EQ(pending_error.exchange(0), 258u) << h;
  }
}

TEST(Net, DataStatementsOnWhatIsNoStreamRaise52) {
  Pair p = connect_pair();
  for (int32_t h : {p.host, -1, unused_handle()}) {
    int32_t v = 0;
    net_get_fixed(h, &v, 4);
    EXPECT_EQ(pending_error.exchange(0), 52u) << h;
    EXPECT_EQ(net_get_string(h)->length, 0) << h;
    EXPECT_EQ(pending_error.exchange(0), 52u) << h;
    put(h, "x");
    EXPECT_EQ(pending_error.exchange(0), 52u) << h;
    net_lof(h);
    EXPECT_EQ(pending_error.exchange(0), 52u) << h;
    net_eof(h);
    EXPECT_EQ(pending_error.exchange(0), 52u) << h;
  }
  EXPECT_EQ(as_string(net_address(p.client)), "");
  EXPECT_EQ(pending_error.exchange(0), 52u);
}

TEST(Net, PeerThatClosesIsNotReported) {
  Pair p = connect_pair();
  put(p.accepted, "last");
  net_close(p.accepted);
  EXPECT_EQ(get_bytes(p.client, 4), "last");
  put(p.client, "anyone there?");  // the peer has gone: silently dropped
  EXPECT_EQ(as_string(net_get_string(p.client)), "");
  EXPECT_EQ(net_lof(p.client), 0);
  EXPECT_EQ(net_eof(p.client), 0);
  EXPECT_EQ(pending_error.load(), 0u);
}

// Closing with unread bytes makes the system reset the connection: the other end,
// in the middle of sending megabytes, must neither die of a signal nor hang.
TEST(Net, PeerThatResetsMidTransfer) {
  Pair p = connect_pair();
  std::string block(4 << 20, 'x');
  put(p.client, block);
  wait_for_lof(p.accepted, 1);
  net_close(p.accepted);
  for (int i = 0; i < 50; i++) {
    put(p.client, block);
    net_get_string(p.client);
    net_lof(p.client);
    plat_sleep_ms(1);
  }
  net_close(p.client);  // nothing left to wait for: the unsent bytes have nowhere to go
  EXPECT_EQ(pending_error.load(), 0u);
}

TEST(Net, CloseAloneClosesStreamsAndClosingAHostStopsListening) {
  Pair p = connect_pair();
  std::string port = std::to_string(net_host_port(p.host));
  net_close_streams();
  for (int32_t h : {p.client, p.accepted}) {
    net_lof(h);
    EXPECT_EQ(pending_error.exchange(0), 52u) << h;
  }
  int32_t client = open_client("TCP/IP:" + port + ":127.0.0.1");  // the host still listens
  EXPECT_LT(client, 0);
  net_close(p.host);
  net_close(p.host);  // once closed it is nothing: no error
  EXPECT_EQ(open_client("TCP/IP:" + port + ":127.0.0.1"), 0);
  EXPECT_EQ(net_open_connection(p.host), 0);
  EXPECT_EQ(pending_error.exchange(0), 258u);
}

// ---- The external address ---------------------------------------------------------

// A one-connection web server: reads the request, answers with the pieces, then
// holds the connection until the client closes it.
struct WebServer {
  int32_t listener = -1;
  std::string request;
  std::thread thread;

  void serve(const std::vector<std::string> &pieces) {
    int64_t start = plat_clock_ms();
    int32_t s = -1;
    while ((s = plat_tcp_accept(listener)) < 0 && plat_clock_ms() - start < PATIENCE_MS) plat_sleep_ms(1);
    if (s < 0) return;
    char buffer[512];
    while (request.find("\r\n\r\n") == std::string::npos && plat_clock_ms() - start < PATIENCE_MS) {
      int32_t n = plat_tcp_recv(s, buffer, sizeof buffer);
      if (n > 0) request.append(buffer, size_t(n));
      else plat_sleep_ms(1);
    }
    for (const std::string &piece : pieces) {
      plat_tcp_send(s, piece.data(), int32_t(piece.size()));
      plat_sleep_ms(60);  // separate reads on the other side
    }
    while (plat_tcp_recv(s, buffer, sizeof buffer) == -1 && plat_clock_ms() - start < PATIENCE_MS) plat_sleep_ms(1);
    plat_tcp_close(s);
  }
  explicit WebServer(const std::vector<std::string> &pieces) {
    int32_t port = 0;
    listener = plat_tcp_listen(0, &port);
    net_ip_service_host = "127.0.0.1";
    net_ip_service_port = port;
    thread = std::thread([this, pieces] { serve(pieces); });
  }
  std::string finish() {  // the request it was sent
    thread.join();
    plat_tcp_close(listener);
    return request;
  }
};

TEST(Net, ExternalAddressFromTheWebService) {
  rt_test_init();
  struct Case {
    std::vector<std::string> reply;
    const char *address;
  };
  const Case cases[] = {
      // the version 1.1 in the status line has one dot only
      {{"HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n\r\nYour address: 203.0.113.77\n"}, "203.0.113.77"},
      {{"HTTP/1.1 200 OK\r\n\r\n198.51.", "100.2", "</body>"}, "198.51.100.2"},
      {{"HTTP/1.1 200 OK\r\n\r\n10.1.2.3.4 192.0.2.1\r\n"}, "192.0.2.1"},  // four dots: no address
      {{"HTTP/1.1 200 OK\r\n\r\n192.0.2.9"}, ""},  // the reply ends in it: never complete
  };
  for (const Case &c : cases) {
    WebServer server(c.reply);
    EXPECT_EQ(as_string(net_external_address()), c.address);
    EXPECT_EQ(server.finish(), "GET /ip.php HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
  }
  EXPECT_EQ(pending_error.load(), 0u);
}

TEST(Net, HostAddressFallsBackToLoopback) {
  rt_test_init();
  int32_t host = open_host("TCP/IP:0");
  std::string port = std::to_string(net_host_port(host));
  WebServer server({"HTTP/1.1 200 OK\r\n\r\n203.0.113.5\r\n"});
  EXPECT_EQ(as_string(net_address(host)), "TCP/IP:" + port + ":203.0.113.5");
  server.finish();
  int32_t gone = open_host("TCP/IP:0");  // a service that refuses the connection
  net_ip_service_port = net_host_port(gone);
  net_close(gone);
  EXPECT_EQ(as_string(net_address(host)), "TCP/IP:" + port + ":127.0.0.1");
  EXPECT_EQ(pending_error.load(), 0u);
}
