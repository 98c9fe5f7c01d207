#include "camera_controller.h"

#include "camera_session.h"
#include "recording_folder.h"
#include "../../log.h"

#include <QCoro/QCoroSignal>
#include <QFile>
#include <QPointer>

#include <exception>

namespace ekyc {
namespace {

// Signals the controller's coroutines wait on; lives as long as the last of them.
class CameraGate : public QObject {
  Q_OBJECT
 signals:
  void openSettled();
  void closed();
};

CameraException releasedError() {
  return CameraException(QStringLiteral("CameraReleased"), QStringLiteral("the camera controller was released"));
}

}  // namespace

struct CameraController::Core {
  std::shared_ptr<CameraSession> session;
  std::shared_ptr<CameraFrameRelay> relay = std::make_shared<CameraFrameRelay>();
  CameraGate gate;
  bool openInFlight = false;
  bool sessionOpen = false;  // open() was called and close() not yet
  bool releaseRequested = false;
  bool closing = false;
  bool closed = false;
  QString unfinishedRecording;  // removed when the release abandons it
};

CameraController::CameraController(CameraDescription camera, ResolutionPreset preset, bool enableAudio,
                                   std::shared_ptr<CameraSession> session)
    : _camera(std::move(camera)), _preset(preset), _audio(enableAudio), _core(std::make_shared<Core>()) {
  _core->session = std::move(session);
}

CameraController::~CameraController() {
  if (_state == State::Released) return;
  // Nobody can await this release; it holds only the core, not the controller.
  _core->releaseRequested = true;
  _core->relay->setFrameConsumer({});
  _core->relay->setPreviewConsumer({});
  _core->relay->setFailureConsumer({});
  auto detached = closeOnce(_core);
}

const CameraFrameRelay& CameraController::relay() const { return *_core->relay; }

double CameraController::previewAspectRatio() const {
  if (_previewSize.isEmpty()) return 1.0;
  return static_cast<double>(_previewSize.width()) / _previewSize.height();
}

QCoro::Task<void> CameraController::initialize() {
  if (_state == State::Released) throw releasedError();
  if (_state != State::Uninitialized) {
    throw CameraException(QStringLiteral("AlreadyInitialized"), QStringLiteral("initialize was already called"));
  }
  // From here on only `core` and the guarded `self` are touched: the controller may be
  // released or destroyed while the camera opens (or by a listener of `changed`).
  std::shared_ptr<Core> core = _core;
  QPointer<CameraController> self(this);
  _state = State::Initializing;
  emit changed();
  if (!self) throw releasedError();
  core->relay->setPreviewConsumer([self](const QVideoFrame& frame) {
    if (!self) return;
    self->_previewFrame = frame;
    emit self->previewFrameChanged();
  });
  core->relay->setFailureConsumer([self](const CameraException& error) {
    if (!self) return;
    if (self->_streaming) self->stopImageStream();
    emit self->errorOccurred(error.code(), error.description());
  });

  core->openInFlight = true;
  core->sessionOpen = true;
  QSize size;
  std::exception_ptr failure;
  try {
    size = co_await core->session->open(core->relay);
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    co_await core->session->close();
    core->sessionOpen = false;
  }
  core->openInFlight = false;
  emit core->gate.openSettled();

  if (failure) {
    if (self && self->_state == State::Initializing) {
      self->_state = State::Uninitialized;
      core->relay->setPreviewConsumer({});
      emit self->changed();
    }
    std::rethrow_exception(failure);
  }
  if (!self || core->releaseRequested) throw releasedError();  // the release closes it
  self->_previewSize = size;
  self->_state = State::Ready;
  emit self->changed();
}

void CameraController::requireReady(const char* what) const {
  if (_state == State::Released) throw releasedError();
  if (_state != State::Ready) {
    throw CameraException(QStringLiteral("CameraNotInitialized"),
                          QStringLiteral("%1 before the camera was initialised").arg(QLatin1String(what)));
  }
}

void CameraController::startImageStream(CameraFrameRelay::FrameConsumer consumer) {
  requireReady("startImageStream");
  if (!consumer) throw std::invalid_argument("CameraController::startImageStream: no consumer");
  _core->relay->setFrameConsumer(std::move(consumer));
  try {
    _core->session->setImageStreamEnabled(true);
  } catch (...) {
    _core->relay->setFrameConsumer({});
    throw;
  }
  _streaming = true;
  emit changed();
}

void CameraController::stopImageStream() {
  if (!_streaming) return;
  _streaming = false;
  _core->relay->setFrameConsumer({});
  if (_state == State::Ready) _core->session->setImageStreamEnabled(false);
  emit changed();
}

QCoro::Task<void> CameraController::prepareForVideoRecording() {
  requireReady("prepareForVideoRecording");
  co_return;
}

QCoro::Task<void> CameraController::startVideoRecording() {
  requireReady("startVideoRecording");
  if (_recording || !_core->unfinishedRecording.isEmpty()) {
    throw CameraException(QStringLiteral("AlreadyRecording"), QStringLiteral("a recording is already running"));
  }
  std::shared_ptr<Core> core = _core;
  QPointer<CameraController> self(this);
  const QString path = RecordingFolder::newVideoPath();
  if (path.isEmpty()) {
    throw CameraException(QStringLiteral("RecordingFailed"), QStringLiteral("no private temporary folder"));
  }
  core->unfinishedRecording = path;
  std::exception_ptr failure;
  try {
    co_await core->session->startRecording(path);
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    core->unfinishedRecording.clear();
    QFile::remove(path);
    std::rethrow_exception(failure);
  }
  if (!self || core->releaseRequested) throw releasedError();
  self->_recording = true;
  self->_recordingPath = path;
  emit self->changed();
}

QCoro::Task<QString> CameraController::stopVideoRecording() {
  if (_state == State::Released) throw releasedError();
  if (!_recording) throw CameraException(QStringLiteral("NotRecording"), QStringLiteral("no recording is running"));
  std::shared_ptr<Core> core = _core;
  QPointer<CameraController> self(this);
  const QString path = _recordingPath;
  _recording = false;
  emit changed();
  std::exception_ptr failure;
  try {
    co_await core->session->stopRecording();
  } catch (...) {
    failure = std::current_exception();
  }
  if (core->releaseRequested) throw releasedError();  // the release removes the file
  core->unfinishedRecording.clear();
  if (failure) {
    QFile::remove(path);
    std::rethrow_exception(failure);
  }
  co_return path;
}

QCoro::Task<void> CameraController::release() {
  std::shared_ptr<Core> core = _core;  // a listener of `changed` may destroy the controller
  if (_state != State::Released) setReleased();
  co_await closeOnce(std::move(core));
}

void CameraController::setReleased() {
  _state = State::Released;
  _streaming = false;
  _recording = false;
  _core->releaseRequested = true;
  _core->relay->setFrameConsumer({});
  _core->relay->setPreviewConsumer({});
  _core->relay->setFailureConsumer({});
  emit changed();
}

QCoro::Task<void> CameraController::closeOnce(std::shared_ptr<Core> core) {
  if (core->closed) co_return;
  if (core->closing) {
    co_await qCoro(&core->gate, &CameraGate::closed);
    co_return;
  }
  core->closing = true;
  if (core->openInFlight) co_await qCoro(&core->gate, &CameraGate::openSettled);
  if (core->sessionOpen) {
    try {
      co_await core->session->close();
    } catch (const std::exception& error) {
      appLog(QStringLiteral("CAMERA: closing failed: ") + QString::fromUtf8(error.what()));
    }
    core->sessionOpen = false;
  }
  if (!core->unfinishedRecording.isEmpty()) QFile::remove(core->unfinishedRecording);
  core->closed = true;
  emit core->gate.closed();
}

}  // namespace ekyc

#include "camera_controller.moc"
