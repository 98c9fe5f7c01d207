#include "ekyc_step_three_liveness.h"

#include "../apis/api_error.h"
#include "../apis/step_three_api.h"
#include "../app/app_config.h"
#include "../app/build_context.h"
#include "../app/host/event_helper.h"
#include "../app/log.h"
#include "../app/navigation/navigator.h"
#include "../app/navigation/screen_context.h"
#include "../app/notifier_registry.h"
#include "../app/platform/camera/app_lifecycle.h"
#include "../app/platform/camera/sdk_camera.h"
#include "../app/screen_routes.h"
#include "../components/alert_dialog.h"
#include "../components/toast_helper.h"
#include "../step_one/ekyc_step_one_notifier.h"
#include "ekyc_step_three_liveness_notifier.h"
#include "liveness_executor.h"

#include <QCoro/QCoroTimer>
#include <QFile>

namespace ekyc {

namespace {

using Notifier = EKycStepThreeLivenessNotifier;

LivenessTimings& timingStore() {
  static LivenessTimings timings;
  return timings;
}

const char* const kFirstMessage = "Vui lòng đưa mặt vào khung hình";
const char* const kDefaultVideoError = "Không nhận diện được khuôn mặt, vui lòng thử lại";

struct LivenessVerdict {
  const char* name;
  const char* message;
  int buttonState;
};

// What the screen shows for each liveness judgement.
constexpr LivenessVerdict kLivenessVerdicts[] = {
    {"MASK", "Vui lòng bỏ khẩu trang", Notifier::kDisabled},
    {"COVER", "Khuôn mặt đang bị che", Notifier::kDisabled},
    {"HAND", "Khuôn mặt đang bị che", Notifier::kDisabled},
    {"SUNGLASSES", "Vui lòng bỏ kính", Notifier::kDisabled},
    {"TWO_FACE", "Xuất hiện nhiều khuôn mặt trong hình", Notifier::kDisabled},
    {"SMALL_FACE", "Vui lòng tiến sát mặt vào khung hình", Notifier::kDisabled},
    {"VALID", "Vui lòng ấn nút quay", Notifier::kReady},
    {"NO_FACE", "Vui lòng đưa khuôn mặt vào khung hình", Notifier::kDisabled},
};

QString stepMessage(int step) {
  if (step < 0) return QStringLiteral("Vui lòng để chính giữa khuôn mặt");
  switch (step) {
    case 1: return QStringLiteral("Vui lòng quay mặt sang trái");
    case 2: return QStringLiteral("Vui lòng quay mặt sang phải");
    case 3: return QStringLiteral("Vui lòng giữ nguyên khuôn mặt");
    default: return {};
  }
}

}  // namespace

void EKycStepThreeLiveness::setTimingsForTest(LivenessTimings timings) { timingStore() = std::move(timings); }
const LivenessTimings& EKycStepThreeLiveness::timings() { return timingStore(); }

EKycStepThreeLiveness::EKycStepThreeLiveness(NotifierRegistry& notifiers, Navigator& navigator)
    : _notifier(&notifiers.get<EKycStepThreeLivenessNotifier>()),
      _navigator(&navigator),
      _cameras(notifiers.get<EKycStepOneNotifier>().cameras()),
      _messageThrottler(1000, timings().clock),
      _buttonThrottler(300, timings().clock),
      _stepMessageThrottler(1000, timings().clock) {
  // The second listed camera is the phone's front one; a device with a single camera (a
  // desktop webcam) films the applicant with that one.
  if (_cameras.size() == 1) _cameraIndex = 0;
  connect(_notifier, &ChangeNotifier::changed, this, &EKycStepThreeLiveness::viewChanged);
  _timer.setInterval(timings().countdownTickMs);
  connect(&_timer, &QTimer::timeout, this, &EKycStepThreeLiveness::tick);
  // Leaving the foreground takes the camera at once; the way back and every change of the
  // stack are looked at once the event loop is free.
  connect(&AppLifecycle::instance(), &AppLifecycle::stateChanged, this, [this](Qt::ApplicationState state) {
    if (state == Qt::ApplicationActive) {
      scheduleCameraRefresh();
    } else {
      refreshCamera();
    }
  });
  connect(&navigator, &Navigator::depthChanged, this, &EKycStepThreeLiveness::scheduleCameraRefresh);
  // The notifier outlives video screens: a new one starts from a clean state, not from what
  // the last one showed ("Đang xử lý video" and its progress ring).
  _notifier->clearData();
  _notifier->setLivenessMessage(QString::fromUtf8(kFirstMessage));
  initVididSDK();
  QTimer::singleShot(timings().openDelayMs, this, [this] { _resetState(); });
}

EKycStepThreeLiveness::~EKycStepThreeLiveness() {
  _messageThrottler.dispose();
  _buttonThrottler.dispose();
  _stepMessageThrottler.dispose();
  _timer.stop();
  // Nothing reaches the validator once its screen is gone: its workers end after the frame
  // in hand, each keeping its own share of the models until then, and late replies find
  // its port closed.
  _faceValidation.reset();
}

QObject* EKycStepThreeLiveness::notifierObject() const { return _notifier.data(); }

QString EKycStepThreeLiveness::recordIcon() const {
  const int state = _notifier ? _notifier->captureButtonState() : Notifier::kDisabled;
  if (state == Notifier::kReady) return QStringLiteral("qrc:/assets/images/ic_capture.png");
  if (state == Notifier::kProcessing) return {};
  return QStringLiteral("qrc:/assets/images/ic_capture_disabled.png");
}

void EKycStepThreeLiveness::initVididSDK() {
  if (_isSdkInitialised || !timings().runFaceValidation) return;
  BuildContext* context = AppConfig::instance().buildContextOrNull();
  const double width = context ? context->screenWidth() : 0;
  const double height = context ? context->screenHeight() : 0;
  _sdkConfig = std::make_shared<ekyc_sdk::SdkConfig>();
  _sdkConfig->screenSize = {width, height};
  _sdkConfig->maskView = {0, kTopInset, width, height - 2 * kTopInset};
  _sdkConfig->validationStep = ekyc_sdk::ValidationStep::CARDBACK;
  if (_cameraIndex < static_cast<int>(_cameras.size())) {
    _sdkConfig->cameraDescription = toSdkCamera(_cameras[static_cast<size_t>(_cameraIndex)]);
  }
  ensureLivenessModelRoot();
  ekyc_sdk::FaceValidationSetup setup;
  setup.clock = timings().clock;
  _faceValidation = std::make_unique<ekyc_sdk::FaceValidation>(
      _sdkConfig,
      [this](const std::vector<ekyc_sdk::Detection>&, const ekyc_sdk::RgbaImage&, bool isValid, std::string_view name,
             std::string_view, double percent) {
        onFaceDetectionCallback(isValid, QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())), percent);
      },
      [this](bool isValid, std::string_view name, std::string_view message) {
        onFaceLivenessCallback(isValid, QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())),
                               QString::fromUtf8(message.data(), static_cast<qsizetype>(message.size())));
      },
      screenThreadExecutor(), std::move(setup));
  _isSdkInitialised = true;
}

