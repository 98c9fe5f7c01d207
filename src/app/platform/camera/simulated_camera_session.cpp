#include "simulated_camera_session.h"

#include "frame_rotation.h"
#include "recording_encoder.h"
#include "../../log.h"

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTimer>
#include <QVideoFrameFormat>

#include <chrono>
#include <cstring>

namespace ekyc {
namespace {

// The picture as a preview frame: one copy into the frame's own buffer.
QVideoFrame previewFrameOf(const QImage& picture) {
  QVideoFrame frame(QVideoFrameFormat(picture.size(), QVideoFrameFormat::Format_BGRX8888));
  if (!frame.map(QVideoFrame::WriteOnly)) return {};
  const int rowBytes = picture.width() * 4;
  for (int y = 0; y < picture.height(); ++y) {
    std::memcpy(frame.bits(0) + static_cast<qsizetype>(y) * frame.bytesPerLine(0), picture.constScanLine(y),
                static_cast<std::size_t>(rowBytes));
  }
  frame.unmap();
  return frame;
}

QSize uprightSizeOf(QSize sensor, int orientation) {
  return (orientation / 90) % 2 ? sensor.transposed() : sensor;
}

}  // namespace

struct SimulatedCameraSession::Cached {
  const CameraScene* scene = nullptr;
  long long key = -1;
  std::optional<FrameLayout> layout;
  QImage picture;
  QVideoFrame preview;
  CameraFramePtr frame;
};

SimulatedCameraSession::SimulatedCameraSession(CameraDescription camera, QSize sensorSize, bool uprightFrames,
                                               std::shared_ptr<SimulatedCameraFacility::Settings> settings)
    : _camera(std::move(camera)), _sensorSize(sensorSize), _upright(uprightFrames), _settings(std::move(settings)),
      _cached(std::make_unique<Cached>()) {}

SimulatedCameraSession::~SimulatedCameraSession() { stopThread(); }

QCoro::Task<QSize> SimulatedCameraSession::open(std::shared_ptr<CameraFrameRelay> relay) {
  int delay = 0;
  {
    std::lock_guard lock(_settings->mutex);
    delay = _settings->openDelayMs;
    _fps = std::max(1, _settings->framesPerSecond);
  }
  if (delay > 0) co_await QCoro::sleepFor(std::chrono::milliseconds(delay));
  {
    std::lock_guard lock(_settings->mutex);
    if (_settings->failures.initialize) throw *_settings->failures.initialize;
  }
  _relay = std::move(relay);
  {
    std::lock_guard lock(_wakeMutex);
    _stop = false;
  }
  _thread = std::thread([this] { run(); });
  co_return _sensorSize;
}

void SimulatedCameraSession::setImageStreamEnabled(bool enabled) {
  if (enabled) {
    std::lock_guard lock(_settings->mutex);
    if (_settings->failures.stream) throw *_settings->failures.stream;
  }
  _streaming.store(enabled);
}

QCoro::Task<void> SimulatedCameraSession::startRecording(QString mp4Path) {
  {
    std::lock_guard lock(_settings->mutex);
    if (_settings->failures.recording) throw *_settings->failures.recording;
  }
  const QSize size = uprightSizeOf(_sensorSize, _camera.sensorOrientation);
  QString error;
  // The file starts now, as the recording does, whenever the first frame comes.
  const auto start = std::chrono::steady_clock::now();
  std::shared_ptr<RecordingEncoder> encoder = RecordingEncoder::open(mp4Path, size, _fps, start, &error);
  if (!encoder) throw CameraException(QStringLiteral("RecordingFailed"), error);
  std::lock_guard lock(_recordMutex);
  _codec = encoder->codecName();
  _encoder = std::move(encoder);
  _recordingStart = start;
  _recorded = 0;
  co_return;
}

QCoro::Task<void> SimulatedCameraSession::stopRecording() {
  std::shared_ptr<RecordingEncoder> encoder;
  std::chrono::steady_clock::time_point start;
  {
    std::lock_guard lock(_recordMutex);
    encoder = std::move(_encoder);
    _encoder.reset();
    start = _recordingStart;
  }
  if (!encoder) throw CameraException(QStringLiteral("RecordingFailed"), QStringLiteral("no recording"));
  // The file ends now, however far behind the encoder is; its last frames are written
  // off this thread.
  const auto end = std::chrono::steady_clock::now();
  const bool written = co_await encoder->finish(end);
  {
    std::lock_guard lock(_recordMutex);
    _recorded = encoder->framesWritten();
  }
  appLog(QStringLiteral("CAMERA: recorded %1 s in %2 frames (%3 skipped while the encoder was busy)")
             .arg(std::chrono::duration<double>(end - start).count(), 0, 'f', 2)
             .arg(encoder->framesWritten())
             .arg(encoder->framesSkipped()));
  if (!written) {
    throw CameraException(QStringLiteral("RecordingFailed"), QStringLiteral("the video file could not be written"));
  }
}

QCoro::Task<void> SimulatedCameraSession::close() {
  stopThread();
  std::shared_ptr<RecordingEncoder> abandoned;
  {
    std::lock_guard lock(_recordMutex);
    abandoned = std::move(_encoder);  // an unfinished recording is abandoned
    _encoder.reset();
  }
  abandoned.reset();  // outside the lock: it waits for the frame in hand
  _relay.reset();
  co_return;
}

int SimulatedCameraSession::framesRecorded() const {
  std::lock_guard lock(_recordMutex);
  return _encoder ? _encoder->framesWritten() : _recorded;
}

QString SimulatedCameraSession::recordingCodec() const {
  std::lock_guard lock(_recordMutex);
  return _codec;
}

void SimulatedCameraSession::stopThread() {
  {
    std::lock_guard lock(_wakeMutex);
    _stop = true;
  }
  _wake.notify_all();
  if (_thread.joinable()) _thread.join();
}

void SimulatedCameraSession::run() {
  using Clock = std::chrono::steady_clock;
  const auto period = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / _fps));
  auto next = Clock::now();
  for (long long index = 0;; ++index) {
    playFrame(index);
    next += period;
    // A late frame is not made up for: the camera keeps its rate, never a burst.
    if (next < Clock::now()) next = Clock::now();
    std::unique_lock lock(_wakeMutex);
    if (_wake.wait_until(lock, next, [this] { return _stop; })) return;
  }
}

