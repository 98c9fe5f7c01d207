/*
 * Drives the card camera screens through a simulated camera and a scripted server, and checks what
 * is uploaded, shown, logged and navigated to. A test usually picks a scene, opens a camera route,
 * queues the server's reply and then calls capture(), which taps and waits until the upload has
 * ended. The reply has to be queued before the tap, because the upload that follows consumes it.
 * The checks then read the route names, the notifier's flags, item properties and the recorded
 * events. Tests that loop over cases leave the camera screen or come back to a live one before the
 * next pass.
 */
#include "app/platform/camera/simulated_camera_session.h"
#include "card_scene.h"
#include "components/toast_helper.h"
#include "ekyc_sdk/ai_service/model_assets.h"
#include "flow_fixture.h"
#include "step_three/ekyc_step_three_camera_screen.h"
#include "app/build_config.h"
#include "app/platform/camera/app_lifecycle.h"
#include "app/navigation/navigator.h"
#include "step_three/ekyc_step_three_notifier.h"
#include "step_three/ekyc_step_three_screen.h"
#include "step_three/step_three_routes.h"

#include <QFile>
#include <QImage>
#include <QQuickItem>
#include <QQuickWindow>

#include <functional>

#include <gtest/gtest.h>

namespace ekyc {
namespace {

using testing::ScriptedReply;

// The data argument goes into the body unquoted, so it has to be valid JSON itself. The message is
// read as UTF-8 because the tests pass Vietnamese text, while the status is plain Latin-1.
QByteArray envelope(const char* status, const QString& data, const char* message = "") {
  return QStringLiteral(R"({"status":"%1","code":"OCR","message":"%2","path":"p","requestId":"r","data":%3})")
      .arg(QString::fromLatin1(status), QString::fromUtf8(message), data)
      .toUtf8();
}
// The expiry is a parameter so that a test can send a date other than the default and recognise it
// later on the back review.
QByteArray frontAnswer(const char* status = "SUCCESS", const char* doe = "15/08/2030", const char* message = "") {
  return envelope(status,
                  QStringLiteral(R"({"pid":"079203001234","name":"NGUYỄN VĂN AN","dob":"15/08/1990","doe":"%1"})")
                      .arg(QString::fromLatin1(doe)),
                  message);
}
// Carries no expiry date: the back review has to get that from the front answer. The type decides
// whether the review shows it.
QByteArray backAnswer(const char* status = "SUCCESS", const char* type = "CCCD_CHIP", const char* message = "") {
  return envelope(status,
                  QStringLiteral(R"({"issueDate":"20/04/2021","issueLoc":"Cục Cảnh sát","type":"%1"})")
                      .arg(QString::fromLatin1(type)),
                  message);
}

// Mean absolute channel difference between two pictures of the same size.
double meanDifference(const QImage& a, const QImage& b) {
  // Both pictures are brought to three bytes a pixel, so the loop can compare raw bytes whatever
  // format the decoder or the scene delivered.
  const QImage x = a.convertToFormat(QImage::Format_RGB888);
  const QImage y = b.convertToFormat(QImage::Format_RGB888);
  // 255 is the largest difference a channel can have, so a wrong size or an unreadable picture
  // fails any "less than" check. The null test also keeps two null pictures, whose sizes match,
  // from dividing by zero.
  if (x.size() != y.size() || x.isNull()) return 255;
  double sum = 0;
  for (int row = 0; row < x.height(); ++row) {
    // Rows are fetched one by one because QImage pads each to a multiple of four bytes: a row 3
    // pixels wide holds 9 bytes of colour in 12 bytes of memory.
    const uchar* p = x.constScanLine(row);
    const uchar* q = y.constScanLine(row);
    for (int i = 0; i < x.width() * 3; ++i) sum += std::abs(p[i] - q[i]);
  }
  // The mean is taken over channels, not pixels. In a 2 x 1 picture where one channel differs by
  // 12, the result is 12 / 6 = 2.
  return sum / (x.width() * x.height() * 3.0);
}

// The driver, the server and the toast list come from FlowTest. The helpers here add the card
// scene and the waits that keep a tap from coming before the screen can judge it.
class CardCaptureTest : public testing::FlowTest {
 protected:
  void SetUp() override {
    FlowTest::SetUp();
    driver.cameraFacility().setFramesPerSecond(15);
    // A valid front is the default scene; tests for the other side or another document call show()
    // again before they capture.
    show("01_valid_front_CCCD");
  }

