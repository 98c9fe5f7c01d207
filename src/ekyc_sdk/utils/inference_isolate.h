#pragma once

#include "ekyc_sdk/utils/message_port.h"
#include "ekyc_sdk/utils/thread_name.h"

#include <memory>
#include <optional>
#include <thread>

namespace ekyc_sdk {

// One background worker: a thread named "InferenceIsolate" with its own port, which it
// hands to the screen side in a handshake and then reads one message at a time. The
// worker keeps a Workspace (its buffers, its model wrappers) from message to message.
//
// stop() (and the destructor) close the worker's port and let the thread go without
// waiting for it: a message in hand is finished on the worker's own time, and its reply
// may still reach the executor after stop() returned (the task it hands over finds its
// port closed and does nothing). So the screen thread never waits for a worker that may
// itself be waiting for the screen thread.
template <typename Request, typename Workspace>
class InferenceIsolate {
 public:
  using Handler = void (*)(Workspace& workspace, Request& message);

  explicit InferenceIsolate(Executor executor)
      : receivePort(std::move(executor), [this](SendPort<Request> port) {
          sendPort = std::move(port);
          receivePort.close();  // serves the handshake only
        }) {}
  ~InferenceIsolate() { stop(); }
  InferenceIsolate(const InferenceIsolate&) = delete;
  InferenceIsolate& operator=(const InferenceIsolate&) = delete;

  // Returns at once; sendPort is set when the handshake reaches the screen thread.
  void start(Handler handler) {
    _inbox = std::make_shared<MessageQueue<Request>>();
    std::thread(&entryPoint, receivePort.sendPort(), _inbox, handler).detach();
  }

  // Drops the waiting message and ends the worker after the one in hand; returns at once.
  void stop() {
    if (_inbox) _inbox->close();
    _inbox.reset();
    sendPort.reset();
  }

  static void entryPoint(SendPort<SendPort<Request>> port, std::shared_ptr<MessageQueue<Request>> inbox,
                         Handler handler) {
    setCurrentThreadName(kWorkerThreadName);
    Workspace workspace;
    port.send(inbox->sendPort());
    while (std::optional<Request> message = inbox->receive()) handler(workspace, *message);
  }

  ReceivePort<SendPort<Request>> receivePort;
  std::optional<SendPort<Request>> sendPort;

 private:
  std::shared_ptr<MessageQueue<Request>> _inbox;
};

}  // namespace ekyc_sdk