void EKycStepThreeLiveness::_resetState() {
  // A timer of this screen's, not a suspended coroutine: a screen closed meanwhile takes
  // its wait with it.
  QTimer::singleShot(timings().resetDelayMs, this, [this] {
    if (!_notifier) return;
    _step = 0;
    _wantsCamera = true;
    if (holdsTheScreen()) openCameraAtIndex();
    _notifier->clearData();
    _notifier->setLivenessMessage(QString::fromUtf8(kFirstMessage));
    _notifier->setSaptureButtonState(Notifier::kDisabled);
    _timer.stop();
    _countdown = kCountdownStart;
    emit viewChanged();
  });
}

void EKycStepThreeLiveness::openCameraAtIndex() {
  if (_cameraIndex < 0 || _cameraIndex >= static_cast<int>(_cameras.size())) {
    appLog(QStringLiteral("Camera Error no camera at index %1 of %2").arg(_cameraIndex).arg(_cameras.size()));
    return;
  }
  onNewCameraSelected(_cameras[static_cast<size_t>(_cameraIndex)]);
}

QCoro::Task<void> EKycStepThreeLiveness::onNewCameraSelected(CameraDescription camera) {
  if (_isChangingCamera) co_return;
  _isChangingCamera = true;
  QPointer<EKycStepThreeLiveness> self(this);
  if (auto previous = std::move(_cameraController)) {
    _isCameraReady = false;
    emit viewChanged();
    co_await previous->release();
    if (!self) co_return;
  }
  _cameraController = AppConfig::instance().getCameraController(camera);
  CameraController* controller = _cameraController.get();
  connect(controller, &CameraController::changed, this, &EKycStepThreeLiveness::viewChanged);
  connect(controller, &CameraController::errorOccurred, this, [this](const QString& code, const QString& description) {
    appLog(QStringLiteral("Camera Error ") + code + QStringLiteral(": ") + description);
    if (_isRecording || _startingRecording) interruptRecording();
  });
  emit viewChanged();
  try {
    co_await controller->initialize();
  } catch (const CameraException& error) {
    appLog(QStringLiteral("Camera Error ") + QString::fromUtf8(error.what()));
  }
  if (!self) co_return;
  if (_cameraController.get() == controller && controller->isInitialized()) {
    _isCameraReady = true;
    try {
      // Only a frame copy happens here; the workers judge it.
      controller->startImageStream([this](const CameraFramePtr& frame) {
        if (_faceValidation && frame) _faceValidation->runDetect(*frame);
      });
    } catch (const CameraException& error) {
      appLog(QStringLiteral("Camera Error ") + QString::fromUtf8(error.what()));
    }
  }
  _isChangingCamera = false;
  emit viewChanged();
  // The stack or the app may have changed while the camera opened.
  scheduleCameraRefresh();
}

