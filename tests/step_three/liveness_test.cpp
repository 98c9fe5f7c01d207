#include "app/platform/camera/app_lifecycle.h"
#include "app/platform/camera/camera_scene.h"
#include "app/platform/camera/recording_folder.h"
#include "app/platform/mp4_probe.h"
#include "components/alert_dialog.h"
#include "flow_fixture.h"
#include "step_four/ekyc_step_four_point_one_screen.h"
#include "step_three/ekyc_step_three_liveness.h"
#include "step_three/ekyc_step_three_liveness_notifier.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFont>
#include <QQuickItem>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <functional>

#include <gtest/gtest.h>

namespace ekyc {
namespace {

using Notifier = EKycStepThreeLivenessNotifier;

// The throttles' clock: moves only when a test moves it.
std::chrono::steady_clock::time_point manualNow{std::chrono::hours(1)};
void advance(int milliseconds) { manualNow += std::chrono::milliseconds(milliseconds); }

QByteArray envelope(const char* status, const char* message = "") {
  return QStringLiteral(R"({"status":"%1","code":"LIV","message":"%2","path":"p","requestId":"r","data":{}})")
      .arg(QString::fromLatin1(status), QString::fromUtf8(message))
      .toUtf8();
}

class LivenessTest : public testing::FlowTest {
 protected:
  // Screen delays at zero, the countdown ticked by the test, the throttles on the manual
  // clock, and the callbacks driven by the test instead of the face validator.
  static LivenessTimings testTimings() {
    LivenessTimings timings;
    timings.openDelayMs = 0;
    timings.resetDelayMs = 0;
    timings.countdownTickMs = 60 * 60 * 1000;
    timings.clock = [] { return manualNow; };
    timings.runFaceValidation = false;
    return timings;
  }

  void SetUp() override {
    EKycStepThreeLiveness::setTimingsForTest(timings);
    driver.cameraFacility().setSensorSize(sensorSize);
    FlowTest::SetUp();
    driver.navigator().pushNamed(QStringLiteral("EKycStepThreeLiveness"));
    ASSERT_TRUE(driver.waitFor([&] { return screen() && screen()->isCameraReady(); }));
  }
  void TearDown() override {
    AppLifecycle::instance().simulate(Qt::ApplicationActive);
    EKycStepThreeLiveness::setTimingsForTest({});
  }

  // The app to the background and back, as the system would.
  void backgroundRoundTrip() {
    AppLifecycle::instance().simulate(Qt::ApplicationInactive);
    AppLifecycle::instance().simulate(Qt::ApplicationSuspended);
    driver.pump(50);
    AppLifecycle::instance().simulate(Qt::ApplicationActive);
    driver.pump(200);
  }
  std::vector<EKycStepThreeLiveness*> videoScreens() {
    std::vector<EKycStepThreeLiveness*> screens;
    for (int i = 0; i < driver.navigator().depth(); ++i) {
      if (auto* s = qobject_cast<EKycStepThreeLiveness*>(driver.navigator().screenStateAt(i))) screens.push_back(s);
    }
    return screens;
  }
  static QStringList videosLeft() {
    return QDir(RecordingFolder::path()).entryList({QStringLiteral("*.mp4")}, QDir::Files);
  }
  // A recording that ended early: no upload, the screen where a recording starts, and why.
  void expectInterrupted(size_t requestsBefore) {
    EXPECT_FALSE(screen()->isTimerActive());
    EXPECT_FALSE(screen()->isRecording());
    EXPECT_EQ(buttonState(), Notifier::kDisabled);
    EXPECT_EQ(countdownText(), QStringLiteral("00:07"));
    ASSERT_FALSE(toasts.empty());
    EXPECT_EQ(toasts.back().message, QString::fromUtf8(EKycStepThreeLiveness::kRecordingInterrupted));
    driver.pump(100);
    EXPECT_EQ(server.requests().size(), requestsBefore) << "nothing is uploaded";
    EXPECT_TRUE(videosLeft().isEmpty());
  }