void SimulatedCameraSession::playFrame(long long index) {
  std::shared_ptr<const CameraScene> scene;
  std::optional<FrameLayout> layout;
  {
    std::lock_guard lock(_settings->mutex);
    scene = _settings->scene;
    layout = _settings->layout;
  }
  if (!scene) return;
  const int orientation = _camera.sensorOrientation;
  const QSize upright = uprightSizeOf(_sensorSize, orientation);
  Cached& cached = *_cached;
  const long long key = scene->keyAt(index);
  if (cached.scene != scene.get() || key < 0 || key != cached.key || cached.picture.size() != upright) {
    cached = Cached{scene.get(), key, std::nullopt, scene->frameAt(index, upright), {}, {}};
    cached.preview = previewFrameOf(cached.picture);
  }
  _played.fetch_add(1);
  _relay->pushPreview(cached.preview);

  if (_streaming.load()) {
    std::optional<CameraException> broken;
    {
      std::lock_guard lock(_settings->mutex);
      broken = std::exchange(_settings->streamBreak, std::nullopt);
    }
    if (broken) {
      _streaming.store(false);
      _relay->pushFailure(std::move(*broken));
    }
  }
  if (_streaming.load() && _relay->wantsFrames()) {
    const FrameLayout wanted = _upright ? FrameLayout::Bgra : layout.value_or(FrameLayout::PaddedNv21);
    if (!cached.frame || cached.layout != wanted) {
      const QImage sensor = _upright ? cached.picture : sensorImageOf(cached.picture, orientation);
      cached.frame = std::make_shared<const ekyc_sdk::CameraFrame>(encodeCameraFrame(sensor, wanted));
      cached.layout = wanted;
    }
    // Each frame carries its own time: one copy of the cached picture's planes.
    auto stamped = std::make_shared<ekyc_sdk::CameraFrame>(*cached.frame);
    stamped->rotation = expectedFrameRotation(stamped->format, orientation);
    stamped->timestampUs =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
    _relay->pushFrame(std::move(stamped));
  }

  std::lock_guard lock(_recordMutex);
  // Stamped with the moment it was played: a late camera thread shortens nothing.
  if (_encoder) _encoder->push(cached.picture, std::chrono::steady_clock::now());
}

}  // namespace ekyc
