#include "c_camera_facility.h"

#include "../platform/camera/camera_frame_preview.h"
#include "../platform/camera/camera_session.h"
#include "../platform/camera/frame_rotation.h"
#include "c_errors.h"
#include "c_frame.h"

#include <QCoro/QCoroFuture>
#include <QFuture>
#include <QPromise>

#include <atomic>
#include <mutex>
#include <optional>

namespace ekyc::c_api {
namespace {

// What one open camera shares between the session (screen thread) and the adapter's
// answers (any thread). Each slow step waits on its own promise; the answer fills the
// result first, then finishes the promise.
struct StreamState {
  std::mutex mutex;
  int rotation = 0;
  std::shared_ptr<CameraFrameRelay> relay;  // set from open to closed
  std::atomic<bool> streaming{false};
  std::int64_t lastTimestampUs = -1;

  std::optional<QPromise<void>> opening;
  QSize openedSize;
  std::optional<CameraException> openError;

  std::optional<QPromise<void>> finishing;
  std::optional<CameraException> recordingError;

  std::optional<QPromise<void>> closing;

  // The message start_recording gave with its failure.
  std::optional<CameraException> startError;
};

// Starts a promise in the slot; its future is what the session awaits.
QFuture<void> begin(std::optional<QPromise<void>>& slot) {
  slot.emplace();
  slot->start();
  return slot->future();
}

// Finishes the awaited promise; false when nothing waits for this answer.
bool finish(std::optional<QPromise<void>>& slot) {
  if (!slot) return false;
  slot->finish();
  slot.reset();
  return true;
}

}  // namespace
}  // namespace ekyc::c_api

struct ekyc_camera_stream {
  std::shared_ptr<ekyc::c_api::StreamState> state;
};

namespace ekyc::c_api {
namespace {

ekyc_resolution_preset toC(ResolutionPreset preset) {
  switch (preset) {
    case ResolutionPreset::Low: return EKYC_PRESET_LOW;
    case ResolutionPreset::Medium: return EKYC_PRESET_MEDIUM;
    case ResolutionPreset::High: return EKYC_PRESET_HIGH;
    case ResolutionPreset::VeryHigh: return EKYC_PRESET_VERY_HIGH;
    case ResolutionPreset::UltraHigh: return EKYC_PRESET_ULTRA_HIGH;
    case ResolutionPreset::Max: return EKYC_PRESET_MAX;
  }
  return EKYC_PRESET_HIGH;
}

class CCameraSession : public CameraSession {
 public:
  CCameraSession(const ekyc_camera_adapter& adapter, CameraDescription camera, ResolutionPreset preset)
      : _adapter(adapter), _camera(std::move(camera)), _preset(preset), _state(std::make_shared<StreamState>()) {
    _state->rotation = _camera.sensorOrientation;
  }

  QCoro::Task<QSize> open(std::shared_ptr<CameraFrameRelay> relay) override {
    if (!_adapter.open) throw CameraException(QStringLiteral("CameraNotFound"), QStringLiteral("the adapter cannot open cameras"));
    QFuture<void> opened;
    {
      std::lock_guard lock(_state->mutex);
      _state->relay = std::move(relay);
      opened = begin(_state->opening);
    }
    _stream = new ekyc_camera_stream{_state};
    _adapter.open(_adapter.user_data, _stream, _camera.name.toUtf8().constData(), toC(_preset));
    co_await opened;
    std::lock_guard lock(_state->mutex);
    if (_state->openError) throw *_state->openError;
    co_return _state->openedSize;
  }

  void setImageStreamEnabled(bool enabled) override { _state->streaming.store(enabled); }

  QCoro::Task<void> startRecording(QString mp4Path) override {
    if (!_adapter.start_recording) throw CameraException(QStringLiteral("RecordingFailed"), QStringLiteral("the adapter cannot record"));
    {
      std::lock_guard lock(_state->mutex);
      _state->startError.reset();
    }
    const ekyc_status status = _adapter.start_recording(_adapter.user_data, _stream, mp4Path.toUtf8().constData());
    if (status != EKYC_OK) {
      std::lock_guard lock(_state->mutex);
      throw _state->startError.value_or(CameraException(QStringLiteral("RecordingFailed"),
                                                        QString::fromLatin1(ekyc_status_name(status))));
    }
    co_return;
  }

