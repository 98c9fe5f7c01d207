#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <thread>

namespace ekyc::testing {

// A loopback TCP peer on a thread of its own that answers each connection with `serve`,
// byte by byte as a test scripts it: for replies no well-behaved server sends, or sends
// slowly. Connections are served one after another.
class RawPeer {
 public:
  struct Connection {
    int socket;
    const std::atomic<bool>& stopping;
    // The request head, up to and with its empty line; empty when the peer went away.
    std::string readHead();
    // Reads up to `count` bytes (fewer when the peer closes); the number read.
    long long readBody(long long count, int bytesPerRead = 64 * 1024, int pauseMs = 0);
    bool writeAll(const std::string& bytes);
    // Until the peer closes, or the test ends.
    void waitForClose();
  };
  using Serve = std::function<void(Connection&)>;

  // `receiveBuffer` > 0 makes the kernel's receive buffer that small, so a slow reader
  // slows the sender down.
  explicit RawPeer(Serve serve, int receiveBuffer = 0);
  ~RawPeer();
  RawPeer(const RawPeer&) = delete;
  RawPeer& operator=(const RawPeer&) = delete;

  // "http://127.0.0.1:<port>/".
  std::string baseUrl() const;

 private:
  void run();

  Serve _serve;
  int _listener = -1;
  int _port = 0;
  std::atomic<bool> _stopping{false};
  std::thread _thread;
};

// Content-Length of a request head; 0 when absent.
long long contentLength(const std::string& head);

}  // namespace ekyc::testing
