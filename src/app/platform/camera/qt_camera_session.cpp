#include "qt_camera_session.h"

#include "camera_frame_packing.h"

#include <QCamera>
#include <QCoro/QCoroSignal>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QMediaFormat>
#include <QMediaRecorder>
#include <QUrl>
#include <QVideoSink>

#include <chrono>

namespace ekyc {
namespace {

using namespace std::chrono_literals;

CameraException cameraError(const char* code, const QString& description) {
  return CameraException(QString::fromLatin1(code), description);
}

std::optional<QCameraDevice> deviceNamed(const QString& name) {
  for (const QCameraDevice& device : QMediaDevices::videoInputs()) {
    if (QString::fromUtf8(device.id()) == name) return device;
  }
  return std::nullopt;
}

bool readsDirectly(QVideoFrameFormat::PixelFormat format) {
  switch (format) {
    case QVideoFrameFormat::Format_NV12:
    case QVideoFrameFormat::Format_NV21:
    case QVideoFrameFormat::Format_YUV420P:
    case QVideoFrameFormat::Format_YV12:
    case QVideoFrameFormat::Format_BGRA8888:
    case QVideoFrameFormat::Format_BGRX8888: return true;
    default: return false;
  }
}

// The format closest to the preset's size; among equals one the stream reads without a
// conversion.
QCameraFormat formatFor(const QCameraDevice& device, QSize wanted) {
  QCameraFormat best;
  long long bestScore = -1;
  for (const QCameraFormat& format : device.videoFormats()) {
    const QSize size = format.resolution();
    long long score = std::llabs(static_cast<long long>(size.width()) * size.height() -
                                 static_cast<long long>(wanted.width()) * wanted.height()) * 2;
    if (!readsDirectly(format.pixelFormat())) score += 1;
    if (bestScore < 0 || score < bestScore) {
      best = format;
      bestScore = score;
    }
  }
  return best;
}

std::optional<QMediaFormat::VideoCodec> mp4VideoCodec() {
  QMediaFormat format(QMediaFormat::MPEG4);
  const auto codecs = format.supportedVideoCodecs(QMediaFormat::Encode);
  for (auto codec : {QMediaFormat::VideoCodec::H264, QMediaFormat::VideoCodec::MPEG4}) {
    if (codecs.contains(codec)) return codec;
  }
  return std::nullopt;
}

}  // namespace

bool cameraFrameFromVideoFrameInto(QVideoFrame frame, ekyc_sdk::CameraFrame& into) {
  if (!frame.map(QVideoFrame::ReadOnly)) {
    into.format = ekyc_sdk::ImageFormatGroup::unknown;
    return false;
  }
  const int width = frame.width();
  const int height = frame.height();
  auto view = [&](int plane, int offset, int pixelStride) {
    return CameraPlaneView{frame.bits(plane) + offset, static_cast<std::size_t>(frame.mappedBytes(plane) - offset),
                           frame.bytesPerLine(plane), pixelStride};
  };
  bool packed = false;
  switch (frame.pixelFormat()) {
    case QVideoFrameFormat::Format_NV12:
      packed = packYuv420FrameInto(into, width, height, view(0, 0, 1), view(1, 0, 2), view(1, 1, 2));
      break;
    case QVideoFrameFormat::Format_NV21:
      packed = packYuv420FrameInto(into, width, height, view(0, 0, 1), view(1, 1, 2), view(1, 0, 2));
      break;
    case QVideoFrameFormat::Format_YUV420P:
      packed = packYuv420FrameInto(into, width, height, view(0, 0, 1), view(1, 0, 1), view(2, 0, 1));
      break;
    case QVideoFrameFormat::Format_YV12:
      packed = packYuv420FrameInto(into, width, height, view(0, 0, 1), view(2, 0, 1), view(1, 0, 1));
      break;
    case QVideoFrameFormat::Format_BGRA8888:
    case QVideoFrameFormat::Format_BGRX8888:
      packed = packBgraFrameInto(into, width, height, frame.bits(0), static_cast<std::size_t>(frame.mappedBytes(0)),
                                 frame.bytesPerLine(0));
      break;
    default: {
      frame.unmap();
      // ARGB32 is B, G, R, A in memory on little-endian machines.
      const QImage image = frame.toImage().convertToFormat(QImage::Format_ARGB32);
      return packBgraFrameInto(into, image.width(), image.height(), image.constBits(),
                               static_cast<std::size_t>(image.sizeInBytes()), static_cast<int>(image.bytesPerLine()));
    }
  }
  frame.unmap();
  return packed;
}

ekyc_sdk::CameraFrame cameraFrameFromVideoFrame(QVideoFrame frame) {
  ekyc_sdk::CameraFrame result;
  if (!cameraFrameFromVideoFrameInto(std::move(frame), result)) return {};
  return result;
}

QtCameraSession::QtCameraSession(CameraDescription camera, QSize wantedSize)
    : _camera(std::move(camera)), _wantedSize(wantedSize) {}

QtCameraSession::~QtCameraSession() { stopConverter(); }

QCoro::Task<QSize> QtCameraSession::open(std::shared_ptr<CameraFrameRelay> relay) {
  const auto device = deviceNamed(_camera.name);
  if (!device) throw cameraError("CameraNotFound", QStringLiteral("no camera named %1").arg(_camera.name));
  _relay = std::move(relay);
  _qcamera = std::make_unique<QCamera>(*device);
  // A camera that cannot be used says so in its constructor already.
  if (_qcamera->error() != QCamera::NoError) throw cameraError("InitializeFailed", _qcamera->errorString());
  const QCameraFormat format = formatFor(*device, _wantedSize);
  if (!format.isNull()) _qcamera->setCameraFormat(format);
  _sink = std::make_unique<QVideoSink>();
  _capture = std::make_unique<QMediaCaptureSession>();
  _capture->setCamera(_qcamera.get());
  _capture->setVideoSink(_sink.get());
  QObject::connect(_sink.get(), &QVideoSink::videoFrameChanged, _sink.get(),
                   [this](const QVideoFrame& frame) { frameArrived(frame); });
  _stop = false;
  _converter = std::thread([this] { runConverter(); });

  _qcamera->start();
  if (!_qcamera->isActive() && _qcamera->error() == QCamera::NoError) {
    co_await qCoro(_qcamera.get(), &QCamera::activeChanged, 5s);
  }
  if (!_qcamera->isActive()) {
    const QString why = _qcamera->error() != QCamera::NoError ? _qcamera->errorString()
                                                              : QStringLiteral("the camera did not start");
    throw cameraError("InitializeFailed", why);
  }
  // From now on a device error (unplugged, taken by another program) breaks the stream.
  QObject::connect(_qcamera.get(), &QCamera::errorOccurred, _qcamera.get(),
                   [this](QCamera::Error, const QString& description) {
                     if (_relay) _relay->pushFailure(cameraError("CameraError", description));
                   });
  const QSize size = _qcamera->cameraFormat().resolution();
  co_return size.isEmpty() ? _wantedSize : size;
}

void QtCameraSession::frameArrived(const QVideoFrame& frame) {
  // The pipeline waits for this slot: hand the frame on and return.
  if (_relay) _relay->pushPreview(frame);
  if (!_streaming) return;
  {
    std::lock_guard lock(_mutex);
    _pending = frame;
  }
  _wake.notify_one();
}

void QtCameraSession::runConverter() {
  for (;;) {
    QVideoFrame frame;
    {
      std::unique_lock lock(_mutex);
      _wake.wait(lock, [this] { return _stop || _pending; });
      if (_stop) return;
      frame = std::move(*_pending);
      _pending.reset();
    }
    const qint64 startTime = frame.startTime();  // microseconds; -1 when the backend gives none
    std::shared_ptr<ekyc_sdk::CameraFrame> converted = _frames.acquire();
    if (cameraFrameFromVideoFrameInto(std::move(frame), *converted) && _relay) {
      converted->timestampUs = startTime;  // webcam pictures are upright: rotation 0
      _relay->pushFrame(std::move(converted));
    }
  }
}

void QtCameraSession::stopConverter() {
  {
    std::lock_guard lock(_mutex);
    _stop = true;
    _pending.reset();
  }
  _wake.notify_all();
  if (_converter.joinable()) _converter.join();
}

void QtCameraSession::setImageStreamEnabled(bool enabled) { _streaming = enabled; }

QCoro::Task<void> QtCameraSession::startRecording(QString mp4Path) {
  const auto codec = mp4VideoCodec();
  if (!codec) {
    throw cameraError("RecordingFailed", QStringLiteral("no MP4 video encoder among the installed GStreamer plugins"));
  }
  QMediaFormat format(QMediaFormat::MPEG4);
  format.setVideoCodec(*codec);
  _recorder = std::make_unique<QMediaRecorder>();
  _recorder->setMediaFormat(format);
  _recorder->setOutputLocation(QUrl::fromLocalFile(mp4Path));
  _capture->setRecorder(_recorder.get());  // no audio input: the file has no sound
  _recorder->record();
  if (_recorder->recorderState() != QMediaRecorder::RecordingState && _recorder->error() == QMediaRecorder::NoError) {
    co_await qCoro(_recorder.get(), &QMediaRecorder::recorderStateChanged, 5s);
  }
  if (!_recorder) throw cameraError("RecordingFailed", QStringLiteral("the camera was closed"));
  if (_recorder->recorderState() != QMediaRecorder::RecordingState) {
    const QString why = _recorder->errorString().isEmpty() ? QStringLiteral("recording did not start")
                                                            : _recorder->errorString();
    _capture->setRecorder(nullptr);
    _recorder.reset();
    throw cameraError("RecordingFailed", why);
  }
}

QCoro::Task<void> QtCameraSession::stopRecording() {
  if (!_recorder) throw cameraError("RecordingFailed", QStringLiteral("no recording"));
  _recorder->stop();
  if (_recorder->recorderState() != QMediaRecorder::StoppedState) {
    co_await qCoro(_recorder.get(), &QMediaRecorder::recorderStateChanged, 10s);
  }
  // A release closes the session while the recorder winds down.
  if (!_recorder) throw cameraError("RecordingFailed", QStringLiteral("the camera was closed"));
  const bool failed = _recorder->error() != QMediaRecorder::NoError ||
                      _recorder->recorderState() != QMediaRecorder::StoppedState;
  const QString why = _recorder->errorString();
  _capture->setRecorder(nullptr);
  _recorder.reset();
  if (failed) throw cameraError("RecordingFailed", why.isEmpty() ? QStringLiteral("recording did not stop") : why);
}

QCoro::Task<void> QtCameraSession::close() {
  _streaming = false;
  if (_sink) QObject::disconnect(_sink.get(), nullptr, nullptr, nullptr);
  if (_recorder) _recorder->stop();
  if (_qcamera) _qcamera->stop();
  stopConverter();
  if (_capture) {
    _capture->setRecorder(nullptr);
    _capture->setVideoSink(nullptr);
    _capture->setCamera(nullptr);
  }
  _recorder.reset();
  _capture.reset();
  _sink.reset();
  _qcamera.reset();
  _relay.reset();
  co_return;
}

}  // namespace ekyc
