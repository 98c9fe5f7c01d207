#include "test_pattern_cameras.h"

#include "app/platform/camera/camera_frame_packing.h"
#include "app/platform/camera/camera_session.h"
#include "app/platform/camera/mp4_writer.h"

#include <QImage>
#include <QPainter>
#include <QVideoFrameFormat>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
constexpr int kFramesPerSecond = 15;
constexpr QSize kSensor(640, 480);

// One camera: a thread that draws the pattern, streams it as YUV 4:2:0 while asked to,
// previews it upright and feeds the recording.
class TestPatternSession : public ekyc::CameraSession {
 public:
  explicit TestPatternSession(ekyc::CameraDescription camera) : _camera(std::move(camera)) {}
  ~TestPatternSession() override { stop(); }

  QCoro::Task<QSize> open(std::shared_ptr<ekyc::CameraFrameRelay> relay) override {
    _relay = std::move(relay);
    _stop = false;
    _thread = std::thread([this] { run(); });
    co_return kSensor;
  }
  void setImageStreamEnabled(bool enabled) override { _streaming = enabled; }
  QCoro::Task<void> startRecording(QString mp4Path) override {
    QString error;
    const QSize upright = uprightSize();
    auto writer = ekyc::Mp4Writer::open(mp4Path, upright.width(), upright.height(), kFramesPerSecond, &error);
    if (!writer) throw ekyc::CameraException(QStringLiteral("RecordingFailed"), error);
    std::lock_guard lock(_recordMutex);
    _writer = std::move(writer);
    co_return;
  }
  QCoro::Task<void> stopRecording() override {
    std::unique_ptr<ekyc::Mp4Writer> writer;
    {
      std::lock_guard lock(_recordMutex);
      writer = std::move(_writer);
    }
    if (!writer || !writer->finish()) {
      throw ekyc::CameraException(QStringLiteral("RecordingFailed"), QStringLiteral("the video was not written"));
    }
    co_return;
  }
  QCoro::Task<void> close() override {
    stop();
    std::lock_guard lock(_recordMutex);
    _writer.reset();
    co_return;
  }

 private:
  QSize uprightSize() const { return _camera.sensorOrientation % 180 ? kSensor.transposed() : kSensor; }

  void stop() {
    {
      std::lock_guard lock(_wakeMutex);
      _stop = true;
    }
    _wake.notify_all();
    if (_thread.joinable()) _thread.join();
  }

  void run() {
    for (int index = 0;; ++index) {
      const QImage upright = pattern(index);
      _relay->pushPreview(previewOf(upright));
      if (_streaming && _relay->wantsFrames()) {
        QTransform toSensor;
        toSensor.rotate(-_camera.sensorOrientation);  // the sensor sees the scene turned back
        _relay->pushFrame(std::make_shared<const ekyc_sdk::CameraFrame>(yuvFrameOf(upright.transformed(toSensor))));
      }
      {
        std::lock_guard lock(_recordMutex);
        if (_writer) _writer->write(upright);
      }
      std::unique_lock lock(_wakeMutex);
      if (_wake.wait_for(lock, 1000ms / kFramesPerSecond, [this] { return _stop; })) return;
    }
  }

  QImage pattern(int index) const {
    QImage image(uprightSize(), QImage::Format_RGB32);
    image.fill(QColor(40, 60, 90));
    QPainter painter(&image);
    painter.setBrush(QColor(230, 180, 60));
    const int x = (index * 8) % image.width();
    painter.drawEllipse(QPoint(x, image.height() / 2), 60, 60);
    return image;
  }

  static QVideoFrame previewOf(const QImage& picture) {
    QVideoFrame frame(QVideoFrameFormat(picture.size(), QVideoFrameFormat::Format_BGRX8888));
    if (!frame.map(QVideoFrame::WriteOnly)) return {};
    for (int y = 0; y < picture.height(); ++y) {
      std::memcpy(frame.bits(0) + y * frame.bytesPerLine(0), picture.constScanLine(y), picture.width() * 4);
    }
    frame.unmap();
    return frame;
  }

  // I420 planes as a camera would hand them over, through the module's packer.
  static ekyc_sdk::CameraFrame yuvFrameOf(const QImage& sensor) {
    const int width = sensor.width() & ~1;
    const int height = sensor.height() & ~1;
    std::vector<std::uint8_t> y(width * height), u(width * height / 4), v(width * height / 4);
    for (int row = 0; row < height; ++row) {
      const auto* line = reinterpret_cast<const QRgb*>(sensor.constScanLine(row));
      for (int column = 0; column < width; ++column) {
        const QRgb pixel = line[column];
        const int r = qRed(pixel), g = qGreen(pixel), b = qBlue(pixel);
        y[row * width + column] = static_cast<std::uint8_t>((66 * r + 129 * g + 25 * b + 128) / 256 + 16);
        if (row % 2 == 0 && column % 2 == 0) {
          const int index = (row / 2) * (width / 2) + column / 2;
          u[index] = static_cast<std::uint8_t>((-38 * r - 74 * g + 112 * b + 128) / 256 + 128);
          v[index] = static_cast<std::uint8_t>((112 * r - 94 * g - 18 * b + 128) / 256 + 128);
        }
      }
    }
    return ekyc::packYuv420Frame(width, height, {y.data(), y.size(), width, 1}, {u.data(), u.size(), width / 2, 1},
                                 {v.data(), v.size(), width / 2, 1});
  }

  const ekyc::CameraDescription _camera;
  std::shared_ptr<ekyc::CameraFrameRelay> _relay;
  std::thread _thread;
  std::mutex _wakeMutex;
  std::condition_variable _wake;
  bool _stop = false;
  std::atomic<bool> _streaming{false};
  std::mutex _recordMutex;
  std::unique_ptr<ekyc::Mp4Writer> _writer;
};

}  // namespace

std::vector<ekyc::CameraDescription> TestPatternCameras::availableCameras() {
  return {{QStringLiteral("test-pattern-back"), ekyc::CameraLensDirection::Back, 90},
          {QStringLiteral("test-pattern-front"), ekyc::CameraLensDirection::Front, 0}};
}

std::shared_ptr<ekyc::CameraSession> TestPatternCameras::createSession(const ekyc::CameraDescription& camera,
                                                                       ekyc::ResolutionPreset, bool) {
  return std::make_shared<TestPatternSession>(camera);
}
