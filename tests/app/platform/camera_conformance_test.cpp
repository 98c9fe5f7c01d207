// The camera conformance suite (src/app/platform/conformance) on this repository's
// facilities: the simulated cameras in both frame layouts, and Qt Multimedia when this
// machine has a webcam. A case fails here with the suite's own lines.
#include "app/platform/conformance/camera_conformance.h"
#include "app/platform/conformance/repository_targets.h"
#include "app/platform/camera/camera_session.h"


#include <QVideoFrameFormat>

#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

namespace ekyc {
namespace {

using conformance::CameraTarget;

std::vector<std::string> targetNames() {
  std::vector<std::string> names{"Simulated", "SimulatedIos"};
  // Qt's device list needs the application object, which does not exist yet here.
  if (std::filesystem::exists("/dev/video0")) names.push_back("QtWebcam");
  return names;
}

std::unique_ptr<CameraTarget> makeTarget(const std::string& name) {
  if (name == "Simulated") return conformance::simulatedTarget(false);
  if (name == "SimulatedIos") return conformance::simulatedTarget(true);
  return conformance::webcamTarget();
}

class CameraConformanceTest : public ::testing::TestWithParam<std::tuple<std::string, std::string>> {};

TEST_P(CameraConformanceTest, Passes) {
  const auto& [targetName, caseName] = GetParam();
  conformance::Options options;
  options.cases = {caseName};
  std::vector<std::string> lines;
  const auto report = conformance::runCameraConformance([&] { return makeTarget(targetName); }, options,
                                                        [&](const std::string& line) { lines.push_back(line); });
  ASSERT_EQ(report.cases.size(), 1u);
  for (const auto& failure : report.cases[0].failures) ADD_FAILURE() << failure;
}

INSTANTIATE_TEST_SUITE_P(Facilities, CameraConformanceTest,
                         ::testing::Combine(::testing::ValuesIn(targetNames()),
                                            ::testing::ValuesIn(conformance::caseNames())),
                         [](const auto& info) { return std::get<0>(info.param) + "_" + std::get<1>(info.param); });

// A facility whose BGRA frames lack the plane's own width and height, which the library
// needs: every other case passes on it, the frame checks must not.
class FramesWithoutPlaneSize : public CameraFacility {
 public:
  std::vector<CameraDescription> availableCameras() override {
    return {{QStringLiteral("flat"), CameraLensDirection::Back, 0}};
  }

 protected:
  class Session : public CameraSession {
   public:
    QCoro::Task<QSize> open(std::shared_ptr<CameraFrameRelay> relay) override {
      _relay = std::move(relay);
      _running = true;
      _thread = std::thread([this] {
        for (long long index = 1; _running; ++index) {
          ekyc_sdk::CameraFrame frame;
          frame.format = ekyc_sdk::ImageFormatGroup::bgra8888;
          frame.width = 64;
          frame.height = 48;
          frame.timestampUs = index * 33333;
          frame.planes.push_back({std::vector<std::uint8_t>(64 * 48 * 4, 200), 64 * 4, 4, std::nullopt, std::nullopt});
          _relay->pushPreview(QVideoFrame(QVideoFrameFormat(QSize(64, 48), QVideoFrameFormat::Format_BGRX8888)));
          if (_streaming) _relay->pushFrame(std::make_shared<const ekyc_sdk::CameraFrame>(std::move(frame)));
          std::this_thread::sleep_for(std::chrono::milliseconds(33));
        }
      });
      co_return QSize(64, 48);
    }
    void setImageStreamEnabled(bool enabled) override { _streaming = enabled; }
    QCoro::Task<void> startRecording(QString) override { co_return; }
    QCoro::Task<void> stopRecording() override { co_return; }
    QCoro::Task<void> close() override {
      _running = false;
      if (_thread.joinable()) _thread.join();
      co_return;
    }
    ~Session() override {
      _running = false;
      if (_thread.joinable()) _thread.join();
    }

   private:
    std::shared_ptr<CameraFrameRelay> _relay;
    std::thread _thread;
    std::atomic<bool> _running{false};
    std::atomic<bool> _streaming{false};
  };
  std::shared_ptr<CameraSession> createSession(const CameraDescription&, ResolutionPreset, bool) override {
    return std::make_shared<Session>();
  }
};

TEST(CameraConformanceToolTest, FailsWithAClearLineOnFramesWithoutPlaneSize) {
  conformance::Options options;
  options.cases = {"StreamsFramesTheLibraryTakes"};
  options.framesToCheck = 3;
  std::vector<std::string> lines;
  const auto report = conformance::runCameraConformance(
      [] { return conformance::targetOf(std::make_unique<FramesWithoutPlaneSize>()); }, options,
      [&](const std::string& line) { lines.push_back(line); });
  EXPECT_EQ(report.failed(), 1);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0],
            "FAIL StreamsFramesTheLibraryTakes: frame 0 (64x48): plane 0 has no width and height (the library reads a "
            "BGRA plane's own size)");
  EXPECT_EQ(lines[1], "0 passed, 1 failed");
}

}  // namespace
}  // namespace ekyc