  QCoro::Task<void> stopRecording() override {
    if (!_adapter.stop_recording) throw CameraException(QStringLiteral("RecordingFailed"), QStringLiteral("the adapter cannot record"));
    QFuture<void> finished;
    {
      std::lock_guard lock(_state->mutex);
      _state->recordingError.reset();
      finished = begin(_state->finishing);
    }
    _adapter.stop_recording(_adapter.user_data, _stream);
    co_await finished;
    std::lock_guard lock(_state->mutex);
    if (_state->recordingError) throw *_state->recordingError;
  }

  QCoro::Task<void> close() override {
    if (!_stream) co_return;  // never opened
    QFuture<void> closed;
    {
      std::lock_guard lock(_state->mutex);
      closed = begin(_state->closing);
    }
    ekyc_camera_stream* stream = std::exchange(_stream, nullptr);
    if (_adapter.close) {
      _adapter.close(_adapter.user_data, stream);
    } else {
      ekyc_camera_closed(stream);
    }
    co_await closed;
  }

 private:
  ekyc_camera_adapter _adapter;
  CameraDescription _camera;
  ResolutionPreset _preset;
  std::shared_ptr<StreamState> _state;
  ekyc_camera_stream* _stream = nullptr;  // the adapter's handle, from open to close
};

CameraLensDirection lensOf(int direction) {
  switch (direction) {
    case EKYC_LENS_FRONT: return CameraLensDirection::Front;
    case EKYC_LENS_BACK: return CameraLensDirection::Back;
    default: return CameraLensDirection::External;
  }
}

ekyc_status noStream() { return fail(EKYC_INVALID_ARGUMENT, "no camera stream"); }

}  // namespace

std::vector<CameraDescription> CCameraFacility::availableCameras() {
  std::vector<CameraDescription> cameras;
  const int count = _adapter.camera_count ? _adapter.camera_count(_adapter.user_data) : 0;
  for (int index = 0; index < count && _adapter.describe_camera; ++index) {
    ekyc_camera_info info{};
    if (_adapter.describe_camera(_adapter.user_data, index, &info) != EKYC_OK) {
      throw CameraException(QStringLiteral("CameraListFailed"), QStringLiteral("camera %1 could not be described").arg(index));
    }
    info.name[sizeof info.name - 1] = '\0';
    const int orientation = ((info.sensor_orientation % 360) + 360) % 360;
    cameras.push_back({QString::fromUtf8(info.name), lensOf(info.lens_direction), orientation});
  }
  return cameras;
}

std::shared_ptr<CameraSession> CCameraFacility::createSession(const CameraDescription& camera, ResolutionPreset preset,
                                                              bool) {
  return std::make_shared<CCameraSession>(_adapter, camera, preset);
}

}  // namespace ekyc::c_api

using ekyc::c_api::fail;
using ekyc::c_api::succeed;

extern "C" ekyc_status ekyc_camera_opened(ekyc_camera_stream* stream, int sensorWidth, int sensorHeight) {
  if (!stream) return ekyc::c_api::noStream();
  if (sensorWidth <= 0 || sensorHeight <= 0) return fail(EKYC_INVALID_ARGUMENT, "the sensor size must be positive");
  std::lock_guard lock(stream->state->mutex);
  stream->state->openedSize = QSize(sensorWidth, sensorHeight);
  if (!ekyc::c_api::finish(stream->state->opening)) return fail(EKYC_INVALID_STATE, "no camera is opening");
  return succeed();
}

extern "C" ekyc_status ekyc_camera_open_failed(ekyc_camera_stream* stream, const char* code, const char* message) {
  if (!stream) return ekyc::c_api::noStream();
  std::lock_guard lock(stream->state->mutex);
  stream->state->openError = ekyc::CameraException(QString::fromUtf8(code ? code : "InitializeFailed"),
                                                   QString::fromUtf8(message ? message : ""));
  if (!ekyc::c_api::finish(stream->state->opening)) return fail(EKYC_INVALID_STATE, "no camera is opening");
  return succeed();
}

