#pragma once

#include "ekyc_sdk/utils/message_port.h"
#include "ekyc_sdk/utils/thread_name.h"

#include <optional>
#include <stop_token>
#include <thread>

namespace ekyc_sdk {

// One background worker: a thread named "InferenceIsolate" with its own port, which it
// hands to the screen side in a handshake and then reads one message at a time, in
// arrival order. Stopped and joined when this object goes (or on stop()).
template <typename Request>
class InferenceIsolate {
 public:
  using Handler = void (*)(Request& message);

  explicit InferenceIsolate(Executor executor)
      : receivePort(std::move(executor), [this](SendPort<Request> port) {
          sendPort = std::move(port);
          receivePort.close();  // serves the handshake only
        }) {}
  ~InferenceIsolate() { stop(); }
  InferenceIsolate(const InferenceIsolate&) = delete;
  InferenceIsolate& operator=(const InferenceIsolate&) = delete;

  // Returns at once; sendPort is set when the handshake reaches the screen thread.
  void start(Handler handler) { _thread = std::jthread(&entryPoint, receivePort.sendPort(), handler); }

  // A message the worker is handling is finished first; those still waiting are dropped.
  void stop() {
    if (!_thread.joinable()) return;
    _thread.request_stop();
    _thread.join();
  }

  static void entryPoint(std::stop_token stop, SendPort<SendPort<Request>> port, Handler handler) {
    setCurrentThreadName(kWorkerThreadName);
    const auto inbox = std::make_shared<MessageQueue<Request>>();
    const std::stop_callback closeOnStop(stop, [&inbox] { inbox->close(); });
    port.send(inbox->sendPort());
    while (std::optional<Request> message = inbox->receive()) handler(*message);
  }

  ReceivePort<SendPort<Request>> receivePort;
  std::optional<SendPort<Request>> sendPort;

 private:
  std::jthread _thread;
};

}  // namespace ekyc_sdk