  EKycStepThreeLiveness* screen() {
    for (int i = driver.navigator().depth() - 1; i >= 0; --i) {
      if (auto* s = qobject_cast<EKycStepThreeLiveness*>(driver.navigator().screenStateAt(i))) return s;
    }
    return nullptr;
  }
  Notifier& notifier() { return driver.module().notifiers().get<Notifier>(); }
  int buttonState() { return notifier().captureButtonState(); }
  QString message() { return notifier().livenessMessage(); }
  QString countdownText() { return driver.property(QStringLiteral("liveness.countdown"), "text").toString(); }

  void liveness(const char* name) {
    advance(1100);
    screen()->onFaceLivenessCallback(true, QString::fromLatin1(name), QString());
  }
  void detection(double percent, bool isValid = true) {
    advance(1100);
    screen()->onFaceDetectionCallback(isValid, QStringLiteral("VALID"), percent);
  }
  // VALID, then a tap on the record control; waits until recording runs.
  void startRecording() {
    ASSERT_TRUE(driver.waitFor([&] { return screen()->isCameraReady(); }));
    liveness("VALID");
    ASSERT_EQ(buttonState(), Notifier::kReady);
    ASSERT_TRUE(driver.tap(QStringLiteral("liveness.record")));
    ASSERT_TRUE(driver.waitFor([&] { return buttonState() == Notifier::kRecording; }));
  }
  // Lets a few frames into the recording, then runs the countdown out; the upload follows.
  void finishRecording() {
    QElapsedTimer recording;
    recording.start();
    driver.pump(400);
    for (int i = 0; i <= EKycStepThreeLiveness::kCountdownStart; ++i) screen()->tick();
    recordedAtLeast = recording.elapsed() / 1000.0;
  }
  // Records and has the backend answer with this reply; waits for the dialog or step 4.1.
  void recordAndAnswer(const QByteArray& reply) {
    startRecording();
    server.enqueueJson(200, reply);
    const size_t before = server.requests().size();
    finishRecording();
    ASSERT_TRUE(waitForRequests(before + 1));
    ASSERT_TRUE(driver.waitFor([&] { return buttonState() != Notifier::kProcessing || isTop("alert_dialog_video_error"); }));
    driver.pump(20);
  }
  bool isTop(const char* name) { return driver.navigator().topName() == QLatin1String(name); }
  bool onStack(const char* name) { return driver.navigator().routeNames().contains(QLatin1String(name)); }
  void press(const QString& button) { ASSERT_TRUE(driver.tap(QStringLiteral("alertDialog.button:") + button)); }