bool EKycStepThreeLiveness::holdsTheScreen() const {
  return AppLifecycle::instance().state() == Qt::ApplicationActive && _navigator &&
         _navigator->isUncovered(_navigator->idOfScreenState(this));
}

void EKycStepThreeLiveness::scheduleCameraRefresh() {
  if (_refreshQueued) return;
  _refreshQueued = true;
  QTimer::singleShot(0, this, &EKycStepThreeLiveness::refreshCamera);
}

void EKycStepThreeLiveness::refreshCamera() {
  _refreshQueued = false;
  if (!_wantsCamera || !holdsTheScreen()) {
    if (_isRecording || _startingRecording) {
      interruptRecording();
    } else if (_cameraController) {
      _disposeCamera();
    }
    return;
  }
  if (!_cameraController && !_isChangingCamera) openCameraAtIndex();
}

void EKycStepThreeLiveness::interruptRecording() {
  _timer.stop();
  _isRecording = false;
  _startingRecording = false;
  _countdown = kCountdownStart;
  _step = 0;
  // The release drops the unfinished file.
  _disposeCamera();
  setButtonState(Notifier::kDisabled);
  setMessage(QString::fromUtf8(kFirstMessage));
  ToastHelper::showError(QString::fromUtf8(kRecordingInterrupted));
  emit viewChanged();
  scheduleCameraRefresh();
}

void EKycStepThreeLiveness::_disposeCamera() {
  _isCameraReady = false;
  // The controller's destructor releases the camera in the background.
  _cameraController.reset();
  emit viewChanged();
}

void EKycStepThreeLiveness::onFaceLivenessCallback(bool, const QString& name, const QString&) {
  if (!_notifier) return;
  const int state = _notifier->captureButtonState();
  if (state != Notifier::kDisabled && state != Notifier::kReady) return;
  QString message;
  int buttonState = Notifier::kDisabled;
  for (const auto& verdict : kLivenessVerdicts) {
    if (name == QLatin1String(verdict.name)) {
      message = QString::fromUtf8(verdict.message);
      buttonState = verdict.buttonState;
      break;
    }
  }
  _buttonThrottler.run([&] { setButtonState(buttonState); });
  _messageThrottler.run([&] { setMessage(message); });
}

void EKycStepThreeLiveness::onFaceDetectionCallback(bool isValid, const QString&, double percent) {
  if (!_notifier || _notifier->captureButtonState() != Notifier::kRecording) return;
  const QString message = stepMessage(_step);
  if (isValid && _step < 3) {
    if (percent < -50) {
      _step = 2;
    } else if (percent > 50) {
      _step = 3;
    } else {
      _step = 1;
    }
    emit viewChanged();
  }
  _stepMessageThrottler.run([&] { setMessage(message); });
}

void EKycStepThreeLiveness::setButtonState(int state) {
  if (_notifier) _notifier->setSaptureButtonState(state);
}

void EKycStepThreeLiveness::setMessage(const QString& message) {
  if (_notifier) _notifier->setLivenessMessage(message);
}

void EKycStepThreeLiveness::tapRecord() {
  if (_notifier && _notifier->captureButtonState() == Notifier::kReady) startVideoRecording();
}

