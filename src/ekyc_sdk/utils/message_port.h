#pragma once

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace ekyc_sdk {

// Runs a task on the host's screen thread (the app binds it to its event loop). May be
// called from any thread; tasks must run in the order they were handed over.
using Executor = std::function<void(std::function<void()>)>;

// The sending end of a port; copyable and callable from any thread. An empty one drops.
template <typename T>
class SendPort {
 public:
  SendPort() = default;
  explicit SendPort(std::function<void(T)> deliver) : _deliver(std::move(deliver)) {}

  void send(T message) const {
    if (_deliver) _deliver(std::move(message));
  }
  explicit operator bool() const { return static_cast<bool>(_deliver); }

 private:
  std::function<void(T)> _deliver;
};

// A worker's own port. It holds at most one waiting message: a newer one takes the place
// of one the worker has not taken yet, so whatever its senders do, a worker never builds
// a backlog and always takes the newest request next.
template <typename T>
class MessageQueue : public std::enable_shared_from_this<MessageQueue<T>> {
 public:
  // Blocks until a message arrives; nothing once the queue is closed.
  std::optional<T> receive() {
    std::unique_lock lock(_mutex);
    _changed.wait(lock, [this] { return _closed || _waiting.has_value(); });
    if (_closed) return std::nullopt;
    std::optional<T> message = std::move(_waiting);
    _waiting.reset();
    return message;
  }

  void push(T message) {
    {
      std::lock_guard lock(_mutex);
      if (_closed) return;
      _waiting = std::move(message);
    }
    _changed.notify_one();
  }

  // Drops what waits and wakes the worker.
  void close() {
    {
      std::lock_guard lock(_mutex);
      _closed = true;
      _waiting.reset();
    }
    _changed.notify_all();
  }

  SendPort<T> sendPort() {
    return SendPort<T>([queue = this->shared_from_this()](T message) { queue->push(std::move(message)); });
  }

 private:
  std::mutex _mutex;
  std::condition_variable _changed;
  std::optional<T> _waiting;
  bool _closed = false;
};

// The screen side's port: each message reaches the handler through the executor. Once the
// port is closed or destroyed, messages still on their way are dropped, so a task that
// the executor runs late never touches a handler that is gone. Use on the screen thread.
template <typename T>
class ReceivePort {
 public:
  ReceivePort(Executor executor, std::function<void(T)> handler)
      : _executor(std::move(executor)), _handler(std::make_shared<std::function<void(T)>>(std::move(handler))) {}
  ~ReceivePort() { close(); }
  ReceivePort(const ReceivePort&) = delete;
  ReceivePort& operator=(const ReceivePort&) = delete;

  SendPort<T> sendPort() const {
    return SendPort<T>([executor = _executor, weak = std::weak_ptr(_handler)](T message) {
      executor([weak, message = std::move(message)]() mutable {
        if (const auto handler = weak.lock()) (*handler)(std::move(message));
      });
    });
  }

  void close() { _handler.reset(); }
  bool isClosed() const { return !_handler; }

 private:
  Executor _executor;
  std::shared_ptr<std::function<void(T)>> _handler;
};

}  // namespace ekyc_sdk
