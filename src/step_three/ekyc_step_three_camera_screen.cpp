/*
 * Runs the page that photographs one side of the card: it opens a camera, keeps the newest frame
 * and, on a tap, passes that frame to the SDK validator. The validator's callback then either sets
 * an error on the step 3 notifier or starts the upload. One class serves both sides, with `_side`
 * choosing texts, flags and validation step. disposeCamera() closes the camera and
 * onPushNavigatorBack() reopens it; the upload and the lifecycle hook are given both. Until
 * initVididSDK() has run, taps do nothing.
 */
#include "ekyc_step_three_camera_screen.h"

#include "../app/app_config.h"
#include "../app/host/event_helper.h"
#include "../app/log.h"
#include "../app/notifier_registry.h"
#include "../app/platform/camera/app_lifecycle.h"
#include "../app/platform/camera/sdk_camera.h"
#include "../app/platform/operating_system.h"
#include "../components/toast_helper.h"
#include "../step_one/ekyc_step_one_notifier.h"
#include "ekyc_sdk/utils/platform.h"
#include "ekyc_step_three_notifier.h"
#include "step_three_routes.h"

namespace ekyc {

using ekyc_sdk::CardValidationClass;

// There is no default case, so a compiler can warn about an enumerator that lacks a text; a value
// outside the list ends in the empty string.
QString OnCardValidationCallback::getMessageFromCardValidationResult(CardValidationClass result) {
  switch (result) {
    case CardValidationClass::invalid_background:
      return QStringLiteral("Vui lòng đưa giấy tờ tùy thân vào khung");
    case CardValidationClass::valid_front_CCCD:
      return QStringLiteral("Mặt trước CCCD hợp lệ");
    case CardValidationClass::valid_front_CMND:
      return QStringLiteral("Mặt trước CMND hợp lệ");
    case CardValidationClass::valid_front_chip:
      return QStringLiteral("Mặt trước CCCD găn chíp hợp lệ");
    case CardValidationClass::valid_back_CCCD:
      return QStringLiteral("Mặt sau CCCD hợp lệ");
    case CardValidationClass::valid_back_chip:
      return QStringLiteral("Mặt sau CCCD găn chíp hợp lệ");
    case CardValidationClass::valid_back_CMND:
      return QStringLiteral("Mặt sau CMND hợp lệ");
    case CardValidationClass::valid_PASSPORT:
      return QStringLiteral("Hộ chiếu hợp lệ");
    case CardValidationClass::invalid_hand_cover_CCCD_front:
    case CardValidationClass::invalid_hand_cover_CCCD_back:
    case CardValidationClass::invalid_spotlight_CCCD_front:
    case CardValidationClass::invalid_spotlight_CCCD_back:
    case CardValidationClass::invalid_spotlight_CMND_front:
    case CardValidationClass::invalid_spotlight_CMND_back:
    case CardValidationClass::invalid_hand_cover_CMND_front:
    case CardValidationClass::invalid_hand_cover_CMND_back:
    case CardValidationClass::invalid_spotlight_CHIP_front:
    case CardValidationClass::invalid_spotlight_CHIP_back:
    case CardValidationClass::invalid_hand_cover_CHIP_front:
    case CardValidationClass::invalid_hand_cover_CHIP_back:
      return QStringLiteral("Tránh để giấy tờ bị chói sáng hoặc che khuất thông tin");
    case CardValidationClass::invalid_cut_edge_CMND_front:
    case CardValidationClass::invalid_cut_edge_CMND_back:
    case CardValidationClass::invalid_cut_edge_CCCD_front:
    case CardValidationClass::invalid_cut_edge_CCCD_back:
    case CardValidationClass::invalid_cut_edge_CHIP_front:
    case CardValidationClass::invalid_cut_edge_CHIP_back:
      return QStringLiteral("Vui lòng đưa giấy tờ tùy thân vào khung");
    case CardValidationClass::invalid_SIDE:
      return QStringLiteral("Hãy sử dụng đúng mặt giấy tờ tùy thân");
  }
  return QString();
}

// Acts on the verdict for one frame. An empty crop gives only a toast, a rejected card sets the
// error flag and message of this side, and an accepted one clears both before its upload starts.
void OnCardValidationCallback::takePicture(const ekyc_sdk::RgbaImage& image, CardValidationClass result, bool isValid) {
  auto* notifier = _screen._notifier.data();
  if (!notifier) return;
  const bool front = _side == CardSide::Front;
  // Checked before `isValid`, so an empty crop is never uploaded whatever the verdict says; the
  // error flags stay as they were.
  if (image.empty()) {
    ToastHelper::showError(QString::fromUtf8(EKycStepThreeCameraState::kPictureFailed));
    return;
  }
  if (!isValid) {
    const QString message = getMessageFromCardValidationResult(result);
    if (front) {
      notifier->setIsCaptureFrontCameraError(true);
      notifier->setCaptureFrontCameraErrorMessage(message);
    } else {
      notifier->setIsCaptureBackCameraError(true);
      notifier->setCaptureBackCameraErrorMessage(message);
    }
    return;
  }
  // The upload can outlast the screen; through the guarded pointer both callbacks then do nothing.
  QPointer<EKycStepThreeCameraState> screen(&_screen);
  auto disposeCamera = [screen] {
    if (screen) screen->disposeCamera();
  };
  auto onPushNavigatorBack = [screen] {
    if (screen) screen->onPushNavigatorBack();
  };
  if (front) {
    notifier->setIsCaptureFrontCameraError(false);
    notifier->setCaptureFrontCameraErrorMessage(QString());
    EventHelper::registerEventOnly(QStringLiteral("reg_ekyc_gttt_start"));
    notifier->uploadImageFront(_screen.context(), image, disposeCamera, onPushNavigatorBack);
  } else {
    notifier->setIsCaptureBackCameraError(false);
    notifier->setCaptureBackCameraErrorMessage(QString());
    notifier->uploadImageBack(_screen.context(), image, disposeCamera, onPushNavigatorBack);
  }
}

// `_callback` receives a reference to this object while it is still being built, which is fine as
// long as its constructor only stores it.
EKycStepThreeCameraState::EKycStepThreeCameraState(NotifierRegistry& notifiers, Navigator& navigator, CardSide side)
    : _notifier(&notifiers.get<EKycStepThreeNotifier>()), _navigator(&navigator), _side(side), _callback(*this, side) {
  // cameras() throws when step 1 was never given a list. `_cameras` then stays empty and the page
  // opens in its failed state below.
  try {
    _cameras = notifiers.get<EKycStepOneNotifier>().cameras();
  } catch (const std::logic_error& error) {
    appLog(QStringLiteral("Camera Error ") + QString::fromUtf8(error.what()));
  }
  connect(_notifier, &ChangeNotifier::changed, this, &EKycStepThreeCameraState::viewChanged);
  _lifecycle = new CameraLifecycleHook([this] { disposeCamera(); },
                                       [this] {
                                         // A review on top keeps the camera closed until it closes.
                                         if (_navigator && _navigator->isUncovered(_navigator->idOfScreenState(this))) {
                                           onPushNavigatorBack();
                                         }
                                       },
                                       this);
  if (_cameras.empty()) {
    _cameraFailed = true;
  } else {
    // The task is not awaited: it runs up to its first suspension inside this constructor and
    // continues later from the event loop.
    onNewCameraSelected(_cameras.front());
  }
}

EKycStepThreeCameraState::~EKycStepThreeCameraState() {
  // The controller's destructor releases the camera in the background.
  _controller.reset();
}

ScreenContext EKycStepThreeCameraState::context() const { return ScreenContext::of(_navigator, this); }

QString EKycStepThreeCameraState::title() const {
  return isFront() ? QStringLiteral("3.1   Chụp mặt trước CMND/ CCCD") : QStringLiteral("3.2   Chụp mặt sau CMND/ CCCD");
}

QString EKycStepThreeCameraState::instruction() const {
  return isFront() ? QStringLiteral("Đưa mặt trước CMND/ CCCD của bạn lên trước camera và bấm chụp")
                   : QStringLiteral("Đưa mặt sau CMND/ CCCD của bạn lên trước camera và bấm chụp");
}

// Falls back to a square while no controller exists, for instance between closing one camera and
// opening the next.
double EKycStepThreeCameraState::previewAspectRatio() const {
  return _controller ? _controller->previewAspectRatio() : 1.0;
}

QObject* EKycStepThreeCameraState::notifierObject() const { return _notifier.data(); }

// Needs both the flag and a picture: after onBackPressed() clears the flag, a picture still held
// by the notifier is not shown.
bool EKycStepThreeCameraState::showsCapturedImage() const {
  if (!_notifier) return false;
  return isFront() ? _notifier->isCapturedFrontImage() && _notifier->capturedFrontImage()
                   : _notifier->isCapturedBackImage() && _notifier->capturedBackImage();
}

QString EKycStepThreeCameraState::capturedImageUrl() const {
  if (!_notifier) return {};
  return isFront() ? _notifier->capturedFrontImageUrl() : _notifier->capturedBackImageUrl();
}

bool EKycStepThreeCameraState::isError() const {
  if (!_notifier) return false;
  return isFront() ? _notifier->isCaptureFrontCameraError() : _notifier->isCaptureBackCameraError();
}

QString EKycStepThreeCameraState::errorMessage() const {
  if (!_notifier) return {};
  return isFront() ? _notifier->captureFrontCameraErrorMessage() : _notifier->captureBackCameraErrorMessage();
}

bool EKycStepThreeCameraState::isLoading() const { return _notifier && _notifier->isLoading(); }

// Takes effect once: later calls return at once, so the first screen size stays in use for the
// mask. The mask keeps the margin kMaskLeft on both sides; if that were 20, a 400 wide screen
// would give a mask 360 wide.
void EKycStepThreeCameraState::initVididSDK(double screenWidth, double screenHeight) {
  if (_isSdkInitialized) return;
  ekyc_sdk::setPlatform(currentOperatingSystem() == OperatingSystem::iOS ? ekyc_sdk::Platform::iOS
                                                                         : ekyc_sdk::Platform::Android);
  _sdkConfig = std::make_shared<ekyc_sdk::SdkConfig>();
  _sdkConfig->screenSize = {screenWidth, screenHeight};
  _sdkConfig->maskView = {kMaskLeft, kMaskTop, screenWidth - 2 * kMaskLeft, kMaskHeight};
  _sdkConfig->validationStep = isFront() ? ekyc_sdk::ValidationStep::CARDFRONT : ekyc_sdk::ValidationStep::CARDBACK;
  // With no cameras the index 0 is not below the size 0, and the description keeps its default.
  if (_selectedCameraIndex < static_cast<int>(_cameras.size())) {
    _sdkConfig->cameraDescription = toSdkCamera(_cameras[static_cast<size_t>(_selectedCameraIndex)]);
  }
  // Starts loading the card model in the background.
  _cardValidation = std::make_unique<ekyc_sdk::CardValidation>(_sdkConfig, _callback);
  // Set last, so if building the validator throws, a later call can try again.
  _isSdkInitialized = true;
}

// Replaces the current controller with one for `description`, waiting for the old one's release
// before the new one opens. The parameter is taken by value because it is read after a suspension,
// when a caller's reference could already be dangling.
QCoro::Task<void> EKycStepThreeCameraState::onNewCameraSelected(CameraDescription description) {
  // A request made while another open is running is dropped, not queued.
  if (_isInitingCamera) co_return;
  _isInitingCamera = true;
  QPointer<EKycStepThreeCameraState> self(this);
  if (_controller) {
    // The local keeps the old controller alive across the wait, while the views already see that
    // there is none.
    std::unique_ptr<CameraController> previous = std::move(_controller);
    emit cameraChanged();
    co_await previous->release();
    // The screen may be destroyed during a wait, so no member is touched after one before this
    // check.
    if (!self) co_return;
  }
  _controller = AppConfig::instance().getCameraController(description);
  // Remembered to tell, after the wait, whether this controller is still the current one;
  // disposeCamera() may have taken it away meanwhile.
  CameraController* controller = _controller.get();
  connect(controller, &CameraController::changed, this, &EKycStepThreeCameraState::cameraChanged);
  _cameraFailed = false;
  emit cameraChanged();
  try {
    co_await controller->initialize();
    if (!self) co_return;
    // If the camera was closed during its opening, it is neither marked ready nor made to stream.
    if (_controller.get() == controller) {
      _isCameraInitialized = true;
      // Each frame replaces the one before, so a tap judges the newest frame received.
      controller->startImageStream([self](const CameraFramePtr& frame) {
        if (self) self->_vididCameraImage = frame;
      });
    }
  } catch (const CameraException& error) {
    if (!self) co_return;
    appLog(QStringLiteral("Camera Error ") + QString::fromUtf8(error.what()));
    // A release on purpose (a review opened, the app left) is no failure to show.
    if (_controller.get() == controller && error.code() != QLatin1String("CameraReleased")) {
      _cameraFailed = true;
      _controller.reset();
    }
  }
  // Cleared after a CameraException as after a success; otherwise retryCamera() and switchCamera()
  // could not open anything again.
  _isInitingCamera = false;
  emit cameraChanged();
}

// Dropping the ready flag and the last frame makes takePicture() refuse until a reopened camera
// has delivered a frame of its own.
void EKycStepThreeCameraState::disposeCamera() {
  _isCameraInitialized = false;
  _vididCameraImage.reset();
  emit cameraChanged();
  if (_controller) {
    // Emptying `_controller` before the release lets an opening still under way notice, by its
    // comparison, that it was cancelled.
    std::unique_ptr<CameraController> controller = std::move(_controller);
    controller->release();  // the controller's destructor finishes what the release started
    emit cameraChanged();
  }
}

// Reopens the camera selected last, so a switch made earlier survives a review or a stay in the
// background. Does nothing when the list is empty.
void EKycStepThreeCameraState::onPushNavigatorBack() {
  if (_selectedCameraIndex < static_cast<int>(_cameras.size())) {
    onNewCameraSelected(_cameras[static_cast<size_t>(_selectedCameraIndex)]);
  }
}

void EKycStepThreeCameraState::retryCamera() {
  if (_cameras.empty()) return;
  onPushNavigatorBack();
}

void EKycStepThreeCameraState::switchCamera() {
  // A second switch while the first camera still opens would leave the engine on the
  // other camera than the one shown: it waits for the open to finish.
  if (_cameras.size() < 2 || _isInitingCamera) return;
  // Blocks takePicture() until the other camera is open.
  _isCameraInitialized = false;
  emit cameraChanged();
  // Only the first two entries of the list take part: 0 becomes 1, and 1 becomes 0.
  _selectedCameraIndex = _selectedCameraIndex == 0 ? 1 : 0;
  const CameraDescription& camera = _cameras[static_cast<size_t>(_selectedCameraIndex)];
  onNewCameraSelected(camera);
  // Before the validator exists there is nothing to tell: initVididSDK() reads the selected index
  // when it builds the configuration.
  if (_cardValidation) _cardValidation->changeCamera(toSdkCamera(camera));
}

// A tap counts only with an open camera, at least one received frame, a built validator and a
// living notifier; otherwise it is ignored without a message.
void EKycStepThreeCameraState::takePicture() {
  if (!_controller || !_isCameraInitialized || !_vididCameraImage || !_cardValidation || !_notifier) return;
  if (!context().isOnStack()) return;
  // An upload is running: its answer decides; a second one would open a second review.
  if (_notifier->isLoading()) return;
  // Before the card model has loaded, the engine would judge nothing.
  if (!_cardValidation->cardLiveness().interpreter()) return;
  // This copy of the pointer keeps the frame alive during detect(), even if a newer frame replaces
  // the member or disposeCamera() resets it.
  const auto frame = _vididCameraImage;
  // Stored before detect() runs, so the notifier already has the frame when the verdict arrives.
  _notifier->setVididCameraImage(*frame);
  try {
    // The verdict comes through `_callback`, not as a return value; an exception from the engine
    // becomes a toast and the page stays usable.
    _cardValidation->detect(*frame);
  } catch (const std::exception& error) {
    ToastHelper::showError(QString::fromUtf8(kPictureFailed) + QStringLiteral(": ") + QString::fromUtf8(error.what()));
  }
}

// The notifier outlives this screen, so its loading flag and this side's captured flag are reset
// before closing. The other side's captured flag is left alone, which keeps a front picture
// already taken when the user leaves the back camera.
void EKycStepThreeCameraState::onBackPressed() {
  disposeCamera();
  if (_notifier) {
    _notifier->setIsLoading(false);
    if (isFront()) {
      _notifier->setIsCapturedFrontImage(false);
    } else {
      _notifier->setIsCapturedBackImage(false);
    }
  }
  context().close();
}

// Both sides load the same QML page; the side decides the route name here and everything else
// inside the state.
Route makeStepThreeCameraRoute(NotifierRegistry& notifiers, Navigator& navigator, CardSide side) {
  Route route;
  const bool front = side == CardSide::Front;
  route.name = QString::fromLatin1(front ? route_name::kStepThreeFrontCamera : route_name::kStepThreeBackCamera);
  route.source = QUrl(QStringLiteral("qrc:/ekyc/step_three/qml/EKycStepThreeCamera.qml"));
  auto* state = new EKycStepThreeCameraState(notifiers, navigator, side);
  route.screenState = state;
  // The back gesture leaves as the back icon does: an upload under way would otherwise leave
  // its frozen picture and busy button to the next camera screen of this side.
  route.onBack = backRunning(state, &EKycStepThreeCameraState::onBackPressed);
  return route;
}

}  // namespace ekyc
