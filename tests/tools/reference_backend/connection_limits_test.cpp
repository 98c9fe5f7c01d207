#include "backend_fixture.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>

namespace ekyc::backend::test {
namespace {

// A connected socket to the backend, or -1.
int connectTo(int port) {
  const int sock = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(sock, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(sock);
    return -1;
  }
  return sock;
}

bool sendAll(int sock, const std::string& bytes) {
  return ::send(sock, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
}

// What arrives within `bound`, until the peer closes (`closed` says whether it did).
std::string readReply(int sock, std::chrono::milliseconds bound, bool* closed = nullptr) {
  if (closed) *closed = false;
  std::string reply;
  const auto until = std::chrono::steady_clock::now() + bound;
  char buffer[4096];
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
    pollfd ready{sock, POLLIN, 0};
    if (left.count() <= 0 || ::poll(&ready, 1, static_cast<int>(left.count())) <= 0) break;
    const auto n = ::recv(sock, buffer, sizeof buffer, 0);
    if (n <= 0) {
      if (closed) *closed = true;
      break;
    }
    reply.append(buffer, static_cast<std::size_t>(n));
  }
  return reply;
}

class BackendConnections : public BackendTest {};

// Clients that send a byte every few hundred milliseconds used to keep a worker each for as
// long as they liked; a handful stopped the backend answering anyone.
TEST_F(BackendConnections, SlowClientsAreCutOffAndOthersAreStillAnswered) {
  auto config = baseConfig();
  config.workers = 4;
  config.requestHeaderTime = std::chrono::milliseconds(1500);
  startBackend(config);
  const int port = backend_->port();
  constexpr int kSlowClients = 8;  // twice the workers
  std::vector<int> slow;
  for (int i = 0; i < kSlowClients; ++i) slow.push_back(connectTo(port));
  std::atomic<bool> done{false};
  std::thread trickle([&] {
    const std::string request = "GET /tutorial HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: " + std::string(200, 's');
    for (std::size_t at = 0; at < request.size() && !done; ++at) {
      for (const int sock : slow) sendAll(sock, request.substr(at, 1));
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
  });

  httplib::Client client("127.0.0.1", port);
  client.set_read_timeout(std::chrono::seconds(20));
  const auto start = std::chrono::steady_clock::now();
  const auto answered = client.Get("/tutorial");
  EXPECT_TRUE(answered && answered->status == 200) << "an ordinary client is answered while slow ones trickle";
  for (const int sock : slow) {
    bool closed = false;
    EXPECT_EQ(readReply(sock, std::chrono::seconds(20), &closed), "");
    EXPECT_TRUE(closed) << "a slow client's connection ends, without a reply, long before its request is in";
  }
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
  done = true;
  trickle.join();
  for (const int sock : slow) ::close(sock);
}

// 32 unauthenticated POSTs of 30 MiB to register took 868 MiB, which stayed taken: a body
// is refused by its declared length before any of it is read.
TEST_F(BackendConnections, ABodyIsRefusedByItsDeclaredLengthBeforeItIsSent) {
  struct Case {
    std::string path, headers;
    const char* status;
  };
  const std::string upload = std::string(kPrivate) + "pid/liveness";
  const std::vector<Case> cases = {
      {kRegister, "Content-Type: application/json\r\nContent-Length: 31457280\r\n", "HTTP/1.1 413"},
      {kRegister, "Content-Type: application/json\r\nContent-Length: 20000\r\n", "HTTP/1.1 413"},
      {kRegister, "Content-Type: application/json\r\nTransfer-Encoding: chunked\r\n", "HTTP/1.1 411"},
      {upload, "Content-Type: multipart/form-data; boundary=x\r\nContent-Length: 5000000\r\n", "HTTP/1.1 401"},
      {upload, "Authorization: Bearer forged.token.here\r\nContent-Type: multipart/form-data; boundary=x\r\n"
               "Content-Length: 5000000\r\n", "HTTP/1.1 401"},
  };
  for (const auto& c : cases) {
    const int sock = connectTo(backend_->port());
    ASSERT_GE(sock, 0);
    ASSERT_TRUE(sendAll(sock, "POST " + c.path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + c.headers + "\r\n"));
    // Nothing of the body is sent: the reply must come anyway, and the connection end.
    bool closed = false;
    const auto reply = readReply(sock, std::chrono::seconds(10), &closed);
    EXPECT_EQ(reply.rfind(c.status, 0), 0u) << c.headers << reply;
    EXPECT_TRUE(closed) << "the unread body is not taken for a next request";
    EXPECT_NE(reply.find("\"status\":\"FAIL\""), std::string::npos) << reply;
    ::close(sock);
  }
  // A JSON body within its bound is read as before.
  EXPECT_EQ(registerApplicant("079195000002", "0912345678")["code"], "LEAD-01");
}

}  // namespace
}  // namespace ekyc::backend::test
