#include "ekyc_sdk/face_validation.h"
#include "ekyc_sdk/ai_service/model_assets.h"
#include "ekyc_sdk/utils/platform.h"
#include "face_models.h"
#include "model_builder.h"
#include "task_queue.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <deque>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

namespace ekyc_sdk {
namespace {

using namespace std::chrono_literals;
using testing::AnchorFace;

struct DetectionCall {
  std::size_t faces;
  std::uint8_t cropGreen;  // tells the frames apart
  bool isValid;
  std::string name;
  std::string message;
  double percent;
};

struct LivenessCall {
  bool isValid;
  std::string name;
  std::string message;
};

// Frames of the liveness screen: 100 x 200, the guide frame over rows 50 to 149.
const SdkConfig kScreen{{100, 200}, {0, 50, 100, 100}, ValidationStep::CARDBACK, {"front", CameraLensDirection::front, 0}};

// BGRA frame: `outside` above and below the guide frame, `inside` under it.
CameraFrame frame(std::uint32_t inside, std::uint32_t outside = rgbaPixel(0, 0, 0)) {
  std::vector<std::uint8_t> bytes;
  for (int y = 0; y < 200; ++y) {
    const std::uint32_t pixel = y >= 50 && y < 150 ? inside : outside;
    for (int x = 0; x < 100; ++x) {
      bytes.insert(bytes.end(), {blueOf(pixel), greenOf(pixel), redOf(pixel), 0xFF});
    }
  }
  return {ImageFormatGroup::bgra8888, 100, 200, {Plane{std::move(bytes), 400, 4, 100, 200}}};
}

std::uint32_t green(std::uint8_t level) { return rgbaPixel(0, level, 0); }

// A face filling the middle of the crop (area 0.36), with a slight turn.
AnchorFace mainFace() {
  return {272, {0, 0.2, 0.2, 0.6, 0.6, testing::frontalLandmarks(0.2, 0.2, 0.6, 0.6)}, 10, {}};
}

// A small face in a corner, seen only where the image's mean red is at most half.
AnchorFace faceWhereRedIsLow() {
  return {40, {0, 0, 0, 0.15, 0.15, testing::frontalLandmarks(0, 0, 0.15, 0.15)}, 10, {-20, 0, 0}};
}

std::shared_ptr<Interpreter> liveness(std::vector<float> scores) {
  return std::make_shared<Interpreter>(
      Model::fromBytes(testing::meanColourClassifier(8, 8, std::vector<float>(scores.size() * 3, 0.0F), scores)));
}

int threadsNamed(std::string_view name) {
  int count = 0;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    std::ifstream comm(task.path() / "comm");
    std::string line;
    std::getline(comm, line);
    if (line == name) ++count;
  }
  return count;
}

const std::string kWorkerSystemName(kWorkerThreadName.substr(0, 15));  // Linux keeps 15 bytes

// Workers are not waited for when their validation goes; they end on their own soon after.
bool workersEnd() {
  for (int i = 0; i < 1000 && threadsNamed(kWorkerSystemName) > 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return threadsNamed(kWorkerSystemName) == 0;
}

// A host executor that hands a task to the screen thread and waits until it has run there,
// as a blocking queued call does. It gives up after a while, so a deadlock shows as a
// failed expectation instead of a hung test.
struct BlockingHandOver {
  struct Pending {
    std::function<void()> task;
    bool done = false;      // the screen thread has run it
    bool returned = false;  // the executor call that handed it over has returned
  };
  std::mutex mutex;
  std::condition_variable changed;
  std::deque<std::shared_ptr<Pending>> pending;  // handed over, not yet run

  static Executor executor(const std::shared_ptr<BlockingHandOver>& self) {
    return [self](std::function<void()> task) {
      std::unique_lock lock(self->mutex);
      const auto item = std::make_shared<Pending>(Pending{std::move(task)});
      self->pending.push_back(item);
      self->changed.notify_all();
      self->changed.wait_for(lock, 10s, [&] { return item->done; });
      item->returned = true;
      self->changed.notify_all();
    };
  }

  // On the screen thread: runs the next handed-over task; false if none came for long.
  bool runOne() {
    std::shared_ptr<Pending> item;
    {
      std::unique_lock lock(mutex);
      if (!changed.wait_for(lock, 30s, [this] { return !pending.empty(); })) return false;
      item = pending.front();
      pending.pop_front();
    }
    item->task();
    std::lock_guard lock(mutex);
    item->done = true;
    changed.notify_all();
    return true;
  }

  bool runUntil(const std::function<bool()>& done) {
    while (!done()) {
      if (!runOne()) return false;
    }
    return true;
  }

  // Until a task is handed over and not yet run: its sender waits in the executor.
  std::shared_ptr<Pending> waitForPending() {
    std::unique_lock lock(mutex);
    if (!changed.wait_for(lock, 30s, [this] { return !pending.empty(); })) return nullptr;
    return pending.front();
  }
  bool hasReturned(const std::shared_ptr<Pending>& item, std::chrono::milliseconds within) {
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, within, [&] { return item->returned; });
  }
};

class SdkFaceValidationPipeline : public ::testing::Test {
 protected:
  void SetUp() override { setPlatform(Platform::iOS); }
  void TearDown() override {
    validation.reset();
    EXPECT_TRUE(workersEnd());
    setPlatform(_previousPlatform);
  }
  Platform _previousPlatform = currentPlatform();

