#pragma once

#include "../app/navigation/route.h"
#include "../app/platform/camera_facility.h"
#include "ekyc_sdk/face_validation.h"
#include "ekyc_sdk/utils/throttler.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <memory>
#include <vector>

namespace ekyc {

class EKycStepThreeLivenessNotifier;
class Navigator;
class NotifierRegistry;

// Timings of the video screen. Tests shorten them and drive the throttles by their own clock.
struct LivenessTimings {
  int openDelayMs = 300;        // from the screen's state to the first reset
  int resetDelayMs = 300;       // a reset's wait before the camera opens
  int countdownTickMs = 1000;   // one step of the countdown
  ekyc_sdk::Throttler::Clock clock = std::chrono::steady_clock::now;
  bool runFaceValidation = true;  // false: frames are ignored, callbacks come from the test
};

// State of the liveness video screen: the camera full screen, the face validator behind it,
// the record button, the 7-second recording with head-turn guidance, and the upload.
class EKycStepThreeLiveness : public QObject {
  Q_OBJECT
  Q_PROPERTY(QObject* notifier READ notifierObject CONSTANT)
  Q_PROPERTY(QObject* controller READ controllerObject NOTIFY viewChanged)
  Q_PROPERTY(bool isCameraReady READ isCameraReady NOTIFY viewChanged)
  Q_PROPERTY(int countdown READ countdown NOTIFY viewChanged)
  Q_PROPERTY(int step READ step NOTIFY viewChanged)
  Q_PROPERTY(QString recordIcon READ recordIcon NOTIFY viewChanged)

 public:
  static constexpr int kCountdownStart = 7;
  static constexpr int kTopInset = 173;
  static constexpr const char* kRecordingInterrupted = "Quay video bị gián đoạn, vui lòng quay lại";

  EKycStepThreeLiveness(NotifierRegistry& notifiers, Navigator& navigator);
  ~EKycStepThreeLiveness() override;  // the screen's dispose

  static void setTimingsForTest(LivenessTimings timings);
  static const LivenessTimings& timings();

  QObject* notifierObject() const;
  QObject* controllerObject() const { return _cameraController.get(); }
  CameraController* cameraController() const { return _cameraController.get(); }
  bool isCameraReady() const { return _isCameraReady; }
  int countdown() const { return _countdown; }
  int step() const { return _step; }
  int failureCount() const { return _failureCount; }
  int cameraIndex() const { return _cameraIndex; }
  bool isChangingCamera() const { return _isChangingCamera; }
  bool isSdkInitialised() const { return _isSdkInitialised; }
  bool isTimerActive() const { return _timer.isActive(); }
  // From the start of a recording until its file is in hand.
  bool isRecording() const { return _isRecording; }
  ekyc_sdk::FaceValidation* faceValidation() const { return _faceValidation.get(); }
  // "ic_capture.png" in state 1, "" in state 4 (the progress ring), "ic_capture_disabled.png" otherwise.
  QString recordIcon() const;

  // The record control: starts recording in state 1 only.
  Q_INVOKABLE void tapRecord();
  // The close control: back to the instruction screen.
  Q_INVOKABLE void close();
  Q_INVOKABLE void switchCamera();

  void onFaceLivenessCallback(bool isValid, const QString& name, const QString& message);
  void onFaceDetectionCallback(bool isValid, const QString& name, double percent);
  // One second of the countdown: the timer calls it, tests on their own clock.
  void tick();

 signals:
  void viewChanged();

 private:
  void initVididSDK();
  void _resetState();
  QCoro::Task<void> onNewCameraSelected(CameraDescription camera);
  void openCameraAtIndex();
  void _disposeCamera();
  // Only the video screen on top of the stack, with the app in the foreground, holds a
  // camera: these follow the stack and the app's state.
  bool holdsTheScreen() const;
  void scheduleCameraRefresh();
  void refreshCamera();
  // The background, a camera switch or a broken camera ends a recording at once: the
  // file is dropped and the screen is back where a recording starts.
  void interruptRecording();
  QCoro::Task<void> startVideoRecording();
  void startTimer();
  QCoro::Task<void> finishRecording();
  void openStepFourPointOne();
  // beneathId: what "Bỏ qua" closes after the dialog; 0 for this screen.
  void _handleVideoError(const QString& message, int beneathId = 0);
  int showTooManyAttemptsDialog();
  void setButtonState(int state);
  void setMessage(const QString& message);

  QPointer<EKycStepThreeLivenessNotifier> _notifier;
  QPointer<Navigator> _navigator;
  std::unique_ptr<CameraController> _cameraController;
  bool _isCameraReady = false;
  std::vector<CameraDescription> _cameras;
  int _failureCount = 0;
  int _cameraIndex = 1;
  bool _isChangingCamera = false;
  std::unique_ptr<ekyc_sdk::FaceValidation> _faceValidation;
  std::shared_ptr<ekyc_sdk::SdkConfig> _sdkConfig;
  ekyc_sdk::Throttler _messageThrottler;
  ekyc_sdk::Throttler _buttonThrottler;
  ekyc_sdk::Throttler _stepMessageThrottler;
  bool _isSdkInitialised = false;
  int _step = 0;
  QTimer _timer;
  int _countdown = kCountdownStart;
  bool _startingRecording = false;
  bool _isRecording = false;
  // Set by a reset; a rejection's dialog and the close control leave the camera off.
  bool _wantsCamera = false;
  bool _refreshQueued = false;
};

// State of the instruction screen before the video: its actions only.
class EKycStepThreeLivenessInstruction : public QObject {
  Q_OBJECT

 public:
  explicit EKycStepThreeLivenessInstruction(Navigator& navigator) : _navigator(&navigator) {}

  // Back action of the step indicator: closes this screen.
  Q_INVOKABLE void back();
  // "Bắt đầu": the video screen.
  Q_INVOKABLE void start();

 private:
  QPointer<Navigator> _navigator;
};

Route makeLivenessInstructionRoute(NotifierRegistry& notifiers, Navigator& navigator);
Route makeLivenessRoute(NotifierRegistry& notifiers, Navigator& navigator);

}  // namespace ekyc
