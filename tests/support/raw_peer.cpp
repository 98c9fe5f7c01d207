#include "raw_peer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <stdexcept>
#include <vector>

namespace ekyc::testing {
namespace {

constexpr int kPollMs = 50;
// No connection is served for longer than this, whatever the script says.
constexpr auto kConnectionBound = std::chrono::seconds(60);

// Waits until `socket` is readable, the test ends or the bound passes.
bool waitReadable(int socket, const std::atomic<bool>& stopping) {
  const auto until = std::chrono::steady_clock::now() + kConnectionBound;
  while (!stopping && std::chrono::steady_clock::now() < until) {
    pollfd watch{socket, POLLIN, 0};
    const int ready = ::poll(&watch, 1, kPollMs);
    if (ready > 0) return true;
    if (ready < 0) return false;
  }
  return false;
}

}  // namespace

std::string RawPeer::Connection::readHead() {
  std::string head;
  char byte = 0;
  while (head.size() < 64 * 1024 && head.find("\r\n\r\n") == std::string::npos) {
    if (!waitReadable(socket, stopping) || ::recv(socket, &byte, 1, 0) != 1) return {};
    head += byte;
  }
  return head;
}

long long RawPeer::Connection::readBody(long long count, int bytesPerRead, int pauseMs) {
  std::vector<char> buffer(static_cast<size_t>(bytesPerRead));
  long long read = 0;
  while (read < count) {
    if (!waitReadable(socket, stopping)) break;
    const auto want = static_cast<size_t>(std::min<long long>(bytesPerRead, count - read));
    const ssize_t got = ::recv(socket, buffer.data(), want, 0);
    if (got <= 0) break;
    read += got;
    if (pauseMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
  }
  return read;
}

bool RawPeer::Connection::writeAll(const std::string& bytes) {
  size_t sent = 0;
  while (sent < bytes.size()) {
    if (stopping) return false;
    const ssize_t n = ::send(socket, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return false;
    sent += static_cast<size_t>(n);
  }
  return true;
}

void RawPeer::Connection::waitForClose() {
  char buffer[4096];
  while (waitReadable(socket, stopping)) {
    if (::recv(socket, buffer, sizeof buffer, 0) <= 0) return;
  }
}

RawPeer::RawPeer(Serve serve, int receiveBuffer) : _serve(std::move(serve)) {
  _listener = ::socket(AF_INET, SOCK_STREAM, 0);
  if (_listener < 0) throw std::runtime_error("no socket");
  // Set before listening, so that accepted sockets inherit it (and the window it implies).
  if (receiveBuffer > 0) ::setsockopt(_listener, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (::bind(_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(_listener, 8) != 0 ||
      ::getsockname(_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    ::close(_listener);
    throw std::runtime_error("cannot listen on loopback");
  }
  _port = ntohs(address.sin_port);
  _thread = std::thread([this] { run(); });
}

RawPeer::~RawPeer() {
  _stopping = true;
  _thread.join();
  ::close(_listener);
}

std::string RawPeer::baseUrl() const { return "http://127.0.0.1:" + std::to_string(_port) + "/"; }

void RawPeer::run() {
  while (waitReadable(_listener, _stopping)) {
    const int socket = ::accept(_listener, nullptr, nullptr);
    if (socket < 0) continue;
    Connection connection{socket, _stopping};
    _serve(connection);
    ::close(socket);
  }
}

long long contentLength(const std::string& head) {
  std::string lower = head;
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  const auto at = lower.find("\r\ncontent-length:");
  if (at == std::string::npos) return 0;
  return std::stoll(lower.substr(at + 17));
}

}  // namespace ekyc::testing