  void make(const std::vector<AnchorFace>& faces, std::shared_ptr<Interpreter> livenessInterpreter,
            Executor executor = nullptr) {
    FaceValidationSetup setup{std::make_shared<Interpreter>(Model::fromBytes(testing::meanColourDetector(faces))),
                              std::move(livenessInterpreter), [this] { return now; }};
    validation = std::make_unique<FaceValidation>(
        std::make_shared<SdkConfig>(kScreen),
        [this](const std::vector<Detection>& faces, const RgbaImage& image, bool isValid, std::string_view name,
               std::string_view message, double percent) {
          const std::uint8_t cropGreen = image.empty() ? 0 : greenOf(image.pixel(0, 0));
          detections.push_back({faces.size(), cropGreen, isValid, std::string(name), std::string(message), percent});
        },
        [this](bool isValid, std::string_view name, std::string_view message) {
          livenessCalls.push_back({isValid, std::string(name), std::string(message)});
        },
        executor ? std::move(executor) : screen.executor(), std::move(setup));
  }

  void handshake() { ASSERT_TRUE(screen.runUntil([this] { return validation->workersReady(); })); }

  void offer(const CameraFrame& f, int atMilliseconds) {
    now = std::chrono::steady_clock::time_point{} + std::chrono::milliseconds(atMilliseconds);
    validation->runDetect(f);
  }

  // Until both stages are idle again.
  void settle() {
    ASSERT_TRUE(screen.runUntil([this] { return !validation->isDetecting() && !validation->isRecog(); }));
  }