  LivenessTimings timings = testTimings();
  double recordedAtLeast = 0;  // seconds the last recording surely ran
  QSize sensorSize{320, 240};
};

TEST_F(LivenessTest, TheRecordControlStartsRecordingOnlyWhenReady) {
  for (const int state : {Notifier::kDisabled, Notifier::kRecording, Notifier::kProcessing}) {
    notifier().setSaptureButtonState(state);
    ASSERT_TRUE(driver.tap(QStringLiteral("liveness.record")));
    driver.pump(50);
    EXPECT_EQ(buttonState(), state) << state;
    EXPECT_FALSE(screen()->cameraController()->isRecordingVideo()) << state;
    EXPECT_TRUE(eventNames().isEmpty()) << state;
  }
  notifier().setSaptureButtonState(Notifier::kDisabled);
  startRecording();
  EXPECT_TRUE(screen()->cameraController()->isRecordingVideo());
  EXPECT_EQ(eventNames(), (QStringList{"REGISTER_eKYC_VIDEO_START", "reg_ekyc_liveness_start"}));
}

TEST_F(LivenessTest, LivenessVerdictsSetTheMessageAndTheButton) {
  struct Case {
    const char* name;
    const char* message;
    int state;
  };
  const Case cases[] = {{"MASK", "Vui lòng bỏ khẩu trang", 0},
                        {"VALID", "Vui lòng ấn nút quay", 1},
                        {"HAND", "Khuôn mặt đang bị che", 0},
                        {"COVER", "Khuôn mặt đang bị che", 0},
                        {"SUNGLASSES", "Vui lòng bỏ kính", 0},
                        {"TWO_FACE", "Xuất hiện nhiều khuôn mặt trong hình", 0},
                        {"SMALL_FACE", "Vui lòng tiến sát mặt vào khung hình", 0},
                        {"NO_FACE", "Vui lòng đưa khuôn mặt vào khung hình", 0},
                        {"SOMETHING_ELSE", "", 0}};
  for (const auto& c : cases) {
    liveness("VALID");
    liveness(c.name);
    EXPECT_EQ(message(), QString::fromUtf8(c.message)) << c.name;
    EXPECT_EQ(buttonState(), c.state) << c.name;
  }
  // Within the throttles' periods a verdict is lost: 300 ms for the button, 1 s for the message.
  liveness("VALID");
  advance(100);
  screen()->onFaceLivenessCallback(false, QStringLiteral("NO_FACE"), QString());
  EXPECT_EQ(buttonState(), Notifier::kReady);
  advance(300);
  screen()->onFaceLivenessCallback(false, QStringLiteral("NO_FACE"), QString());
  EXPECT_EQ(buttonState(), Notifier::kDisabled);
  EXPECT_EQ(message(), QStringLiteral("Vui lòng ấn nút quay"));
}

TEST_F(LivenessTest, RecordingGuidesTheHeadTurnAndCountsDown) {
  startRecording();
  EXPECT_EQ(countdownText(), QStringLiteral("00:07"));
  EXPECT_EQ(screen()->step(), -1);

  // Liveness verdicts no longer touch the button or the message.
  liveness("NO_FACE");
  EXPECT_EQ(buttonState(), Notifier::kRecording);
  EXPECT_EQ(message(), QStringLiteral("Vui lòng ấn nút quay"));

  // Each message is the one of the step before the frame.
  struct Turn {
    double percent;
    int step;
    const char* message;
  };
  const Turn turns[] = {{-60, 2, "Vui lòng để chính giữa khuôn mặt"},
                        {10, 1, "Vui lòng quay mặt sang phải"},
                        {70, 3, "Vui lòng quay mặt sang trái"},
                        {-60, 3, "Vui lòng giữ nguyên khuôn mặt"},
                        {10, 3, "Vui lòng giữ nguyên khuôn mặt"}};
  for (const auto& turn : turns) {
    detection(turn.percent);
    EXPECT_EQ(screen()->step(), turn.step) << turn.percent;
    EXPECT_EQ(message(), QString::fromUtf8(turn.message)) << turn.percent;
  }
  // A frame that is not judged valid moves no step.
  screen()->onFaceDetectionCallback(false, QStringLiteral("NO_FACE"), -90);
  EXPECT_EQ(screen()->step(), 3);

  for (int i = 0; i < EKycStepThreeLiveness::kCountdownStart; ++i) screen()->tick();
  driver.pump(20);
  EXPECT_EQ(countdownText(), QStringLiteral("00:00"));
  EXPECT_EQ(buttonState(), Notifier::kRecording) << "the last second is still recorded";
}

TEST_F(LivenessTest, AnAcceptedVideoIsAPlayableMp4AndLeadsToStepFourPointOne) {
  recordAndAnswer(envelope("SUCCESS"));
  // Step 4.1 loads its own data once it opens: the upload is the request to the liveness path.
  const auto requests = server.requests();
  const auto upload = std::find_if(requests.begin(), requests.end(),
                                   [](const auto& request) { return request.target.endsWith("pid/liveness"); });
  ASSERT_NE(upload, requests.end());
  const auto parts = upload->multipartParts();
  ASSERT_EQ(parts.size(), 1u);
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("uploaded.mp4"));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(parts[0].content);
  file.close();
  const auto video = testing::probeVideoFile(path);
  EXPECT_TRUE(video.readable);
  EXPECT_EQ(video.videoStreams, 1);
  EXPECT_EQ(video.audioStreams, 0);
  EXPECT_GT(video.frames, 3);
  EXPECT_GE(video.seconds, recordedAtLeast - 0.01) << "the file lasts as long as the recording ran";