extern "C" ekyc_status ekyc_camera_push_frame(ekyc_camera_stream* stream, const ekyc_frame* frame) {
  if (!stream) return ekyc::c_api::noStream();
  if (!frame) return fail(EKYC_INVALID_ARGUMENT, "no frame");
  auto& state = *stream->state;
  std::shared_ptr<ekyc::CameraFrameRelay> relay;
  {
    std::lock_guard lock(state.mutex);
    relay = state.relay;
    if (!relay) return fail(EKYC_INVALID_STATE, "the camera is not open");
    if (frame->timestamp_us <= state.lastTimestampUs) {
      return fail(EKYC_BAD_FRAME, "timestamp " + std::to_string(frame->timestamp_us) + " us does not follow the last one (" +
                                      std::to_string(state.lastTimestampUs) + " us)");
    }
  }
  std::string error;
  auto packed = ekyc::c_api::frameFromC(*frame, &error);
  if (!packed) return fail(EKYC_BAD_FRAME, error);
  if (const int expected = ekyc::expectedFrameRotation(packed->format, state.rotation); packed->rotation != expected) {
    return fail(EKYC_BAD_FRAME, "rotation " + std::to_string(packed->rotation) + " where this camera's " +
                                    (expected ? "sensor frames need " : "upright BGRA frames need ") + std::to_string(expected));
  }
  {
    std::lock_guard lock(state.mutex);
    state.lastTimestampUs = frame->timestamp_us;
  }
  auto shared = std::make_shared<const ekyc_sdk::CameraFrame>(std::move(*packed));
  relay->pushPreview(ekyc::uprightPreviewOf(*shared));
  if (state.streaming.load() && relay->wantsFrames()) relay->pushFrame(std::move(shared));
  return succeed();
}

extern "C" ekyc_status ekyc_camera_push_failure(ekyc_camera_stream* stream, const char* code, const char* message) {
  if (!stream) return ekyc::c_api::noStream();
  std::shared_ptr<ekyc::CameraFrameRelay> relay;
  {
    std::lock_guard lock(stream->state->mutex);
    relay = stream->state->relay;
  }
  if (!relay) return fail(EKYC_INVALID_STATE, "the camera is not open");
  relay->pushFailure(ekyc::CameraException(QString::fromUtf8(code ? code : "StreamFailed"), QString::fromUtf8(message ? message : "")));
  return succeed();
}

extern "C" ekyc_status ekyc_camera_recording_finished(ekyc_camera_stream* stream, ekyc_status status, const char* message) {
  if (!stream) return ekyc::c_api::noStream();
  std::lock_guard lock(stream->state->mutex);
  if (status != EKYC_OK) {
    stream->state->recordingError =
        ekyc::CameraException(QStringLiteral("RecordingFailed"), QString::fromUtf8(message ? message : ekyc_status_name(status)));
  }
  if (!ekyc::c_api::finish(stream->state->finishing)) return fail(EKYC_INVALID_STATE, "no recording is finishing");
  return succeed();
}

extern "C" ekyc_status ekyc_camera_closed(ekyc_camera_stream* stream) {
  if (!stream) return ekyc::c_api::noStream();
  {
    std::lock_guard lock(stream->state->mutex);
    stream->state->relay.reset();
    // An open that never got its answer ends with the close.
    if (stream->state->opening) {
      stream->state->openError = ekyc::CameraException(QStringLiteral("InitializeFailed"), QStringLiteral("closed while opening"));
      ekyc::c_api::finish(stream->state->opening);
    }
    ekyc::c_api::finish(stream->state->closing);
  }
  delete stream;
  return succeed();
}

extern "C" void ekyc_camera_set_error(ekyc_camera_stream* stream, const char* code, const char* message) {
  if (!stream) return;
  std::lock_guard lock(stream->state->mutex);
  stream->state->startError = ekyc::CameraException(QString::fromUtf8(code ? code : "RecordingFailed"),
                                                    QString::fromUtf8(message ? message : ""));
}
