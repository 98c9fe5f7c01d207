#pragma once

#include "../app/navigation/route.h"
#include "../app/navigation/screen_context.h"
#include "../app/platform/camera_facility.h"
#include "ekyc_sdk/card_validation.h"

#include <QObject>
#include <QPointer>

#include <memory>
#include <vector>

namespace ekyc {

class CameraLifecycleHook;
class EKycStepThreeNotifier;
class EKycStepThreeCameraState;
class NotifierRegistry;

enum class CardSide { Front, Back };

// The engine's answer for one camera screen: starts the upload of an accepted crop, or
// puts the result's message in the side's message row.
class OnCardValidationCallback : public ekyc_sdk::CardValidationCallBack {
 public:
  OnCardValidationCallback(EKycStepThreeCameraState& screen, CardSide side) : _screen(screen), _side(side) {}
  void takePicture(const ekyc_sdk::RgbaImage& image, ekyc_sdk::CardValidationClass result, bool isValid) override;
  static QString getMessageFromCardValidationResult(ekyc_sdk::CardValidationClass result);

 private:
  EKycStepThreeCameraState& _screen;
  CardSide _side;
};

// State of EKycStepThreeFrontCamera and EKycStepThreeBackCamera: the open camera, the
// latest streamed frame, the validation engine, and the screen's actions.
class EKycStepThreeCameraState : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool front READ isFront CONSTANT)
  Q_PROPERTY(QString title READ title CONSTANT)
  Q_PROPERTY(QString instruction READ instruction CONSTANT)
  Q_PROPERTY(ekyc::CameraController* controller READ controller NOTIFY cameraChanged)
  Q_PROPERTY(bool isCameraInitialized READ isCameraInitialized NOTIFY cameraChanged)
  Q_PROPERTY(bool cameraFailed READ cameraFailed NOTIFY cameraChanged)
  Q_PROPERTY(double previewAspectRatio READ previewAspectRatio NOTIFY cameraChanged)
  Q_PROPERTY(int selectedCameraIndex READ selectedCameraIndex NOTIFY cameraChanged)
  Q_PROPERTY(bool canSwitchCamera READ canSwitchCamera CONSTANT)
  // The card window on screen: where the engine's mask lies, from the same numbers.
  Q_PROPERTY(double maskLeft READ maskLeft CONSTANT)
  Q_PROPERTY(double maskTop READ maskTop CONSTANT)
  Q_PROPERTY(double maskHeight READ maskHeight CONSTANT)
  Q_PROPERTY(QObject* notifier READ notifierObject CONSTANT)
  Q_PROPERTY(bool showsCapturedImage READ showsCapturedImage NOTIFY viewChanged)
  Q_PROPERTY(QString capturedImageUrl READ capturedImageUrl NOTIFY viewChanged)
  Q_PROPERTY(bool isError READ isError NOTIFY viewChanged)
  Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY viewChanged)
  Q_PROPERTY(bool isLoading READ isLoading NOTIFY viewChanged)

 public:
  static constexpr double kMaskLeft = 16;
  static constexpr double kMaskTop = 210;
  static constexpr double kMaskHeight = 228;
  // The toast of a capture that gave no picture, on both sides.
  static constexpr const char* kPictureFailed = "Lỗi khi chụp ảnh";
  static constexpr const char* kCameraFailedMessage =
      "Không thể mở camera, vui lòng kiểm tra quyền truy cập camera";

  EKycStepThreeCameraState(NotifierRegistry& notifiers, Navigator& navigator, CardSide side);
  ~EKycStepThreeCameraState() override;

  CardSide side() const { return _side; }
  bool isFront() const { return _side == CardSide::Front; }
  QString title() const;
  QString instruction() const;
  CameraController* controller() const { return _controller.get(); }
  bool isCameraInitialized() const { return _isCameraInitialized; }
  bool cameraFailed() const { return _cameraFailed; }
  double previewAspectRatio() const;
  int selectedCameraIndex() const { return _selectedCameraIndex; }
  bool canSwitchCamera() const { return _cameras.size() >= 2; }
  QObject* notifierObject() const;
  bool showsCapturedImage() const;
  QString capturedImageUrl() const;
  bool isError() const;
  QString errorMessage() const;
  bool isLoading() const;
  bool isInitingCamera() const { return _isInitingCamera; }
  bool isSdkInitialized() const { return _isSdkInitialized; }
  bool hasFrame() const { return static_cast<bool>(_vididCameraImage); }
  const ekyc_sdk::SdkConfig* sdkConfig() const { return _sdkConfig.get(); }
  ekyc_sdk::CardValidation* cardValidation() const { return _cardValidation.get(); }
  double maskLeft() const { return kMaskLeft; }
  double maskTop() const { return kMaskTop; }
  double maskHeight() const { return kMaskHeight; }

  // The first build: the engine configuration for a screen of this size, and the engine.
  Q_INVOKABLE void initVididSDK(double screenWidth, double screenHeight);
  // Tap on the capture button.
  Q_INVOKABLE void takePicture();
  // Tap on the switch-camera icon.
  Q_INVOKABLE void switchCamera();
  // The back icon.
  Q_INVOKABLE void onBackPressed();
  // "Thử lại" after a camera that failed to open.
  Q_INVOKABLE void retryCamera();

  QCoro::Task<void> onNewCameraSelected(CameraDescription description);
  // Opens the camera in use again (a review was closed).
  void onPushNavigatorBack();
  void disposeCamera();

 signals:
  void cameraChanged();
  void viewChanged();

 private:
  friend class OnCardValidationCallback;
  ScreenContext context() const;

  QPointer<EKycStepThreeNotifier> _notifier;
  QPointer<Navigator> _navigator;
  CardSide _side;
  std::vector<CameraDescription> _cameras;
  std::unique_ptr<CameraController> _controller;
  bool _isCameraInitialized = false;
  bool _cameraFailed = false;
  int _selectedCameraIndex = 0;
  bool _isInitingCamera = false;
  bool _isSdkInitialized = false;
  std::shared_ptr<const ekyc_sdk::CameraFrame> _vididCameraImage;
  std::shared_ptr<ekyc_sdk::SdkConfig> _sdkConfig;
  OnCardValidationCallback _callback;
  std::unique_ptr<ekyc_sdk::CardValidation> _cardValidation;
  CameraLifecycleHook* _lifecycle = nullptr;

 public:
  // The engine's callback, as the engine calls it.
  OnCardValidationCallback& validationCallback() { return _callback; }
};

Route makeStepThreeCameraRoute(NotifierRegistry& notifiers, Navigator& navigator, CardSide side);

}  // namespace ekyc
