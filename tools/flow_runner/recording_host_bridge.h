#pragma once

#include "app/host/host_bridge.h"
#include "run_recorder.h"

#include <QPointer>

namespace ekyc::flow {

// Passes every host call on to the real (simulated) host and writes it, with its answer,
// into the run's record. Answers are expected on the screen thread, as the desktop host
// gives them.
class RecordingHostBridge : public HostBridge {
 public:
  RecordingHostBridge(HostBridge& inner, RunRecorder& recorder) : _inner(inner), _recorder(&recorder) {}

  void invokeMethod(const QString& channel, const QString& method, const QVariant& argument,
                    ReplyCallback reply) override;

 private:
  HostBridge& _inner;
  QPointer<RunRecorder> _recorder;
};

}  // namespace ekyc::flow
