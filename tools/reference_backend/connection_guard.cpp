#include "connection_guard.h"

#include "open_sockets.h"

#include <poll.h>
#include <sys/socket.h>

namespace ekyc::backend {

using SteadyClock = std::chrono::steady_clock;

struct GuardedTaskQueue::Connection {
  GuardedTaskQueue* queue = nullptr;
  int fd = -1;
  int peerPort = -1;
  SteadyClock::time_point deadline = SteadyClock::time_point::max();
  bool cut = false;
  bool closeAfterReply = false;
};

namespace {

thread_local GuardedTaskQueue::Connection* tCurrent = nullptr;

constexpr auto kWatchInterval = std::chrono::milliseconds(200);
// How long a refused request's unread body is read and dropped before the connection closes.
constexpr auto kLingerTime = std::chrono::milliseconds(1000);

void lingeringClose(int fd) {
  ::shutdown(fd, SHUT_WR);
  const auto until = SteadyClock::now() + kLingerTime;
  char sink[16384];
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - SteadyClock::now()).count();
    if (left <= 0) break;
    pollfd ready{fd, POLLIN, 0};
    if (::poll(&ready, 1, static_cast<int>(left)) <= 0) break;
    if (::recv(fd, sink, sizeof sink, 0) <= 0) break;
  }
  ::shutdown(fd, SHUT_RD);
}

}  // namespace

GuardedTaskQueue::GuardedTaskQueue(int listeningPort, Limits limits) : port_(listeningPort), limits_(limits) {
  for (std::size_t i = 0; i < limits_.workers; ++i) workers_.emplace_back([this] { work(); });
  watchdog_ = std::thread([this] { watch(); });
}

GuardedTaskQueue::~GuardedTaskQueue() { shutdown(); }

int GuardedTaskQueue::newConnectionSocket(int* peerPort) {
  return findOpenSocket([&](int fd, const SocketEnds& ends) {
    if (ends.localPort != port_ || ends.peerPort < 0) return false;
    for (const auto& c : connections_) {
      if (c.fd == fd && c.peerPort == ends.peerPort) return false;
    }
    *peerPort = ends.peerPort;
    return true;
  });
}

void GuardedTaskQueue::enqueue(std::function<void()> job) {
  {
    std::lock_guard lock(mutex_);
    Connection* connection = nullptr;
    int peerPort = -1;
    if (const int fd = newConnectionSocket(&peerPort); fd >= 0) {
      connection = &connections_.emplace_back();
      connection->queue = this;
      connection->fd = fd;
      connection->peerPort = peerPort;
      // Waiting for a worker is no fault of the client's: the time starts when one takes it.
    }
    jobs_.emplace_back(std::move(job), connection);
  }
  wake_.notify_one();
}

void GuardedTaskQueue::shutdown() {
  {
    std::lock_guard lock(mutex_);
    if (stopping_) return;
    stopping_ = true;
  }
  wake_.notify_all();
  watchWake_.notify_all();
  for (auto& worker : workers_) worker.join();
  watchdog_.join();
}

void GuardedTaskQueue::work() {
  for (;;) {
    std::pair<std::function<void()>, Connection*> job;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [&] { return stopping_ || !jobs_.empty(); });
      if (jobs_.empty()) return;
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    if (job.second) {
      std::lock_guard lock(mutex_);
      job.second->deadline = SteadyClock::now() + limits_.headerTime;
    }
    tCurrent = job.second;
    job.first();
    tCurrent = nullptr;
    if (job.second) {
      std::lock_guard lock(mutex_);
      connections_.remove_if([&](const Connection& c) { return &c == job.second; });
    }
  }
}

void GuardedTaskQueue::watch() {
  std::unique_lock lock(mutex_);
  while (!stopping_) {
    watchWake_.wait_for(lock, kWatchInterval);
    const auto now = SteadyClock::now();
    for (auto& c : connections_) {
      if (c.cut || now < c.deadline) continue;
      c.cut = true;
      // Still this connection's socket (not a number the system has handed out again)?
      if (endsOf(c.fd).peerPort != c.peerPort) continue;
      // The worker sees the end of the stream and closes the socket itself.
      ::shutdown(c.fd, SHUT_RDWR);
    }
  }
}

void GuardedTaskQueue::bodyDeadline(SteadyClock::time_point by) {
  if (!tCurrent) return;
  std::lock_guard lock(tCurrent->queue->mutex_);
  tCurrent->deadline = by;
}

void GuardedTaskQueue::handlerRuns() {
  if (!tCurrent) return;
  std::lock_guard lock(tCurrent->queue->mutex_);
  tCurrent->deadline = SteadyClock::time_point::max();
}

void GuardedTaskQueue::replyWritten() {
  if (!tCurrent) return;
  bool close = false;
  {
    std::lock_guard lock(tCurrent->queue->mutex_);
    const auto& limits = tCurrent->queue->limits_;
    tCurrent->deadline = SteadyClock::now() + limits.idleTime + limits.headerTime;
    close = tCurrent->closeAfterReply && !tCurrent->cut;
  }
  if (close) lingeringClose(tCurrent->fd);
}

void GuardedTaskQueue::closeAfterReply() {
  if (!tCurrent) return;
  std::lock_guard lock(tCurrent->queue->mutex_);
  tCurrent->closeAfterReply = true;
}

}  // namespace ekyc::backend
