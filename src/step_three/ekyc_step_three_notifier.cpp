#include "ekyc_step_three_notifier.h"

#include "../apis/api_error.h"
#include "../apis/step_three_api.h"
#include "../app/log.h"
#include "step_three_routes.h"

namespace ekyc {

EKycStepThreeNotifier::EKycStepThreeNotifier(NotifierRegistry& registry) : _registry(registry) {}
// The card pictures do not outlive the flow: the folder goes with `_pictures`, the views'
// copies here.
EKycStepThreeNotifier::~EKycStepThreeNotifier() { CardPictureProvider::forgetAll(); }

void EKycStepThreeNotifier::setIsLoading(bool value) {
  _isLoading = value;
  notifyListeners();
}

void EKycStepThreeNotifier::setCapturedFrontImage(ekyc_sdk::RgbaImage image) {
  _capturedFrontJpeg = encodeJpeg(image, kJpegQuality);
  _capturedFrontImageUrl = CardPictureProvider::publish(QStringLiteral("front"), _capturedFrontJpeg);
  _capturedFrontImage = std::move(image);
  _isCapturedFrontImage = true;
  notifyListeners();
}

void EKycStepThreeNotifier::clearCapturedFrontImage() {
  _capturedFrontImage.reset();
  _capturedFrontImageUrl.clear();
  _capturedFrontJpeg.clear();
  _isCapturedFrontImage = false;
  notifyListeners();
}

void EKycStepThreeNotifier::setIsCapturedFrontImage(bool value) {
  _isCapturedFrontImage = value;
  notifyListeners();
}

void EKycStepThreeNotifier::setIsCaptureFrontCameraError(bool value) {
  _isCaptureFrontCameraError = value;
  notifyListeners();
}

void EKycStepThreeNotifier::setCaptureFrontCameraErrorMessage(const QString& text) {
  _captureFrontCameraErrorMessage = text;
  notifyListeners();
}

void EKycStepThreeNotifier::setCapturedBackImage(ekyc_sdk::RgbaImage image) {
  _capturedBackJpeg = encodeJpeg(image, kJpegQuality);
  _capturedBackImageUrl = CardPictureProvider::publish(QStringLiteral("back"), _capturedBackJpeg);
  _capturedBackImage = std::move(image);
  _isCapturedBackImage = true;
  notifyListeners();
}

void EKycStepThreeNotifier::clearCapturedBackImage() {
  _capturedBackImage.reset();
  _capturedBackImageUrl.clear();
  _capturedBackJpeg.clear();
  _isCapturedBackImage = false;
  notifyListeners();
}

void EKycStepThreeNotifier::setIsCapturedBackImage(bool value) {
  _isCapturedBackImage = value;
  notifyListeners();
}

void EKycStepThreeNotifier::setIsCaptureBackCameraError(bool value) {
  _isCaptureBackCameraError = value;
  notifyListeners();
}

void EKycStepThreeNotifier::setCaptureBackCameraErrorMessage(const QString& text) {
  _captureBackCameraErrorMessage = text;
  notifyListeners();
}

void EKycStepThreeNotifier::setVididCameraImage(const ekyc_sdk::CameraFrame&) { notifyListeners(); }

std::optional<QString> EKycStepThreeNotifier::writePicture(const char* name, const QByteArray& jpeg) {
  if (jpeg.isEmpty()) return std::nullopt;
  return _pictures.write(QString::fromLatin1(name), jpeg);
}

void EKycStepThreeNotifier::openReview(const ScreenContext& context, const char* screen, const QVariantMap& arguments,
                                       std::function<void()> onPushNavigatorBack) {
  if (!context.isOnStack()) return;
  Route route = context.navigator->makeRoute(QString::fromLatin1(screen), arguments);
  route.onClosed = std::move(onPushNavigatorBack);
  context.navigator->push(std::move(route));
}

QCoro::Task<void> EKycStepThreeNotifier::uploadImageFront(ScreenContext context, ekyc_sdk::RgbaImage image,
                                                          std::function<void()> disposeCamera,
                                                          std::function<void()> onPushNavigatorBack) {
  const int upload = ++_uploadsBegun;
  setIsLoading(true);
  setCapturedFrontImage(std::move(image));  // encodes it as JPEG
  const QByteArray jpeg = _capturedFrontJpeg;
  const QString pictureUrl = _capturedFrontImageUrl;
  try {
    const auto file = writePicture(kFrontFile, jpeg);
    if (!file) throw ApiError(ApiError::Kind::LocalFile, QStringLiteral("the front picture could not be written"));
    auto answer = co_await StepThreeApi::uploadFront(*file);
    _captureFrontResponseModel = answer;
    if (!context.isOnStack()) {
      // The camera screen is gone: its reply opens nothing.
      if (upload != _uploadsBegun) co_return;
      clearCapturedFrontImage();
    } else if (answer.status.compare(QLatin1String("FAIL"), Qt::CaseInsensitive) == 0) {
      clearCapturedFrontImage();
      setCaptureFrontCameraErrorMessage(answer.message);
      setIsCaptureFrontCameraError(true);
    } else {
      clearCapturedFrontImage();
      setCaptureFrontCameraErrorMessage(QString());
      setIsCaptureFrontCameraError(false);
      if (disposeCamera) disposeCamera();
      openReview(context, route_name::kStepThreeFrontCameraReview,
                 {{QStringLiteral("image"), pictureUrl},
                  {QStringLiteral("name"), answer.data.name},
                  {QStringLiteral("pid"), answer.data.pid},
                  {QStringLiteral("dob"), answer.data.dob}},
                 std::move(onPushNavigatorBack));
    }
  } catch (const std::exception& error) {
    appLog(QStringLiteral("Upload front image failed: ") + QString::fromUtf8(error.what()));
    clearCapturedFrontImage();
  }
  setIsLoading(false);
}

QCoro::Task<void> EKycStepThreeNotifier::uploadImageBack(ScreenContext context, ekyc_sdk::RgbaImage image,
                                                         std::function<void()> disposeCamera,
                                                         std::function<void()> onPushNavigatorBack) {
  const int upload = ++_uploadsBegun;
  setIsLoading(true);
  setCapturedBackImage(std::move(image));  // encodes it as JPEG
  const QByteArray jpeg = _capturedBackJpeg;
  const QString pictureUrl = _capturedBackImageUrl;
  try {
    const auto file = writePicture(kBackFile, jpeg);
    if (!file) throw ApiError(ApiError::Kind::LocalFile, QStringLiteral("the back picture could not be written"));
    auto answer = co_await StepThreeApi::uploadBack(*file);
    if (!context.isOnStack()) {
      if (upload != _uploadsBegun) co_return;
      clearCapturedBackImage();
    } else if (answer.status == QLatin1String("FAIL")) {
      clearCapturedBackImage();
      setCaptureBackCameraErrorMessage(answer.message);
      setIsCaptureBackCameraError(true);
    } else {
      clearCapturedBackImage();
      setCaptureBackCameraErrorMessage(QString());
      setIsCaptureBackCameraError(false);
      if (disposeCamera) disposeCamera();
      const QString doe = _captureFrontResponseModel ? _captureFrontResponseModel->data.doe : QString();
      openReview(context, route_name::kStepThreeBackCameraReview,
                 {{QStringLiteral("image"), pictureUrl},
                  {QStringLiteral("issueDate"), answer.data.issueDate},
                  {QStringLiteral("doe"), doe},
                  {QStringLiteral("issueLoc"), answer.data.issueLoc},
                  {QStringLiteral("type"), answer.data.type}},
                 std::move(onPushNavigatorBack));
    }
  } catch (const std::exception& error) {
    appLog(QStringLiteral("Upload back image failed: ") + QString::fromUtf8(error.what()));
    clearCapturedBackImage();
  }
  setIsLoading(false);
}

}  // namespace ekyc
