#pragma once

#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <list>
#include <mutex>
#include <thread>
#include <vector>

namespace ekyc::backend {

// The server's workers, with a time limit on reading each request. The library's own read
// and write limits apply to each wait for the peer, so a client that sends one byte every few
// seconds keeps a worker for as long as it likes; with a fixed number of workers a handful of
// such clients stop the server answering anyone. Here every connection carries a deadline for
// the request being read, and a watchdog shuts the connection down when it passes.
//
// The library hands a worker the accepted socket only inside its own job, so the queue finds
// the new connection among the process's sockets (the one on the listening port it does not
// know yet) when the job is queued, right after the accept.
class GuardedTaskQueue : public httplib::TaskQueue {
 public:
  struct Limits {
    std::size_t workers = 64;
    std::chrono::milliseconds headerTime{10000};  // the request line and headers
    std::chrono::milliseconds idleTime{2000};     // between requests on a kept-alive connection
  };

  GuardedTaskQueue(int listeningPort, Limits limits);
  ~GuardedTaskQueue() override;

  void enqueue(std::function<void()> job) override;
  void shutdown() override;

  // Called on a worker, for the connection it is serving (nothing when it serves none).
  // The request's headers are in: its body gets until `by`.
  static void bodyDeadline(std::chrono::steady_clock::time_point by);
  // The handler runs: no limit until its reply is written.
  static void handlerRuns();
  // The reply is written: the next request on this connection gets the idle and header time.
  static void replyWritten();
  // After the reply, the connection ends: the peer's unread body is read and dropped for a
  // moment first, so that closing does not reset the reply away.
  static void closeAfterReply();

  struct Connection;

 private:
  void work();
  void watch();
  int newConnectionSocket(int* peerPort);

  int port_;
  Limits limits_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable watchWake_;
  std::deque<std::pair<std::function<void()>, Connection*>> jobs_;
  std::list<Connection> connections_;  // queued or being served
  bool stopping_ = false;
  std::vector<std::thread> workers_;
  std::thread watchdog_;
};

}  // namespace ekyc::backend