  void show(const char* sample) { driver.cameraFacility().setScene(testing::cardScene(QString::fromLatin1(sample))); }
  EKycStepThreeNotifier& notifier() { return driver.module().notifiers().get<EKycStepThreeNotifier>(); }
  // Searches from the top of the stack down, so it still finds the camera screen when a review
  // covers it, and finds the newest one when several are stacked. The null result is used by tests
  // as the sign that the screen has gone.
  EKycStepThreeCameraState* camera() {
    for (int position = driver.navigator().depth() - 1; position >= 0; --position) {
      if (auto* state = qobject_cast<EKycStepThreeCameraState*>(driver.navigator().screenStateAt(position))) return state;
    }
    return nullptr;
  }
  // The camera open, a frame in hand and the card model loaded: a tap is judged.
  bool cameraReady() {
    // Evaluated again until it holds, starting from camera() each time because the screen may not
    // exist yet. The order matters: the pointers are tested before they are followed. The
    // interpreter comes last, being null until the model has loaded.
    return driver.waitFor([&] {
      auto* state = camera();
      return state && state->isCameraInitialized() && state->hasFrame() && state->cardValidation() &&
             state->cardValidation()->cardLiveness().interpreter();
    }, 15000);
  }
  // A failed assertion in this helper ends the helper, not the test that called it, so later
  // checks in the test still run.
  void open(const char* route) {
    driver.navigator().pushNamed(QString::fromLatin1(route));
    ASSERT_TRUE(cameraReady());
  }
  // Taps the capture button and waits until the answer (if any request went out) is handled.
  void capture() {
    // The count is taken before the tap, so the wait below sees a new request even when earlier
    // captures have already left some.
    const size_t before = server.requests().size();
    dismissToasts();
    ASSERT_TRUE(driver.tap(QStringLiteral("camera.captureArea")));
    // The result is ignored on purpose: a card that is turned down sends no request, and this wait
    // then runs its full 1.5 seconds. Without it, the loading check below could pass before the
    // upload had begun.
    driver.waitFor([&] { return server.requests().size() > before; }, 1500);
    ASSERT_TRUE(driver.waitFor([&] { return !notifier().isLoading(); }));
    driver.pump(30);
  }
  QString text(const char* objectName) { return driver.property(QString::fromLatin1(objectName), "text").toString(); }
  bool visible(const char* objectName) { return driver.property(QString::fromLatin1(objectName), "visible").toBool(); }
  // Asks the simulated device rather than the screen. The screen drops its controller first and
  // the session may close a little later, so tests wait for this to turn false after checking that
  // controller() is null.
  bool cameraOpen() {
    auto session = driver.cameraFacility().lastSession();
    return session && session->isOpen();
  }
};

TEST_F(CardCaptureTest, AcceptedFrontUploadsTheCropOfTheWindowAndRetakeReopensALivePreview) {
  open(route_name::kStepThreeFrontCamera);
  server.enqueueJson(200, frontAnswer());
  capture();
  ASSERT_EQ(server.requests().size(), 1u);
  const auto& request = server.last();
  EXPECT_EQ(request.target, "/user-api/lead-auth/private/api/pid/front");
  const auto parts = request.multipartParts();
  ASSERT_EQ(parts.size(), 1u);
  EXPECT_TRUE(testing::headerValue(parts[0].headers, "Content-Disposition").contains("filename=\"front.jpeg\""));

  // The uploaded picture is the window's part of the frame, as the applicant saw it.
  const QImage uploaded = QImage::fromData(parts[0].content, "JPEG");
  // The expected crop is worked out from the scene itself, independently of the engine: the card's
  // rectangle in the upright frame gives both the size and the pixels to compare.
  const auto scene = testing::cardScene(QStringLiteral("01_valid_front_CCCD"));
  const QSize upright(720, 1280);  // the back camera's 1280 x 720 sensor, turned upright
  const QRect window = scene->cardRect(upright);
  ASSERT_EQ(uploaded.size(), window.size());
  // The upload is a JPEG, so its pixels are not exactly the scene's. A mean of up to 4 levels out
  // of 255 is allowed for, while a shifted or unturned crop of the patterned card would differ by
  // far more.
  EXPECT_LT(meanDifference(uploaded, scene->frameAt(0, upright).copy(window)), 4.0);

  // The temporary file is that JPEG, in the private folder.
  QFile file(notifier().pictureFolder().path() + QStringLiteral("/front.jpg"));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  // Comparing bytes, not pixels, proves that the picture was encoded once and that the same data
  // went to the disk and to the server.
  EXPECT_EQ(file.readAll(), parts[0].content);

  ASSERT_TRUE(driver.waitFor([&] { return driver.navigator().topName() == QLatin1String("EKycStepThreeFrontCameraReview"); }));
  EXPECT_EQ(text("review.name.value"), QStringLiteral("NGUYỄN VĂN AN"));
  EXPECT_EQ(text("review.pid.value"), QStringLiteral("079203001234"));
  EXPECT_EQ(text("review.dob.value"), QStringLiteral("15/08/1990"));
  EXPECT_TRUE(eventNames().contains(QStringLiteral("reg_ekyc_gttt_start")));
  EXPECT_EQ(camera()->controller(), nullptr) << "the camera is released before the review";
  EXPECT_TRUE(driver.waitFor([&] { return !cameraOpen(); }));
  // The captured mark is already cleared while the review is open, so closing the review shows the
  // live preview and not the old picture.
  EXPECT_FALSE(notifier().isCapturedFrontImage());

  // "Chụp lại" and the system back both close the review onto a live camera; only the
  // button sends the retry event.
  for (const bool gesture : {false, true}) {
    const char* way = gesture ? "the back gesture" : "Chụp lại";
    if (gesture) {
      // The first pass ended on a live camera, so the gesture pass needs a capture of its own to
      // get a review it can close.
      server.enqueueJson(200, frontAnswer());
      capture();
      ASSERT_TRUE(driver.waitFor([&] { return driver.navigator().topName() == QLatin1String("EKycStepThreeFrontCameraReview"); }));
    }
    // Taken after the capture, so mid(eventsBefore) holds just what closing the review sent. On
    // the gesture pass the full list already contains the retry event from the button pass and
    // would give a false match.
    const qsizetype eventsBefore = eventNames().size();
    if (gesture) {
      driver.navigator().handleBack();
    } else {
      ASSERT_TRUE(driver.tap(QStringLiteral("review.retake")));
    }
    ASSERT_TRUE(cameraReady()) << way << ": closing the review opens the camera again";
    EXPECT_EQ(eventNames().mid(eventsBefore).contains(QStringLiteral("REGISTER_eKYC_OCR_CMND_F_RETRY")), !gesture) << way;
    EXPECT_EQ(driver.navigator().topName(), QStringLiteral("EKycStepThreeFrontCamera")) << way;
    EXPECT_TRUE(cameraOpen()) << way;
    EXPECT_TRUE(visible("camera.preview")) << way;
    EXPECT_TRUE(visible("camera.overlay")) << way;
    EXPECT_FALSE(visible("camera.captured")) << way;
    EXPECT_FALSE(visible("camera.message")) << way;
  }
}

TEST_F(CardCaptureTest, WrongSideShowsItsMessageAndUploadsNothing) {
  struct Case {
    const char* route;
    const char* sample;
    const char* message;
  };
  // The first two cases show a real card from its other side; the third shows no card and expects
  // a different message, so a single catch-all text would fail.
  for (const auto& c : {Case{route_name::kStepThreeFrontCamera, "02_valid_back_CCCD", "Hãy sử dụng đúng mặt giấy tờ tùy thân"},
                        Case{route_name::kStepThreeBackCamera, "17_valid_front_chip", "Hãy sử dụng đúng mặt giấy tờ tùy thân"},
                        Case{route_name::kStepThreeBackCamera, "00_invalid_background", "Vui lòng đưa giấy tờ tùy thân vào khung"}}) {
    // The scene is set before the screen opens, so no frame of the previous case's card can be the
    // one that is judged.
    show(c.sample);
    open(c.route);
    capture();
    // The request list is not reset between cases, so an upload from any earlier case would also
    // show up here.
    EXPECT_TRUE(server.requests().empty()) << c.sample;
    EXPECT_TRUE(visible("camera.message")) << c.sample;
    EXPECT_EQ(text("camera.messageText"), QString::fromUtf8(c.message)) << c.sample;
    EXPECT_TRUE(camera()->isCameraInitialized()) << "the camera stays open";
    camera()->onBackPressed();
    // Waits until the screen has left the stack; otherwise the next open() could find this old
    // camera ready and carry on too early.
    ASSERT_TRUE(driver.waitFor([&] { return camera() == nullptr; }));
  }
}

TEST_F(CardCaptureTest, PassportPassesOnBothScreens) {
  show("25_valid_PASSPORT");
  for (const char* route : {route_name::kStepThreeFrontCamera, route_name::kStepThreeBackCamera}) {
    open(route);
    const bool front = QLatin1String(route) == QLatin1String(route_name::kStepThreeFrontCamera);
    // The answer is a rejection so that no review opens: the camera screen stays on top and can be
    // left the same way on both passes. What is tested is that the passport was uploaded at all.
    server.enqueueJson(200, front ? frontAnswer("FAIL", "", "x") : backAnswer("FAIL", "", "x"));
    const size_t before = server.requests().size();
    capture();
    ASSERT_EQ(server.requests().size(), before + 1) << route;
    EXPECT_TRUE(server.last().target.endsWith(front ? "/pid/front" : "/pid/back")) << route;
    camera()->onBackPressed();
    ASSERT_TRUE(driver.waitFor([&] { return camera() == nullptr; }));
  }
}

// The two sides read the status differently: the front treats "fail" and "FAIL" alike, while the
// back compares exactly, so its lower-case "fail" counts as accepted and opens the review.
TEST_F(CardCaptureTest, FrontFailsOnFailInAnyCaseWhileTheBackFailsOnlyOnFail) {
  struct Case {
    const char* route;
    const char* sample;
    QByteArray answer;
    bool reviewOpens;
  };
  const std::vector<Case> cases = {
      {route_name::kStepThreeFrontCamera, "01_valid_front_CCCD", frontAnswer("fail", "", "Ảnh mờ"), false},
      {route_name::kStepThreeFrontCamera, "01_valid_front_CCCD", frontAnswer("FAIL", "", "Ảnh mờ"), false},
      {route_name::kStepThreeBackCamera, "02_valid_back_CCCD", backAnswer("FAIL", "", "Ảnh mờ"), false},
      {route_name::kStepThreeBackCamera, "02_valid_back_CCCD", backAnswer("fail"), true},
  };
  for (const auto& c : cases) {
    show(c.sample);
    open(c.route);
    server.enqueueJson(200, c.answer);
    capture();
    // Gives a review time to open. Without the pause, the cases that expect none could pass just
    // because they looked too soon.
    driver.pump(50);
    const bool reviewOpen = driver.navigator().topName().endsWith(QLatin1String("Review"));
    EXPECT_EQ(reviewOpen, c.reviewOpens) << c.answer.constData();
    if (!c.reviewOpens) {
      EXPECT_EQ(text("camera.messageText"), QStringLiteral("Ảnh mờ"));
      EXPECT_TRUE(visible("camera.message"));
      EXPECT_FALSE(visible("camera.captured")) << "the captured picture goes with the answer";
      EXPECT_TRUE(camera()->isCameraInitialized());
    } else {
      driver.navigator().pop();  // as the system back: the camera reopens
      ASSERT_TRUE(cameraReady());
    }
    // Both branches arrive here with a live camera on top, so one way out serves each case.
    camera()->onBackPressed();
    ASSERT_TRUE(driver.waitFor([&] { return camera() == nullptr; }));
  }
}

TEST_F(CardCaptureTest, BackReviewTakesTheExpiryFromTheLastFrontAnswerAndOldBackHidesIt) {
  // A front answer first, as in the flow.
  open(route_name::kStepThreeFrontCamera);
  // This date differs from the default 15/08/2030, so finding it on the back review proves that it
  // came from this answer.
  server.enqueueJson(200, frontAnswer("SUCCESS", "02/01/2035"));
  capture();
  ASSERT_TRUE(driver.waitFor([&] { return driver.navigator().topName().endsWith(QLatin1String("Review")); }));
  // Changed before the confirm tap, because confirming opens the back camera, which should see the
  // back of the card from its first frame.
  show("02_valid_back_CCCD");
  ASSERT_TRUE(driver.tap(QStringLiteral("review.confirm")));
  EXPECT_TRUE(eventNames().contains(QStringLiteral("REGISTER_eKYC_OCR_CMND_F")));
  ASSERT_EQ(driver.navigator().topName(), QStringLiteral("EKycStepThreeBackCamera"));
  struct Case {
    const char* type;
    bool expiryShown;
  };
  // The chip card comes first and shows the expiry. The old back then has to hide it although the
  // front answer still holds the date, so the row depends on the type and not on a missing value.
  for (const auto& c : {Case{"CCCD_CHIP", true}, Case{"old_back", false}}) {
    ASSERT_TRUE(cameraReady());
    server.enqueueJson(200, backAnswer("SUCCESS", c.type));
    capture();
    ASSERT_TRUE(driver.waitFor([&] { return driver.navigator().topName() == QLatin1String("EKycStepThreeBackCameraReview"); }))
        << c.type << " " << text("camera.messageText").toStdString();
    driver.pump(30);
    EXPECT_EQ(text("review.issueDate.value"), QStringLiteral("20/04/2021"));
    EXPECT_EQ(text("review.issueLoc.value"), QStringLiteral("Cục Cảnh sát"));
    EXPECT_EQ(visible("review.doe"), c.expiryShown) << c.type;
    if (c.expiryShown) {
      EXPECT_EQ(text("review.doe.value"), QStringLiteral("02/01/2035"));
    }
    // Returns to the back camera, where the next type is captured without repeating the front.
    ASSERT_TRUE(driver.tap(QStringLiteral("review.retake")));
  }
}

// Each review button sends its event before it navigates.
TEST_F(CardCaptureTest, TheBackReviewsButtonsSendTheirEventsBeforeTheyNavigate) {
  // Holds the event list as it stood when the stack last changed. An event sent after the
  // navigation would be missing from this copy, though the final list would contain it.
  QStringList eventsWhenTheStackMoved;
  QObject::connect(&driver.navigator(), &Navigator::depthChanged, [&] { eventsWhenTheStackMoved = eventNames(); });
  show("02_valid_back_CCCD");
  open(route_name::kStepThreeBackCamera);
  // Retake goes first because it leads back to the camera for a second capture; confirm moves on
  // to the liveness instruction and has to be last.
  for (const char* button : {"review.retake", "review.confirm"}) {
    server.enqueueJson(200, backAnswer());
    capture();
    ASSERT_TRUE(driver.waitFor([&] { return driver.navigator().topName() == QLatin1String("EKycStepThreeBackCameraReview"); }));
    // Opening the review changed the stack too. Clearing the copy makes sure that the check below
    // sees a snapshot taken by the button's own navigation.
    eventsWhenTheStackMoved.clear();
    ASSERT_TRUE(driver.tap(QString::fromLatin1(button)));
    const QString event = QString::fromLatin1(QLatin1String(button) == QLatin1String("review.retake")
                                                  ? "REGISTER_eKYC_OCR_CMND_B_RETRY"
                                                  : "REGISTER_eKYC_OCR_CMND_B");
    EXPECT_TRUE(eventsWhenTheStackMoved.contains(event)) << button;
    // The list counts whole strings, so the retry event sent on the first pass is not counted as
    // the confirm event whose name it begins with.
    EXPECT_EQ(eventNames().count(event), 1) << button;
    if (QLatin1String(button) == QLatin1String("review.retake")) {
      EXPECT_EQ(driver.navigator().topName(), QStringLiteral("EKycStepThreeBackCamera"));
      EXPECT_FALSE(notifier().isCapturedBackImage());
      ASSERT_TRUE(cameraReady());
    } else {
      EXPECT_EQ(driver.navigator().topName(), QStringLiteral("EKycStepThreeLivenessInstruction"));
    }
  }
}

// The back icon during an upload: the screen goes at once; the late answer opens nothing
// and leaves alone the upload of the camera screen opened since.
// The back icon and the back gesture leave alike.
TEST_F(CardCaptureTest, BackDuringAnUploadAndItsLateAnswer) {
  struct Leave {
    const char* how;
    std::function<void()> leave;
  };
  const Leave ways[] = {
      {"the back icon", [&] { ASSERT_TRUE(driver.tap(QStringLiteral("camera.back"))); }},
      {"the back gesture", [&] { driver.navigator().handleBack(); }},
  };
  for (const Leave& way : ways) {
    SCOPED_TRACE(way.how);
    open(route_name::kStepThreeFrontCamera);
    ScriptedReply held = {200, frontAnswer()};
    // A held reply lets the request reach the server but keeps the answer back, which leaves the
    // upload under way for as long as the test needs.
    held.hold = true;
    server.enqueue(held);
    const size_t before = server.requests().size();
    dismissToasts();
    // Tapped directly instead of through capture(), which waits for loading to end and would time
    // out on a held reply.
    ASSERT_TRUE(driver.tap(QStringLiteral("camera.captureArea")));
    ASSERT_TRUE(waitForRequests(before + 1));
    ASSERT_TRUE(notifier().isLoading());
    way.leave();
    ASSERT_TRUE(driver.waitFor([&] { return camera() == nullptr; }));
    // The answer is still held at this point, so it is leaving the screen that clears the loading
    // mark and the captured mark.
    EXPECT_FALSE(notifier().isLoading());
    EXPECT_FALSE(notifier().isCapturedFrontImage());

    // A new front camera, its own upload under way when the old answer comes.
    open(route_name::kStepThreeFrontCamera);
    EXPECT_FALSE(visible("camera.captured")) << "a live preview, not the old picture";
    ScriptedReply second = {200, frontAnswer()};
    second.hold = true;
    server.enqueue(second);
    ASSERT_TRUE(driver.tap(QStringLiteral("camera.captureArea")));
    // Counts from before the first upload: one request for the screen that was left and one for
    // the new screen. Both have to be pending before the replies are released.
    ASSERT_TRUE(waitForRequests(before + 2));
    server.releaseHeld();
    ASSERT_TRUE(driver.waitFor([&] { return driver.navigator().topName() == QLatin1String("EKycStepThreeFrontCameraReview"); }));
    // Had the late answer opened a review as well, the name would appear twice on the stack;
    // checking topName() alone would not reveal that.
    EXPECT_EQ(driver.navigator().routeNames().count(QStringLiteral("EKycStepThreeFrontCameraReview")), 1)
        << "only the screen on the stack opens its review";
    EXPECT_FALSE(notifier().isLoading());
    driver.navigator().popUntilFirst();
    // Also waits for the device session to close, so the second way of leaving starts with neither
    // a camera screen nor an open camera.
    ASSERT_TRUE(driver.waitFor([&] { return camera() == nullptr && !cameraOpen(); }));
  }
}

TEST_F(CardCaptureTest, TransportFailureClearsTheCapturedPictureAndTheLoadingMark) {
  open(route_name::kStepThreeFrontCamera);
  ScriptedReply dropped;
  dropped.dropConnection = true;
  server.enqueue(dropped);
  capture();
  // The server records the request before it drops the connection, so this shows that the failure
  // came during an upload and not before it.
  ASSERT_EQ(server.requests().size(), 1u);
  EXPECT_FALSE(notifier().isLoading());
  EXPECT_FALSE(notifier().isCapturedFrontImage());
  EXPECT_FALSE(visible("camera.captured"));
  EXPECT_EQ(driver.navigator().topName(), QStringLiteral("EKycStepThreeFrontCamera"));
  EXPECT_TRUE(camera()->isCameraInitialized());
}

TEST_F(CardCaptureTest, SwitchingTwiceReturnsToTheFirstCameraAndTheEngineFollows) {
  open(route_name::kStepThreeFrontCamera);
  const auto cameras = SimulatedCameraFacility::phoneCameras();
  // Taken once and used after both switches: the same screen has to change its camera, not be
  // replaced by a new one.
  auto* state = camera();
  // Starting at camera 0, the first tap leads to index 1 and the second back to index 0.
  for (const size_t expected : {size_t{1}, size_t{0}}) {
    ASSERT_TRUE(driver.tap(QStringLiteral("camera.switch")));
    ASSERT_TRUE(cameraReady());
    EXPECT_EQ(state->controller()->description(), cameras[expected]);
    // The engine's configuration holds its own description of the camera, apart from the
    // controller's. If it kept the old one, frames would be processed with the wrong sensor
    // orientation.
    EXPECT_EQ(state->sdkConfig()->cameraDescription.sensorOrientation, cameras[expected].sensorOrientation);
    EXPECT_EQ(state->sdkConfig()->cameraDescription.name, cameras[expected].name.toStdString());
  }
}

TEST_F(CardCaptureTest, CameraThatFailedToOpenSaysSoAndTryAgainOpensIt) {
  driver.cameraFacility().setFailures({CameraException(QStringLiteral("CameraAccessDenied"), QStringLiteral("no")), {}, {}});
  // Pushed without open(), whose wait for a ready camera could not succeed while opening fails.
  driver.navigator().pushNamed(QString::fromLatin1(route_name::kStepThreeFrontCamera));
  ASSERT_TRUE(driver.waitFor([&] { return camera() && camera()->cameraFailed(); }));
  driver.pump(30);
  EXPECT_TRUE(visible("camera.failed"));
  EXPECT_FALSE(visible("camera.preview"));
  driver.tap(QStringLiteral("camera.captureArea"));  // nothing to judge
  EXPECT_TRUE(server.requests().empty());

  // Cleared before the retry, since the simulated camera would otherwise fail again in the same
  // way.
  driver.cameraFacility().setFailures({});
  ASSERT_TRUE(driver.tap(QStringLiteral("camera.retry")));
  ASSERT_TRUE(cameraReady());
  EXPECT_FALSE(visible("camera.failed"));
}

TEST_F(CardCaptureTest, TapBeforeTheCardModelHasLoadedDoesNothingAndTheScreenStaysUsable) {
  const auto previousRoot = ekyc_sdk::modelRoot();
  // Set before the screen is pushed, because the screen starts loading its model from whatever
  // root is in force. The root is shared by the whole process, so the old value is kept for
  // restoring.
  ekyc_sdk::setModelRoot("/nonexistent/ekyc-models");  // the model never loads
  driver.navigator().pushNamed(QString::fromLatin1(route_name::kStepThreeFrontCamera));
  ASSERT_TRUE(driver.waitFor([&] { return camera() && camera()->isCameraInitialized() && camera()->hasFrame(); }));
  // True here means that the attempt has ended, not that it succeeded: the null interpreter
  // checked below shows that it failed.
  ASSERT_TRUE(camera()->cardValidation()->cardLiveness().waitForLoad(std::chrono::seconds(10)));
  ekyc_sdk::setModelRoot(previousRoot);
  ASSERT_EQ(camera()->cardValidation()->cardLiveness().interpreter(), nullptr);
  ASSERT_TRUE(driver.tap(QStringLiteral("camera.captureArea")));
  // Leaves time for a wrongly started judgement or upload to become visible before the checks that
  // expect nothing.
  driver.pump(300);
  EXPECT_TRUE(server.requests().empty());
  EXPECT_FALSE(visible("camera.message"));
  EXPECT_FALSE(notifier().isLoading());
  ASSERT_TRUE(driver.tap(QStringLiteral("camera.back")));
  EXPECT_TRUE(driver.waitFor([&] { return camera() == nullptr; })) << "the back icon still works";
}

TEST_F(CardCaptureTest, CameraIsReleasedInTheBackgroundAndReopenedOnReturnButNotUnderAReview) {
  open(route_name::kStepThreeFrontCamera);
  AppLifecycle::instance().simulate(Qt::ApplicationSuspended);
  EXPECT_EQ(camera()->controller(), nullptr);
  ASSERT_TRUE(driver.waitFor([&] { return !cameraOpen(); }));
  AppLifecycle::instance().simulate(Qt::ApplicationActive);
  ASSERT_TRUE(cameraReady());

  server.enqueueJson(200, frontAnswer());
  capture();
  ASSERT_TRUE(driver.waitFor([&] { return driver.navigator().topName().endsWith(QLatin1String("Review")); }));
  // This round trip happens with the review on top. Returning to the foreground reopened the
  // camera in the first half, so here the screen has to notice that it is covered.
  AppLifecycle::instance().simulate(Qt::ApplicationInactive);
  AppLifecycle::instance().simulate(Qt::ApplicationActive);
  driver.pump(300);
  EXPECT_EQ(camera()->controller(), nullptr) << "the review keeps the camera closed";
  EXPECT_FALSE(cameraOpen());
}

// What the applicant sees in the window is what the engine crops.
TEST_F(CardCaptureTest, TheWindowOnScreenLiesWhereTheEngineCrops) {
  for (const char* route : {route_name::kStepThreeFrontCamera, route_name::kStepThreeBackCamera}) {
    open(route);
    QQuickItem* window = driver.find(QStringLiteral("camera.window"));
    ASSERT_TRUE(window) << route;
    // Mapped to scene coordinates because the item's own position is relative to its parent, while
    // the engine's mask is measured from the corner of the screen.
    const QRectF onScreen = window->mapRectToScene(QRectF(0, 0, window->width(), window->height()));
    ASSERT_TRUE(camera()->sdkConfig());
    const auto& mask = camera()->sdkConfig()->maskView;
    EXPECT_EQ(onScreen, QRectF(mask.left, mask.top, mask.width, mask.height)) << route;
    // Checks against a third, separate calculation, so the item and the mask cannot both be wrong
    // in the same way and still pass.
    EXPECT_EQ(onScreen, testing::cardWindowOnScreen(driver.window()->size())) << route;
  }
}

TEST_F(CardCaptureTest, AnEngineAnswerWithoutAPictureSaysSoInVietnameseOnBothSides) {
  for (const char* route : {route_name::kStepThreeFrontCamera, route_name::kStepThreeBackCamera}) {
    open(route);
    toasts.clear();
    // Calls the callback directly with an empty picture, which stands for an engine that answered
    // without one, so no card has to be shown or tapped.
    camera()->validationCallback().takePicture({}, ekyc_sdk::CardValidationClass::invalid_background, false);
    ASSERT_EQ(toasts.size(), 1u) << route;
    EXPECT_EQ(toasts.back(), (testing::ShownToast{QStringLiteral("Lỗi khi chụp ảnh"), true})) << route;
    dismissToasts();
  }
}

TEST_F(CardCaptureTest, IntroductionOpensTheTermsOrSaysThePageIsMissingAndStartsTheFrontCamera) {
  driver.navigator().pushNamed(QStringLiteral("EKycStepThree"));
  ASSERT_TRUE(driver.waitForItem(QStringLiteral("stepThree.start")));
  // The link lies inside rich text: its action is run as the link would.
  auto* intro = qobject_cast<EKycStepThreeState*>(driver.navigator().topScreenState());
  ASSERT_NE(intro, nullptr);
  intro->openUrl();
  ASSERT_EQ(driver.urlOpener().opened().size(), 1);
  EXPECT_EQ(driver.urlOpener().opened().front(), QUrl(QString::fromLatin1(build_config::kTermsUrl)));
  EXPECT_TRUE(toasts.empty());
  // The same action is run again with an opener that refuses, so the one difference between the
  // two outcomes is whether the page can be opened.
  driver.urlOpener().setCanOpen(false);
  intro->openUrl();
  ASSERT_FALSE(toasts.empty());
  EXPECT_EQ(toasts.back().message, QStringLiteral("Lỗi không tìm thấy trang web"));
  dismissToasts();
  ASSERT_TRUE(driver.tap(QStringLiteral("stepThree.start")));
  EXPECT_EQ(driver.navigator().topName(), QStringLiteral("EKycStepThreeFrontCamera"));
}

}  // namespace
}  // namespace ekyc