QCoro::Task<void> EKycStepThreeLiveness::startVideoRecording() {
  if (_startingRecording || !_notifier || _notifier->captureButtonState() != Notifier::kReady) co_return;
  CameraController* controller = _cameraController.get();
  if (!controller || !controller->isInitialized()) {
    ToastHelper::showError(QStringLiteral("Lỗi, không tìm thấy camera"));
    co_return;
  }
  if (controller->isRecordingVideo()) co_return;
  QPointer<EKycStepThreeLiveness> self(this);
  QPointer<CameraController> guard(controller);
  _startingRecording = true;
  try {
    co_await controller->prepareForVideoRecording();
    if (!guard) throw CameraException(QStringLiteral("CameraReleased"), QStringLiteral("camera released"));
    co_await controller->startVideoRecording();
  } catch (const CameraException& error) {
    appLog(QStringLiteral("Camera Error ") + QString::fromUtf8(error.what()));
    // An interruption meanwhile has said why already.
    if (self && _startingRecording) {
      _startingRecording = false;
      ToastHelper::showError(QStringLiteral("Lỗi, không quay được video"));
    }
    co_return;
  }
  if (!self || !_startingRecording) co_return;
  _startingRecording = false;
  _isRecording = true;
  if (_failureCount != 0) {
    EventHelper::registerEventOnly(QStringLiteral("REGISTER_eKYC_VIDEO_RETRY"));
  } else {
    EventHelper::registerEventOnly(QStringLiteral("REGISTER_eKYC_VIDEO_START"));
    EventHelper::registerEventOnly(QStringLiteral("reg_ekyc_liveness_start"));
  }
  setButtonState(Notifier::kRecording);
  startTimer();
}

void EKycStepThreeLiveness::startTimer() {
  _step = -1;
  _timer.setInterval(timings().countdownTickMs);
  _timer.start();
  emit viewChanged();
}

void EKycStepThreeLiveness::tick() {
  if (_countdown > 0) {
    --_countdown;
    emit viewChanged();
    return;
  }
  _timer.stop();
  finishRecording();
}

QCoro::Task<void> EKycStepThreeLiveness::finishRecording() {
  QPointer<EKycStepThreeLiveness> self(this);
  QString file;
  if (CameraController* controller = _cameraController.get()) {
    try {
      file = co_await controller->stopVideoRecording();
    } catch (const CameraException& error) {
      appLog(QStringLiteral("Camera Error ") + QString::fromUtf8(error.what()));
    }
    if (!self) {
      if (!file.isEmpty()) QFile::remove(file);
      co_return;
    }
  }
  // Interrupted while the file was being finished: the interruption has reset the screen.
  if (!_isRecording) {
    if (!file.isEmpty()) QFile::remove(file);
    co_return;
  }
  _isRecording = false;
  if (file.isEmpty()) {
    _handleVideoError(QString::fromUtf8(kDefaultVideoError));
    co_return;
  }
  setMessage(QStringLiteral("Đang xử lý video"));
  setButtonState(Notifier::kProcessing);
  CaptureLivenessResponseModel reply;
  try {
    reply = co_await StepThreeApi::uploadLiveness(file);
    QFile::remove(file);  // read whole before it went; nothing needs it after the upload
  } catch (const ApiError&) {
    QFile::remove(file);
    // No reply to judge (the request layer has logged why): the applicant may try again,
    // and it counts as no rejection.
    if (self) _handleVideoError(QString::fromUtf8(kDefaultVideoError));
    co_return;
  }
  if (!self) co_return;
  if (reply.isSuccess()) {
    EventHelper::registerEventOnly(QStringLiteral("REGISTER_eKYC_VIDEO"));
    setButtonState(Notifier::kReady);
    setMessage(QStringLiteral("Thành công"));
    _disposeCamera();
    openStepFourPointOne();
    co_return;
  }
  ++_failureCount;
  const int beneath = _failureCount == 3 ? showTooManyAttemptsDialog() : 0;
  // Only a refusal's message says what went wrong: a reply without its "status" may well carry
  // the backend's success text, which must not stand above "Thử lại".
  const bool saysWhy = reply.status == QLatin1String("FAIL") && !reply.message.isEmpty();
  _handleVideoError(saysWhy ? reply.message : QString::fromUtf8(kDefaultVideoError), beneath);
}

void EKycStepThreeLiveness::openStepFourPointOne() {
  // When step 4.1 goes away and this screen is on top again, the camera comes back (the
  // stack is followed); replaced by a new video screen, it is that one's camera.
  if (_navigator) _navigator->pushNamed(QString::fromLatin1(route_name::kStepFourPointOne));
}

