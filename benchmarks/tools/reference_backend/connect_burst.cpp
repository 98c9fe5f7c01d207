// ekyc_backend_connect_burst: rounds of clients that connect to the reference backend at the
// same moment and each fetch one page; prints how long the connects and the replies took.
// A connect that waits for the kernel's SYN retry (a second) means the listen backlog overflowed.
#include "reference_backend.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <latch>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Timing {
  double connectMs = -1;  // -1: the connect failed
  double replyMs = -1;    // from the connect's start; -1: no full reply
};

Timing fetchOnce(int port) {
  Timing timing;
  const int sock = ::socket(AF_INET, SOCK_STREAM, 0);
  if (sock < 0) return timing;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const auto start = Clock::now();
  const auto since = [&] { return std::chrono::duration<double, std::milli>(Clock::now() - start).count(); };
  if (::connect(sock, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
    timing.connectMs = since();
    constexpr std::string_view request = "GET /tutorial HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
    if (::send(sock, request.data(), request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request.size())) {
      char buffer[4096];
      std::string reply;
      ssize_t n = 0;
      while ((n = ::recv(sock, buffer, sizeof buffer, 0)) > 0) reply.append(buffer, static_cast<std::size_t>(n));
      if (reply.rfind("HTTP/1.1 200", 0) == 0) timing.replyMs = since();
    }
  }
  ::close(sock);
  return timing;
}

double percentile(std::vector<double> values, double p) {
  if (values.empty()) return -1;
  std::sort(values.begin(), values.end());
  const auto index = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
  return values[index];
}

int argument(int argc, char** argv, std::string_view name, int fallback) {
  for (int i = 1; i + 1 < argc; ++i) {
    if (name == argv[i]) return std::atoi(argv[i + 1]);
  }
  return fallback;
}

}  // namespace

int main(int argc, char** argv) {
  const int clients = argument(argc, argv, "--clients", 32);
  const int rounds = argument(argc, argv, "--rounds", 20);
  ekyc::backend::BackendConfig config;
  const int backlog = argument(argc, argv, "--backlog", config.listenBacklog);
  config.listenBacklog = backlog;
  char pattern[] = "/tmp/ekyc_connect_burst_XXXXXX";
  if (mkdtemp(pattern) == nullptr) return 1;
  config.stateDir = pattern;
  int failures = 0;
  std::vector<double> connects;
  std::vector<double> replies;
  {
    ekyc::backend::ReferenceBackend backend(config);
    const int port = backend.start();
    for (int round = 0; round < rounds; ++round) {
      std::vector<Timing> timings(static_cast<std::size_t>(clients));
      std::latch ready(clients);
      std::vector<std::thread> threads;
      for (int c = 0; c < clients; ++c) {
        threads.emplace_back([&, c] {
          ready.arrive_and_wait();
          timings[static_cast<std::size_t>(c)] = fetchOnce(port);
        });
      }
      for (auto& t : threads) t.join();
      for (const auto& t : timings) {
        if (t.connectMs < 0 || t.replyMs < 0) ++failures;
        if (t.connectMs >= 0) connects.push_back(t.connectMs);
        if (t.replyMs >= 0) replies.push_back(t.replyMs);
      }
      // Let the server close its side before the next burst.
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  }
  std::filesystem::remove_all(pattern);
  const auto stalled = std::count_if(connects.begin(), connects.end(), [](double ms) { return ms >= 500; });
  std::printf("backlog %d, %d rounds of %d clients: connect median %.2f ms, p95 %.2f ms, max %.2f ms; "
              "connects over 500 ms: %ld of %zu; reply p95 %.2f ms, max %.2f ms; failures %d\n",
              backlog, rounds, clients, percentile(connects, 0.5), percentile(connects, 0.95),
              percentile(connects, 1.0), static_cast<long>(stalled), connects.size(), percentile(replies, 0.95),
              percentile(replies, 1.0), failures);
  return failures == 0 ? 0 : 1;
}
