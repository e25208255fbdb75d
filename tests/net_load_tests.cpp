// Load on loopback: fifty clients each send 1 MiB to an echo host written in BASIC
// and read it back; every byte must come back once and in order on its own connection.
// The throughput and the host's processor time are printed, never asserted.
#include "platform/clock.h"
#include "platform/sockets.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

constexpr int CLIENTS = 50;
constexpr int32_t SHARE = 1 << 20;
constexpr int64_t HANG_LIMIT_MS = 60000;  // a run that long has hung: fail, not wait

// The bytes of each connection differ, so that crossed streams show as well as losses.
static uint8_t pattern(int client, int32_t at) {
  uint32_t x = uint32_t(at) * 2654435761u + uint32_t(client) * 40503u;
  return uint8_t((x >> 15) ^ (x >> 7) ^ uint32_t(at >> 16));
}

struct Client {
  int32_t socket = -1;
  int32_t sent = 0, received = 0;
  int32_t first_wrong = -1;  // offset of the first byte that came back wrong
};

struct Host {
  pid_t pid = -1;
  int output = -1;  // the host's standard output
};

static Host start_host() {
  Host host;
  int pipe_ends[2];
  if (pipe(pipe_ends)) return host;
  host.pid = fork();
  if (host.pid == 0) {
    dup2(pipe_ends[1], 1);
    close(pipe_ends[0]);
    close(pipe_ends[1]);
    std::string exe = std::string(PROGRAM_DIR) + "/net_echo_host";
    execl(exe.c_str(), exe.c_str(), std::to_string(CLIENTS).c_str(), std::to_string(SHARE).c_str(),
          static_cast<char *>(nullptr));
    _exit(127);
  }
  close(pipe_ends[1]);
  host.output = pipe_ends[0];
  return host;
}

// Reads the host's output up to the first line feed: "port N".
static int32_t read_port(int output) {
  std::string line;
  char c;
  while (read(output, &c, 1) == 1 && c != '\n') line += c;
  return line.rfind("port", 0) == 0 ? int32_t(std::stol(line.substr(4))) : -1;
}

static bool step(int index, Client *c, std::vector<uint8_t> *buffer) {
  bool moved = false;
  if (c->sent < SHARE) {
    int32_t n = std::min<int32_t>(SHARE - c->sent, 64 << 10);
    for (int32_t i = 0; i < n; i++) (*buffer)[size_t(i)] = pattern(index, c->sent + i);
    n = plat_tcp_send(c->socket, buffer->data(), n);
    if (n > 0) {
      c->sent += n;
      moved = true;
    }
  }
  int32_t n = plat_tcp_recv(c->socket, buffer->data(), int32_t(buffer->size()));
  for (int32_t i = 0; i < n; i++)
    if (c->first_wrong < 0 && (*buffer)[size_t(i)] != pattern(index, c->received + i)) c->first_wrong = c->received + i;
  if (n > 0) {
    c->received += n;
    moved = true;
  }
  return moved;
}

TEST(NetLoad, FiftyClientsEchoedByABasicHost) {
  Host host = start_host();
  ASSERT_GT(host.pid, 0);
  int32_t port = read_port(host.output);
  ASSERT_GT(port, 0) << "the host did not say its port";

  std::vector<Client> clients(CLIENTS);
  for (Client &c : clients) {
    c.socket = plat_tcp_connect("127.0.0.1", port);
    ASSERT_GE(c.socket, 0);
  }
  std::vector<uint8_t> buffer(256 << 10);
  int64_t start = plat_clock_ms();
  int done = 0;
  while (done < CLIENTS && plat_clock_ms() - start < HANG_LIMIT_MS) {
    bool moved = false;
    done = 0;
    for (int i = 0; i < CLIENTS; i++) {
      moved |= step(i, &clients[size_t(i)], &buffer);
      done += clients[size_t(i)].received >= SHARE;
    }
    if (!moved) plat_sleep_ms(1);
  }
  int64_t elapsed_ms = plat_clock_ms() - start;

  int status = 0;
  rusage usage{};
  pid_t ended = 0;
  while ((ended = wait4(host.pid, &status, WNOHANG, &usage)) == 0 && plat_clock_ms() - start < HANG_LIMIT_MS)
    plat_sleep_ms(10);
  if (ended != host.pid) {
    kill(host.pid, SIGKILL);
    waitpid(host.pid, &status, 0);
  }
  std::string rest;
  char chunk[256];
  for (ssize_t n; (n = read(host.output, chunk, sizeof chunk)) > 0;) rest.append(chunk, size_t(n));
  close(host.output);

  for (int i = 0; i < CLIENTS; i++) {
    const Client &c = clients[size_t(i)];
    EXPECT_EQ(c.received, SHARE) << "client " << i;
    EXPECT_EQ(c.first_wrong, -1) << "client " << i;
    plat_tcp_close(c.socket);
  }
  ASSERT_EQ(ended, host.pid) << "the host did not end";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_NE(rest.find("echoed 50 connections"), std::string::npos) << rest;

  double seconds = double(elapsed_ms) / 1000, megabytes = double(CLIENTS) * SHARE / 1e6;
  double cpu = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
               double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  printf("load: %d clients x %d bytes echoed in %.2f s: %.1f MB/s each way; host processor %.2f s (%.0f%% of the run)\n",
         CLIENTS, SHARE, seconds, megabytes / seconds, cpu, 100 * cpu / seconds);
}