  EXPECT_EQ(eventNames().back(), QStringLiteral("REGISTER_eKYC_VIDEO"));
  EXPECT_TRUE(isTop("EKycStepFourPointOne"));
  EXPECT_EQ(buttonState(), Notifier::kReady);
  EXPECT_EQ(message(), QStringLiteral("Thành công"));
  EXPECT_EQ(screen()->cameraController(), nullptr) << "step 4.1 gets no camera held behind it";
  EXPECT_TRUE(videosLeft().isEmpty()) << "the uploaded video is deleted";

  // Step 4.1 on top through a trip to the background: the covered screen stays without camera.
  backgroundRoundTrip();
  EXPECT_TRUE(isTop("EKycStepFourPointOne"));
  EXPECT_EQ(screen()->cameraController(), nullptr);

  // The system back gesture on step 4.1: the camera comes back on this screen, and no back
  // icon's event is sent.
  EKycStepThreeLiveness* first = screen();
  const qsizetype eventsBefore = eventNames().size();
  driver.navigator().handleBack();
  ASSERT_TRUE(driver.waitFor([&] { return screen()->isCameraReady(); }));
  EXPECT_TRUE(isTop("EKycStepThreeLiveness"));
  EXPECT_EQ(screen(), first);
  EXPECT_EQ(videoScreens().size(), 1);
  EXPECT_EQ(eventNames().size(), eventsBefore);
}

TEST_F(LivenessTest, ThirdRejectionAlsoShowsTooManyAttemptsAndSkipLeavesTheScreenWithoutCamera) {
  recordAndAnswer(envelope("FAIL", "Video quá ngắn"));
  EXPECT_TRUE(isTop("alert_dialog_video_error"));
  EXPECT_EQ(driver.property(QStringLiteral("alertDialog.line0"), "text").toString(), QStringLiteral("Video quá ngắn"));
  EXPECT_FALSE(onStack("alert_dialog_liveness"));
  EXPECT_EQ(screen()->cameraController(), nullptr);
  EXPECT_EQ(buttonState(), Notifier::kProcessing) << "the dialog stands over the processing state";
  EXPECT_TRUE(videosLeft().isEmpty()) << "a rejected video is deleted too";
  // Under its dialog through a trip to the background, the screen stays without camera.
  backgroundRoundTrip();
  EXPECT_TRUE(isTop("alert_dialog_video_error"));
  EXPECT_EQ(screen()->cameraController(), nullptr);
  // Only its buttons lead on: a tap outside or the back gesture would leave the screen
  // processing without a camera.
  driver.tapAt(QPointF(195, 60));
  driver.navigator().handleBack();
  driver.pump(50);
  EXPECT_TRUE(isTop("alert_dialog_video_error"));
  press(QStringLiteral("Thử lại"));

  // A retry resets the screen and sends the retry event instead of the two start events.
  ASSERT_TRUE(driver.waitFor([&] { return screen()->isCameraReady(); }));
  EXPECT_EQ(buttonState(), Notifier::kDisabled);
  EXPECT_EQ(countdownText(), QStringLiteral("00:07"));
  const qsizetype eventsBefore = eventNames().size();
  recordAndAnswer(envelope("FAIL"));
  EXPECT_EQ(eventNames().mid(eventsBefore).first(), QStringLiteral("REGISTER_eKYC_VIDEO_RETRY"));
  EXPECT_EQ(eventNames().count(QStringLiteral("REGISTER_eKYC_VIDEO_START")), 1);
  EXPECT_EQ(driver.property(QStringLiteral("alertDialog.line0"), "text").toString(),
            QStringLiteral("Không nhận diện được khuôn mặt, vui lòng thử lại"));
  EXPECT_FALSE(onStack("alert_dialog_liveness"));
  press(QStringLiteral("Thử lại"));

  recordAndAnswer(envelope("FAIL"));
  const QStringList names = driver.navigator().routeNames();
  ASSERT_GE(names.size(), 2);
  EXPECT_EQ(names.mid(names.size() - 2), (QStringList{"alert_dialog_liveness", "alert_dialog_video_error"}));
  EXPECT_EQ(screen()->failureCount(), 3);

  press(QStringLiteral("Bỏ qua"));
  driver.pump(50);
  EXPECT_TRUE(isTop("EKycStepThreeLiveness"));
  EXPECT_EQ(screen()->cameraController(), nullptr);
  EXPECT_FALSE(screen()->isCameraReady());

  ASSERT_TRUE(driver.tap(QStringLiteral("liveness.close")));
  ASSERT_TRUE(driver.waitForItem(QStringLiteral("livenessInstruction.start")));
  EXPECT_TRUE(isTop("EKycStepThreeLivenessInstruction"));
  EXPECT_FALSE(onStack("EKycStepThreeLiveness"));
}

// Over step 1 (after a resumed step 4.1) the close puts the instruction screen in the video
// screen's place; opened from the instruction screen, it goes back to that one, so one back
// press then leaves the instruction screen.
TEST_F(LivenessTest, TheCloseLeadsToOneInstructionScreen) {
  ASSERT_TRUE(driver.tap(QStringLiteral("liveness.close")));
  ASSERT_TRUE(driver.waitForItem(QStringLiteral("livenessInstruction.start")));
  EXPECT_EQ(driver.navigator().routeNames(), (QStringList{"EKycStepOne", "EKycStepThreeLivenessInstruction"}));

  ASSERT_TRUE(driver.tap(QStringLiteral("livenessInstruction.start")));
  ASSERT_TRUE(driver.waitFor([&] { return screen() && screen()->isCameraReady(); }));
  ASSERT_TRUE(driver.tap(QStringLiteral("liveness.close")));
  ASSERT_TRUE(driver.waitFor([&] { return isTop("EKycStepThreeLivenessInstruction"); }));
  EXPECT_EQ(driver.navigator().routeNames(), (QStringList{"EKycStepOne", "EKycStepThreeLivenessInstruction"}));
}

TEST_F(LivenessTest, SkipAfterAFirstAndASecondRejectionClosesTheVideoScreen) {
  for (const int rejections : {1, 2}) {
    if (rejections == 2) {
      driver.navigator().pushNamed(QStringLiteral("EKycStepThreeLiveness"));
      ASSERT_TRUE(driver.waitFor([&] { return screen() && screen()->isCameraReady(); }));
    }
    for (int i = 1; i <= rejections; ++i) {
      recordAndAnswer(envelope("FAIL"));
      ASSERT_TRUE(isTop("alert_dialog_video_error"));
      if (i < rejections) {
        press(QStringLiteral("Thử lại"));
        ASSERT_TRUE(driver.waitFor([&] { return screen()->isCameraReady(); }));
      }
    }
    EXPECT_FALSE(onStack("alert_dialog_liveness")) << rejections;
    press(QStringLiteral("Bỏ qua"));
    driver.pump(50);
    EXPECT_FALSE(onStack("EKycStepThreeLiveness")) << rejections;
    EXPECT_FALSE(onStack("alert_dialog_video_error")) << rejections;
    EXPECT_TRUE(isTop("EKycStepOne")) << rejections;
  }
  // A new video screen does not show what the closed one left (the processing state).
  ASSERT_EQ(buttonState(), Notifier::kProcessing);
  driver.navigator().pushNamed(QStringLiteral("EKycStepThreeLiveness"));
  EXPECT_EQ(buttonState(), Notifier::kDisabled);
  EXPECT_EQ(message(), QStringLiteral("Vui lòng đưa mặt vào khung hình"));
}

TEST_F(LivenessTest, TheBackgroundDuringARecordingEndsItAtOnce) {
  startRecording();
  screen()->tick();
  const size_t before = server.requests().size();
  AppLifecycle::instance().simulate(Qt::ApplicationInactive);
  EXPECT_EQ(screen()->cameraController(), nullptr) << "the camera goes at once";
  expectInterrupted(before);
  // Back in the foreground the camera opens again and a new recording can start.
  AppLifecycle::instance().simulate(Qt::ApplicationActive);
  ASSERT_TRUE(driver.waitFor([&] { return screen()->isCameraReady(); }));
  dismissToasts();
  startRecording();
  EXPECT_TRUE(screen()->cameraController()->isRecordingVideo());
}

TEST_F(LivenessTest, ACameraSwitchOrABrokenCameraDuringARecordingEndsIt) {
  startRecording();
  const size_t before = server.requests().size();
  screen()->switchCamera();
  expectInterrupted(before);
  ASSERT_TRUE(driver.waitFor([&] { return screen()->isCameraReady(); }));
  EXPECT_EQ(screen()->cameraIndex(), 0);
  dismissToasts();

  startRecording();
  toasts.clear();
  driver.cameraFacility().breakRunningStream(CameraException("CameraDisconnected", "unplugged"));
  ASSERT_TRUE(driver.waitFor([&] { return !screen()->isRecording(); }));
  expectInterrupted(before);
  ASSERT_TRUE(driver.waitFor([&] { return screen()->isCameraReady(); })) << "the camera is opened again";
}

TEST_F(LivenessTest, StepFourPointOnesBackGivesTheCameraToTheNewVideoScreenOnly) {
  recordAndAnswer(envelope("SUCCESS"));
  ASSERT_TRUE(isTop("EKycStepFourPointOne"));
  EKycStepThreeLiveness* old = screen();
  auto* stepFourOne = qobject_cast<EKycStepFourPointOneState*>(driver.navigator().topScreenState());
  ASSERT_TRUE(stepFourOne);
  stepFourOne->back();
  ASSERT_TRUE(driver.waitFor([&] { return videoScreens().size() == 2 && videoScreens().back()->isCameraReady(); }));
  EXPECT_TRUE(isTop("EKycStepThreeLiveness"));
  EXPECT_EQ(videoScreens().front(), old);
  driver.pump(200);
  EXPECT_EQ(old->cameraController(), nullptr) << "the covered screen holds no camera";
  // Nor after a trip to the background.
  backgroundRoundTrip();
  ASSERT_TRUE(driver.waitFor([&] { return videoScreens().back()->isCameraReady(); }));
  EXPECT_EQ(old->cameraController(), nullptr);

  // The new screen closed: the old one is on top again and takes the camera back.
  videoScreens().back()->close();
  ASSERT_TRUE(isTop("EKycStepThreeLivenessInstruction"));
  driver.navigator().handleBack();
  ASSERT_TRUE(driver.waitFor([&] { return old->isCameraReady(); }));
}

// Every text on the instruction screen is set in one of the module's own font families.
TEST_F(LivenessTest, TheInstructionScreenWritesInTheModulesFonts) {
  screen()->close();
  ASSERT_TRUE(driver.waitForItem(QStringLiteral("livenessInstruction.start")));
  const QStringList families{QStringLiteral("svn_gilroy_medium"), QStringLiteral("svn_gilroy_semibold"),
                             QStringLiteral("svn_gilroy_bold")};
  int texts = 0;
  std::function<void(QQuickItem*)> visit = [&](QQuickItem* item) {
    if (!item->isVisible()) return;
    if (qstrcmp(item->metaObject()->className(), "QQuickText") == 0) {
      ++texts;
      const QString family = item->property("font").value<QFont>().family();
      EXPECT_TRUE(families.contains(family)) << item->property("text").toString().toStdString() << ": " << family.toStdString();
    }
    for (QQuickItem* child : item->childItems()) visit(child);
  };
  visit(driver.find(QStringLiteral("EKycStepThreeLivenessInstruction")));
  EXPECT_GE(texts, 5);
}

TEST_F(LivenessTest, TooManyAttemptsCloseReturnsToTheFirstScreen) {
  for (int i = 0; i < 3; ++i) {
    recordAndAnswer(envelope("FAIL"));
    press(QStringLiteral("Thử lại"));
    if (i < 2) {
      ASSERT_TRUE(driver.waitFor([&] { return screen()->isCameraReady(); }));
    }
  }
  ASSERT_TRUE(driver.waitFor([&] { return isTop("alert_dialog_liveness"); }));
  press(QStringLiteral("Đóng"));
  driver.pump(50);
  EXPECT_EQ(driver.navigator().depth(), 1);
}

// A reply without its "status" says nothing about the video: its message (here the backend's
// success text) does not stand above "Thử lại"; it counts as a rejection.
TEST_F(LivenessTest, AReplyWithoutItsStatusShowsTheDefaultMessage) {
  recordAndAnswer(R"({"code":"LIV-00","message":"Xác thực khuôn mặt thành công","path":"p","requestId":"r","data":{}})");
  ASSERT_TRUE(isTop("alert_dialog_video_error"));
  EXPECT_EQ(driver.property(QStringLiteral("alertDialog.line0"), "text").toString(),
            QStringLiteral("Không nhận diện được khuôn mặt, vui lòng thử lại"));
  EXPECT_EQ(screen()->failureCount(), 1);
}

TEST_F(LivenessTest, AnUploadWithoutAReplyLeavesProcessingThroughTheErrorDialog) {
  startRecording();
  server.enqueue({.dropConnection = true});
  finishRecording();
  ASSERT_TRUE(driver.waitFor([&] { return isTop("alert_dialog_video_error"); }, 15000));
  EXPECT_EQ(driver.property(QStringLiteral("alertDialog.line0"), "text").toString(),
            QStringLiteral("Không nhận diện được khuôn mặt, vui lòng thử lại"));
  EXPECT_EQ(screen()->failureCount(), 0) << "no reply is no rejection";
  press(QStringLiteral("Thử lại"));
  ASSERT_TRUE(driver.waitFor([&] { return screen()->isCameraReady(); }));
  EXPECT_EQ(buttonState(), Notifier::kDisabled);
}

TEST_F(LivenessTest, CameraFailuresShowTheirToasts) {
  // No camera to record with.
  driver.tap(QStringLiteral("liveness.close"));
  ASSERT_TRUE(driver.waitForItem(QStringLiteral("livenessInstruction.start")));
  driver.cameraFacility().setFailures({.initialize = CameraException("CameraNotFound", "gone")});
  ASSERT_TRUE(driver.tap(QStringLiteral("livenessInstruction.start")));
  ASSERT_TRUE(driver.waitFor([&] { return screen() && !screen()->isChangingCamera() && screen()->cameraController(); }));
  driver.pump(50);
  liveness("VALID");
  ASSERT_TRUE(driver.tap(QStringLiteral("liveness.record")));
  ASSERT_TRUE(driver.waitFor([&] { return !toasts.empty(); }));
  EXPECT_EQ(toasts.back().message, QStringLiteral("Lỗi, không tìm thấy camera"));

  // A camera that cannot record.
  dismissToasts();
  driver.cameraFacility().setFailures({.recording = CameraException("RecordingFailed", "no encoder")});
  screen()->switchCamera();
  ASSERT_TRUE(driver.waitFor([&] { return screen()->isCameraReady(); }));
  EXPECT_EQ(screen()->cameraIndex(), 0);
  liveness("VALID");
  ASSERT_TRUE(driver.tap(QStringLiteral("liveness.record")));
  ASSERT_TRUE(driver.waitFor([&] { return toasts.size() >= 2; }));
  EXPECT_EQ(toasts.back().message, QStringLiteral("Lỗi, không quay được video"));
  EXPECT_EQ(buttonState(), Notifier::kReady) << "nothing else changes";
  EXPECT_TRUE(eventNames().isEmpty());
}

// A desktop with one webcam: the screen films with it, and the switch has nothing to do.
class LivenessOneCameraTest : public LivenessTest {
 protected:
  void SetUp() override {
    driver.cameraFacility().setCameras({{QStringLiteral("webcam"), CameraLensDirection::External, 0}});
    LivenessTest::SetUp();
  }
};

TEST_F(LivenessOneCameraTest, TheOnlyCameraFilmsTheApplicant) {
  EXPECT_EQ(screen()->cameraIndex(), 0);
  ASSERT_TRUE(screen()->cameraController());
  EXPECT_EQ(screen()->cameraController()->description().name, QStringLiteral("webcam"));
  screen()->switchCamera();
  EXPECT_EQ(screen()->cameraIndex(), 0);
  EXPECT_TRUE(screen()->isCameraReady());
}

// The face validator behind a real camera picture.
class LivenessFaceTest : public LivenessTest {
 protected:
  void SetUp() override {
    timings.runFaceValidation = true;
    timings.clock = std::chrono::steady_clock::now;
    // A phone's 16:9 video sensor: a tall screen shows most of the picture's width.
    sensorSize = QSize(640, 360);
    LivenessTest::SetUp();
  }
  void film(const QImage& picture) {
    driver.cameraFacility().setScene(std::make_shared<ImageFileScene>(std::vector<QImage>{picture}));
  }
  static QImage sample(const char* name) {
    QImage image(QStringLiteral(EKYC_MODEL_SAMPLES "/") + QString::fromLatin1(name));
    EXPECT_FALSE(image.isNull()) << name;
    return image;
  }
};

TEST_F(LivenessFaceTest, ARealFaceEnablesTheButtonAndTwoFacesDisableIt) {
  // Whole front-camera pictures of people no model was trained on (their notice lies beside
  // them): one face where the oval is, then two faces side by side.
  // The button and the message pass throttles of their own (300 ms and 1 s): each
  // verdict is waited for until both show it.
  film(sample("face_picture.ppm"));
  ASSERT_TRUE(driver.waitFor(
      [&] { return buttonState() == Notifier::kReady && message() == QStringLiteral("Vui lòng ấn nút quay"); }, 20000))
      << qPrintable(message());

  film(sample("two_faces_picture.ppm"));
  ASSERT_TRUE(driver.waitFor(
      [&] {
        return buttonState() == Notifier::kDisabled &&
               message() == QStringLiteral("Xuất hiện nhiều khuôn mặt trong hình");
      },
      20000))
      << message().toStdString();
}

// The validator's two workers, by their thread name (the system keeps its first 15 bytes).
int inferenceThreads() {
  int count = 0;
  for (const QString& task : QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    QFile comm(QStringLiteral("/proc/self/task/%1/comm").arg(task));
    if (comm.open(QIODevice::ReadOnly) && comm.readAll().startsWith("InferenceIsolat")) ++count;
  }
  return count;
}

TEST_F(LivenessFaceTest, AClosedVideoScreenEndsItsWorkers) {
  ASSERT_TRUE(driver.waitFor([&] { return screen()->faceValidation()->workersReady(); }, 20000));
  const int running = inferenceThreads();
  ASSERT_GE(running, 2);
  screen()->close();
  ASSERT_TRUE(driver.waitForItem(QStringLiteral("livenessInstruction.start")));
  EXPECT_TRUE(driver.waitFor([&] { return inferenceThreads() <= running - 2; }, 10000)) << inferenceThreads();
}

TEST_F(LivenessFaceTest, AFacelessPictureKeepsTheButtonDisabled) {
  film(sample("coffee.ppm"));
  ASSERT_TRUE(driver.waitFor([&] { return message() == QStringLiteral("Vui lòng đưa khuôn mặt vào khung hình"); },
                             20000));
  driver.pump(1500);
  EXPECT_EQ(buttonState(), Notifier::kDisabled);
}

}  // namespace
}  // namespace ekyc