  testing::TaskQueue screen;  // outlives the validation, as the host's event loop does
  std::chrono::steady_clock::time_point now{};
  std::vector<DetectionCall> detections;
  std::vector<LivenessCall> livenessCalls;
  std::unique_ptr<FaceValidation> validation;
};

TEST_F(SdkFaceValidationPipeline, ALiveFaceInTheOvalIsValidForBothCallbacks) {
  make({mainFace()}, liveness({0.9F, 0.02F, 0.02F, 0.03F, 0.03F}));
  handshake();
  offer(frame(green(40)), 0);
  EXPECT_TRUE(validation->isDetecting());
  settle();
  ASSERT_EQ(detections.size(), 1u);
  EXPECT_EQ(detections[0].faces, 1u);
  EXPECT_EQ(detections[0].cropGreen, 40);
  EXPECT_TRUE(detections[0].isValid);
  EXPECT_EQ(detections[0].name, "VALID");
  EXPECT_EQ(detections[0].message, "Valid Face");
  EXPECT_NEAR(detections[0].percent, 0, 1e-3);
  ASSERT_EQ(livenessCalls.size(), 1u);
  EXPECT_TRUE(livenessCalls[0].isValid);
  EXPECT_EQ(livenessCalls[0].message, "Khuôn mặt hợp lệ");
}

TEST_F(SdkFaceValidationPipeline, TwoFacesInTheFrameOneInsideStillJudgesLiveness) {
  make({mainFace(), faceWhereRedIsLow()}, liveness({0.1F, 0.7F, 0.1F, 0.05F, 0.05F}));
  handshake();
  // Red under the oval only: the whole frame's mean red is half, the crop's full.
  offer(frame(rgbaPixel(255, 0, 0)), 0);
  settle();
  ASSERT_EQ(detections.size(), 1u);
  EXPECT_EQ(detections[0].name, "TWO_FACE");
  EXPECT_FALSE(detections[0].isValid);
  EXPECT_EQ(detections[0].faces, 1u);
  EXPECT_EQ(detections[0].percent, 0);
  ASSERT_EQ(livenessCalls.size(), 1u);
  EXPECT_EQ(livenessCalls[0].name, "HAND");
  EXPECT_EQ(livenessCalls[0].message, "Đảm bảo khuôn mặt không bị che khuất ");
}

TEST_F(SdkFaceValidationPipeline, NoFaceIsReportedWithoutAskingTheLivenessWorker) {
  make({}, liveness({1, 0, 0, 0, 0}));
  handshake();
  offer(frame(green(10)), 0);
  settle();
  ASSERT_EQ(detections.size(), 1u);
  EXPECT_EQ(detections[0].name, "NO_FACE");
  EXPECT_EQ(detections[0].faces, 0u);
  ASSERT_EQ(livenessCalls.size(), 1u);
  EXPECT_FALSE(livenessCalls[0].isValid);
  EXPECT_EQ(livenessCalls[0].message, "Không xác định được khuôn mặt");
}

TEST_F(SdkFaceValidationPipeline, AFrameBeforeTheHandshakeIsDroppedNotQueued) {
  make({mainFace()}, liveness({1, 0, 0, 0, 0}));
  offer(frame(green(1)), 0);
  EXPECT_FALSE(validation->isDetecting());
  handshake();
  offer(frame(green(2)), 300);
  settle();
  ASSERT_EQ(detections.size(), 1u);
  EXPECT_EQ(detections[0].cropGreen, 2);
}

TEST_F(SdkFaceValidationPipeline, FramesAt0_100_350WhenTheFirstReplyHasArrived) {
  make({mainFace()}, liveness({1, 0, 0, 0, 0}));
  handshake();
  offer(frame(green(1)), 0);
  settle();
  offer(frame(green(2)), 100);  // throttled, although the pipeline is idle
  EXPECT_FALSE(validation->isDetecting());
  offer(frame(green(3)), 350);
  EXPECT_TRUE(validation->isDetecting());
  settle();
  ASSERT_EQ(detections.size(), 2u);
  EXPECT_EQ(detections[0].cropGreen, 1);
  EXPECT_EQ(detections[1].cropGreen, 3);
}

TEST_F(SdkFaceValidationPipeline, FramesAt0_100_350WhileTheFirstIsStillWithTheWorker) {
  make({mainFace()}, liveness({1, 0, 0, 0, 0}));
  handshake();
  offer(frame(green(1)), 0);
  offer(frame(green(2)), 100);
  offer(frame(green(3)), 350);  // passes the throttle, but the worker is busy
  settle();
  offer(frame(green(4)), 700);
  settle();
  ASSERT_EQ(detections.size(), 2u);
  EXPECT_EQ(detections[0].cropGreen, 1);
  EXPECT_EQ(detections[1].cropGreen, 4);
}

// A frame the worker cannot judge reaches neither callback, and the next frame is taken.
TEST_F(SdkFaceValidationPipeline, AnUnconvertibleFrameReachesNoCallbackAndFreesTheWorker) {
  make({mainFace()}, liveness({1, 0, 0, 0, 0}));
  handshake();
  CameraFrame broken = frame(green(1));
  broken.format = ImageFormatGroup::jpeg;
  offer(broken, 0);
  settle();
  CameraFrame short_ = frame(green(1));
  short_.planes[0].bytes.resize(100);
  offer(short_, 300);
  settle();
  EXPECT_TRUE(detections.empty());
  EXPECT_TRUE(livenessCalls.empty());
  offer(frame(green(5)), 600);
  EXPECT_TRUE(validation->isDetecting());
  settle();
  ASSERT_EQ(detections.size(), 1u);
  EXPECT_EQ(detections[0].name, "VALID");
  EXPECT_EQ(detections[0].cropGreen, 5);
  EXPECT_EQ(livenessCalls.size(), 1u);
}

TEST_F(SdkFaceValidationPipeline, WhileTheLivenessModelLoadsDetectionGoesOn) {
  const std::filesystem::path previous = modelRoot();
  setModelRoot(std::filesystem::temp_directory_path() / "ekyc_sdk_face_validation_no_models");
  make({mainFace()}, nullptr);  // the liveness model never arrives
  setModelRoot(previous);
  handshake();
  for (int i = 0; i < 3; ++i) {
    offer(frame(green(static_cast<std::uint8_t>(i + 1))), 300 * i);
    EXPECT_TRUE(validation->isDetecting());
    settle();
  }
  EXPECT_EQ(detections.size(), 3u);
  EXPECT_TRUE(livenessCalls.empty());
}

TEST_F(SdkFaceValidationPipeline, ChangeCameraTurnsTheHeadTurnSign) {
  Detection turned{0, 0.2, 0.2, 0.6, 0.6, testing::frontalLandmarks(0.2, 0.2, 0.6, 0.6)};
  turned.landmarks[4].x = 0.1;  // the first triangle grows: a turn towards it
  make({{272, turned, 10, {}}}, liveness({1, 0, 0, 0, 0}));
  handshake();
  offer(frame(green(1)), 0);
  settle();
  validation->changeCamera({"back", CameraLensDirection::back, 0});
  offer(frame(green(2)), 300);
  settle();
  ASSERT_EQ(detections.size(), 2u);
  EXPECT_GT(detections[0].percent, 10);
  EXPECT_DOUBLE_EQ(detections[1].percent, -detections[0].percent);
}

TEST_F(SdkFaceValidationPipeline, DestroyingWithARequestInFlightDropsLateReplies) {
  make({mainFace()}, liveness({1, 0, 0, 0, 0}));
  handshake();
  offer(frame(green(1)), 0);
  validation.reset();
  ASSERT_TRUE(workersEnd());
  screen.runArrived();  // the reply handed over after the end reaches no one
  EXPECT_TRUE(detections.empty());
}

// The host's executor waits for the screen thread; the screen thread destroys the
// validation while the detection worker waits in the executor with its reply. Waiting for
// that worker there would deadlock.
TEST_F(SdkFaceValidationPipeline, DestroyingDoesNotWaitForAWorkerThatWaitsForTheScreenThread) {
  const auto handOver = std::make_shared<BlockingHandOver>();
  make({mainFace()}, liveness({1, 0, 0, 0, 0}), BlockingHandOver::executor(handOver));
  ASSERT_TRUE(handOver->runUntil([this] { return validation->workersReady(); }));
  offer(frame(green(1)), 0);
  const auto reply = handOver->waitForPending();  // the detection worker waits in the executor
  ASSERT_TRUE(reply);
  validation.reset();
  EXPECT_FALSE(handOver->hasReturned(reply, 0ms));  // the destructor did not wait for it
  ASSERT_TRUE(handOver->runOne());                   // the reply's task finds its port closed
  EXPECT_TRUE(handOver->hasReturned(reply, 30s));
  EXPECT_TRUE(detections.empty());
}

TEST_F(SdkFaceValidationPipeline, TwoNamedWorkersLiveAsLongAsTheValidation) {
  const std::string& systemName = kWorkerSystemName;
  make({}, liveness({1, 0, 0, 0, 0}));
  handshake();
  EXPECT_EQ(threadsNamed(systemName), 2);
  validation.reset();
  EXPECT_TRUE(workersEnd());
}

// The liveness worker on its own: a request without faces is answered, not ignored.
TEST(SdkFaceLivenessWorker, ARequestWithoutFacesIsAnsweredWithKind2AndNoScores) {
  testing::TaskQueue screen;
  std::optional<IsolateReply> reply;
  ReceivePort<IsolateReply> replies(screen.executor(), [&](IsolateReply r) { reply = std::move(r); });
  const auto model = liveness({1, 0, 0, 0, 0});
  FaceLivenessIsolate worker(screen.executor());
  worker.start();
  ASSERT_TRUE(screen.runUntil([&] { return worker.sendPort.has_value(); }));
  const auto crop = std::make_shared<const RgbaImage>(4, 4, std::vector<std::uint32_t>(16, rgbaPixel(9, 9, 9)));
  worker.sendPort->send({crop, model->address(), replies.sendPort(), {}});
  ASSERT_TRUE(screen.runUntil([&] { return reply.has_value(); }));
  EXPECT_EQ(replyKind(*reply), 2);
  const auto& liveness = std::get<LivenessReply>(*reply);
  EXPECT_FALSE(liveness.scores);
  EXPECT_EQ(liveness.image, crop);
}

// Whatever a sender does, a worker holds one waiting request, the newest.
TEST(SdkWorkerInbox, ANewerRequestTakesThePlaceOfTheWaitingOne) {
  const auto inbox = std::make_shared<MessageQueue<int>>();
  const SendPort<int> port = inbox->sendPort();
  for (int i = 1; i <= 3; ++i) port.send(i);
  EXPECT_EQ(inbox->receive(), 3);
  port.send(4);
  EXPECT_EQ(inbox->receive(), 4);
  inbox->close();
  EXPECT_EQ(inbox->receive(), std::nullopt);
}

}  // namespace
}  // namespace ekyc_sdk