void EKycStepThreeLiveness::_handleVideoError(const QString& message, int beneathId) {
  _wantsCamera = false;  // until "Thử lại" resets the screen
  _disposeCamera();
  if (!_navigator) return;
  QPointer<EKycStepThreeLiveness> self(this);
  QPointer<Navigator> navigator = _navigator;
  // Whatever stands on top meanwhile (a toast), "Bỏ qua" closes exactly what lies beneath.
  if (beneathId == 0) beneathId = _navigator->idOfScreenState(this);
  showAlertDialog(*_navigator, QStringLiteral("alert_dialog_video_error"), QStringLiteral("Thông báo"), {message},
                  {{QStringLiteral("Thử lại"),
                    [self] {
                      if (self) self->_resetState();
                    }},
                   {QStringLiteral("Bỏ qua"), [navigator, beneathId] {
                      // The video screen, or the too-many-attempts dialog above it.
                      if (navigator) navigator->dismiss(beneathId);
                    }}},
                  // Closed otherwise, it would leave the screen processing without a camera.
                  AlertDismissal::ByItsButtonsOnly);
}

int EKycStepThreeLiveness::showTooManyAttemptsDialog() {
  if (!_navigator) return 0;
  QPointer<Navigator> navigator = _navigator;
  return showAlertDialog(*_navigator, QStringLiteral("alert_dialog_liveness"), QStringLiteral("Thông báo"),
                  {QStringLiteral("Quý khách đã thử quá số lần cho phép, quý khách vui lòng thử lại hoặc đến quầy "
                                  "giao dịch/chi nhánh gần nhất để đăng ký tài khoản.")},
                  {{QStringLiteral("Đóng"), [navigator] {
                      if (navigator) navigator->popUntilFirst();
                    }}});
}

void EKycStepThreeLiveness::close() {
  if (_isRecording || _startingRecording) {
    _timer.stop();
    _isRecording = false;
    _startingRecording = false;
  }
  _wantsCamera = false;
  _disposeCamera();
  if (!_navigator) return;
  const int routeId = _navigator->idOfScreenState(this);
  const QString instruction = QString::fromLatin1(route_name::kStepThreeLivenessInstruction);
  // Opened from the instruction screen, this one goes back to it: a second instruction screen
  // in its place would leave a back press that only uncovers the first.
  if (_navigator->pageNameBeneath(routeId) == instruction) {
    _navigator->dismiss(routeId);
    return;
  }
  _navigator->replaceEntryNamed(routeId, instruction);
}

void EKycStepThreeLiveness::switchCamera() {
  if (_isChangingCamera || _cameras.size() < 2) return;  // nothing to switch to
  // The recording was the other camera's.
  if (_isRecording || _startingRecording) interruptRecording();
  _isCameraReady = false;
  _cameraIndex = _cameraIndex == 0 ? 1 : 0;
  emit viewChanged();
  if (_wantsCamera && holdsTheScreen()) openCameraAtIndex();
  if (_faceValidation && _cameraIndex < static_cast<int>(_cameras.size())) {
    _faceValidation->changeCamera(toSdkCamera(_cameras[static_cast<size_t>(_cameraIndex)]));
  }
}

void EKycStepThreeLivenessInstruction::back() { ScreenContext::of(_navigator, this).close(); }

void EKycStepThreeLivenessInstruction::start() {
  if (_navigator) _navigator->pushNamed(QString::fromLatin1(route_name::kStepThreeLiveness));
}

Route makeLivenessInstructionRoute(NotifierRegistry&, Navigator& navigator) {
  Route route;
  route.name = QString::fromLatin1(route_name::kStepThreeLivenessInstruction);
  route.source = QUrl(QStringLiteral("qrc:/ekyc/step_three/qml/EKycStepThreeLivenessInstruction.qml"));
  route.screenState = new EKycStepThreeLivenessInstruction(navigator);
  return route;
}

Route makeLivenessRoute(NotifierRegistry& notifiers, Navigator& navigator) {
  Route route;
  route.name = QString::fromLatin1(route_name::kStepThreeLiveness);
  route.source = QUrl(QStringLiteral("qrc:/ekyc/step_three/qml/EKycStepThreeLiveness.qml"));
  auto* state = new EKycStepThreeLiveness(notifiers, navigator);
  route.screenState = state;
  // As the close control: a recording stops, the camera goes and the instruction screen takes
  // this one's place (popping would uncover step 1 when this screen came from a resumed 4.1).
  route.onBack = backRunning(state, &EKycStepThreeLiveness::close);
  return route;
}

}  // namespace ekyc
