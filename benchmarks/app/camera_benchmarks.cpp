#include "app/platform/camera/camera_frame_packing.h"
#include "app/platform/camera/camera_frame_relay.h"
#include "app/platform/camera/mp4_writer.h"
#include "app/platform/camera/qt_camera_session.h"
#include "app/platform/camera/sensor_frame_encoder.h"
#include "app/platform/camera/simulated_camera_session.h"
#include "app/platform/simulated_camera_facility.h"
#include "ekyc_sdk/utils/recycling_pool.h"
#include "components/camera_preview_item.h"

#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPainter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstring>
#include <fstream>
#include <thread>

namespace ekyc {
namespace {

constexpr QSize kHd(1280, 720);

QImage scenePicture(QSize size) { return GeneratedScene(true).frameAt(3, size); }

// A camera's raw NV21 image with padded rows, as Camera2 hands it over.
struct RawNv21 {
  std::vector<std::uint8_t> luma, chroma;
  int stride;
  explicit RawNv21(QSize size) : stride(size.width() + 64) {
    luma.assign(static_cast<std::size_t>(stride) * size.height(), 100);
    chroma.assign(planeExtent(size.width() / 2, size.height() / 2, stride, 2) + 1, 128);
  }
};

long minorFaults() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_minflt;
}

// Camera thread: the one copy out of the camera's buffer into a library frame, as the
// adapters make it: into a frame from the pool the screen and the workers give frames
// back to (Arg 1), or into a new frame each time (Arg 0, what a frame costs without the
// pool). Counter: page faults per frame.
void BM_PackPaddedNv21Frame1280x720(benchmark::State& state) {
  RawNv21 raw(kHd);
  const CameraPlaneView y{raw.luma.data(), raw.luma.size(), raw.stride, 1};
  const CameraPlaneView v{raw.chroma.data(), raw.chroma.size() - 1, raw.stride, 2};
  const CameraPlaneView u{raw.chroma.data() + 1, raw.chroma.size() - 1, raw.stride, 2};
  const bool pooled = state.range(0) != 0;
  ekyc_sdk::RecyclingPool<ekyc_sdk::CameraFrame> pool;
  CameraFramePtr held;  // the frame the screen holds while the next one is packed
  const auto packOne = [&] {
    std::shared_ptr<ekyc_sdk::CameraFrame> frame = pooled ? pool.acquire() : std::make_shared<ekyc_sdk::CameraFrame>();
    packYuv420FrameInto(*frame, kHd.width(), kHd.height(), y, u, v);
    held = std::move(frame);
  };
  for (int i = 0; i < 3; ++i) packOne();  // the pool's first frames are new
  const long faultsBefore = minorFaults();
  for (auto _ : state) packOne();
  state.counters["page_faults_per_frame"] =
      static_cast<double>(minorFaults() - faultsBefore) / static_cast<double>(state.iterations());
  state.SetLabel(pooled ? "pooled frames" : "a new frame each time");
}
BENCHMARK(BM_PackPaddedNv21Frame1280x720)->Arg(1)->Arg(0)->ArgName("pooled")->Unit(benchmark::kMicrosecond);

// Webcam converter thread: a Qt NV12 frame mapped and packed into a pooled frame, as the
// converter does.
void BM_QtNv12FrameToCameraFrame1280x720(benchmark::State& state) {
  QVideoFrame frame(QVideoFrameFormat(kHd, QVideoFrameFormat::Format_NV12));
  frame.map(QVideoFrame::WriteOnly);
  std::memset(frame.bits(0), 90, static_cast<std::size_t>(frame.mappedBytes(0)));
  std::memset(frame.bits(1), 128, static_cast<std::size_t>(frame.mappedBytes(1)));
  frame.unmap();
  ekyc_sdk::RecyclingPool<ekyc_sdk::CameraFrame> pool;
  CameraFramePtr held;
  for (auto _ : state) {
    std::shared_ptr<ekyc_sdk::CameraFrame> packed = pool.acquire();
    cameraFrameFromVideoFrameInto(frame, *packed);
    held = std::move(packed);
  }
}
BENCHMARK(BM_QtNv12FrameToCameraFrame1280x720)->Unit(benchmark::kMicrosecond);

// Simulated camera thread: a new 1280×720 picture of the moving scene, encoded as padded
// NV21 sensor frame (what the desktop run does per frame at the high preset).
void BM_SimulatedSensorFrame1280x720(benchmark::State& state) {
  long long index = 0;
  for (auto _ : state) {
    const QImage picture = GeneratedScene(true).frameAt(index++, kHd.transposed());
    benchmark::DoNotOptimize(encodeCameraFrame(sensorImageOf(picture, 90), FrameLayout::PaddedNv21));
  }
}
BENCHMARK(BM_SimulatedSensorFrame1280x720)->Unit(benchmark::kMillisecond);

// Camera thread: handing a finished frame to the relay (a pointer swap and at most one
// queued wake-up).
void BM_RelayPushFromCameraThread(benchmark::State& state) {
  auto relay = std::make_shared<CameraFrameRelay>();
  relay->setFrameConsumer([](const CameraFramePtr&) {});
  const auto frame = std::make_shared<const ekyc_sdk::CameraFrame>(encodeCameraFrame(scenePicture(kHd), FrameLayout::Nv21));
  for (auto _ : state) relay->pushFrame(frame);
  QCoreApplication::processEvents();
}
BENCHMARK(BM_RelayPushFromCameraThread);

// Screen thread, the relay's part only: the queued wake-up delivering a 1280×720 frame to
// a consumer that keeps it (as the card screen keeps its latest frame). The consumer's
// own work (the liveness screen's runDetect, the replies) is in liveness_benchmarks'
// screen_cpu_us_per_frame.
void BM_RelayDeliveryOnScreenThread1280x720(benchmark::State& state) {
  auto relay = std::make_shared<CameraFrameRelay>();
  CameraFramePtr latest;
  long long delivered = 0;
  relay->setFrameConsumer([&](const CameraFramePtr& frame) {
    latest = frame;
    ++delivered;
  });
  const auto frame = std::make_shared<const ekyc_sdk::CameraFrame>(encodeCameraFrame(scenePicture(kHd), FrameLayout::Nv21));
  for (auto _ : state) {
    state.PauseTiming();
    relay->pushFrame(frame);  // the camera thread's part
    state.ResumeTiming();
    QCoreApplication::processEvents();
  }
  if (delivered != static_cast<long long>(state.iterations())) state.SkipWithError("a frame was not delivered");
}
BENCHMARK(BM_RelayDeliveryOnScreenThread1280x720)->Unit(benchmark::kMicrosecond);

// Preview hand-over, camera thread: the picture into a preview frame (the one copy).
void BM_PreviewFrameFromPicture1280x720(benchmark::State& state) {
  const QImage picture = scenePicture(kHd);
  for (auto _ : state) {
    QVideoFrame frame(QVideoFrameFormat(kHd, QVideoFrameFormat::Format_BGRX8888));
    frame.map(QVideoFrame::WriteOnly);
    for (int y = 0; y < kHd.height(); ++y) {
      std::memcpy(frame.bits(0) + static_cast<qsizetype>(y) * frame.bytesPerLine(0), picture.constScanLine(y),
                  static_cast<std::size_t>(kHd.width() * 4));
    }
    frame.unmap();
    benchmark::DoNotOptimize(frame);
  }
}
BENCHMARK(BM_PreviewFrameFromPicture1280x720)->Unit(benchmark::kMicrosecond);

// Preview hand-over, screen thread: the software preview painting a 1280×720 frame over a
// 390×844 phone screen (covering, centred), as CameraPaintedPreview does.
void BM_PreviewPaint1280x720On390x844(benchmark::State& state) {
  QVideoFrame frame(QVideoFrameFormat(kHd, QVideoFrameFormat::Format_BGRX8888));
  frame.map(QVideoFrame::WriteOnly);
  std::memset(frame.bits(0), 120, static_cast<std::size_t>(frame.mappedBytes(0)));
  frame.unmap();
  QImage screen(390, 844, QImage::Format_ARGB32_Premultiplied);
  const QRectF target = coverRect(QSizeF(kHd), QRectF(0, 0, 390, 844));
  for (auto _ : state) {
    QPainter painter(&screen);
    QVideoFrame shared = frame;
    shared.paint(&painter, target, QVideoFrame::PaintOptions{});
  }
}
BENCHMARK(BM_PreviewPaint1280x720On390x844)->Unit(benchmark::kMillisecond);

// MP4 writing of the liveness clip: 7 s at 640×480 and 30 fps on one core.
void mp4Clip(benchmark::State& state, Mp4Writer::Codec codec) {
  QTemporaryDir dir;
  std::vector<QImage> pictures;
  for (int i = 0; i < 30; ++i) pictures.push_back(GeneratedScene(true).frameAt(i, QSize(640, 480)));
  for (auto _ : state) {
    QString error;
    auto writer = Mp4Writer::open(dir.filePath(QStringLiteral("clip.mp4")), 640, 480, 30, &error, 1, codec);
    if (!writer) {
      state.SkipWithError(error.toUtf8().constData());
      return;
    }
    for (int i = 0; i < 7 * 30; ++i) writer->write(pictures[static_cast<std::size_t>(i % 30)]);
    writer->finish();
    state.SetLabel(writer->codecName().toStdString());
  }
  state.counters["realtime_factor"] =
      benchmark::Counter(7.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
void BM_Mp4Write7sClip640x480(benchmark::State& state) { mp4Clip(state, Mp4Writer::Codec::Best); }
void BM_Mp4Write7sClip640x480Mpeg4(benchmark::State& state) { mp4Clip(state, Mp4Writer::Codec::Mpeg4Part2); }
BENCHMARK(BM_Mp4Write7sClip640x480)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Mp4Write7sClip640x480Mpeg4)->Unit(benchmark::kMillisecond)->Iterations(3);

long residentKiB() {
  std::ifstream status("/proc/self/status");
  std::string key;
  while (status >> key) {
    if (key == "VmRSS:") {
      long kib = 0;
      status >> kib;
      return kib;
    }
    status.ignore(1 << 12, '\n');
  }
  return -1;
}

void runFor(int milliseconds) {
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < milliseconds) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// The moving scene with a new picture in every frame: every frame is a new allocation.
class EveryFrameNewScene : public GeneratedScene {
 public:
  EveryFrameNewScene() : GeneratedScene(true) {}
  long long keyAt(long long /*index*/) const override { return -1; }
};

// A simulated 1280×720 camera at 60 fps (a new picture every frame) streaming for 12 s to a
// screen that needs 200 ms per frame: resident memory after 2 s and at the end.
void BM_LongStreamToASlowScreenMemory(benchmark::State& state) {
  for (auto _ : state) {
    SimulatedCameraFacility facility(SimulatedCameraFacility::phoneCameras());
    facility.setScene(std::make_shared<EveryFrameNewScene>());
    facility.setFramesPerSecond(60);
    facility.setFrameLayout(FrameLayout::PaddedNv21);
    auto controller = facility.createController(SimulatedCameraFacility::phoneCameras()[0], ResolutionPreset::High, false);
    bool ready = false;
    auto opening = [](CameraController* camera, bool* done) -> QCoro::Task<> {
      co_await camera->initialize();
      *done = true;
    }(controller.get(), &ready);
    while (!ready) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    long long delivered = 0;
    controller->startImageStream([&](const CameraFramePtr&) {
      ++delivered;
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    });
    runFor(2000);
    const long early = residentKiB();
    runFor(10000);
    const long late = residentKiB();
    state.counters["rss_after_2s_MiB"] = early / 1024.0;
    state.counters["rss_after_12s_MiB"] = late / 1024.0;
    state.counters["frames_played"] = static_cast<double>(facility.lastSession()->framesPlayed());
    state.counters["frames_delivered"] = static_cast<double>(delivered);
    state.counters["frames_dropped"] = static_cast<double>(controller->relay().framesDropped());
    auto releasing = controller->release();
    runFor(100);
  }
}
BENCHMARK(BM_LongStreamToASlowScreenMemory)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
}  // namespace ekyc
