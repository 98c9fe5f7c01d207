#pragma once

#include "../app/change_notifier.h"
#include "../app/navigation/screen_context.h"
#include "../apis/models/response/capture_front_response_model.h"
#include "card_picture.h"
#include "ekyc_sdk/utils/camera_frame.h"
#include "ekyc_sdk/utils/rgba_image.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

namespace ekyc {

class NotifierRegistry;

// Step 3 state of the ID card captures: what each camera window shows while its crop is
// uploaded, each side's message row, the upload's busy mark, and the last front reading
// (the back review takes the expiry date from it). One instance for the whole flow.
class EKycStepThreeNotifier : public ChangeNotifier {
  Q_OBJECT
  Q_PROPERTY(bool isCapturedFrontImage READ isCapturedFrontImage NOTIFY changed)
  Q_PROPERTY(bool isCapturedBackImage READ isCapturedBackImage NOTIFY changed)
  Q_PROPERTY(QString capturedFrontImageUrl READ capturedFrontImageUrl NOTIFY changed)
  Q_PROPERTY(QString capturedBackImageUrl READ capturedBackImageUrl NOTIFY changed)
  Q_PROPERTY(QString captureFrontCameraErrorMessage READ captureFrontCameraErrorMessage NOTIFY changed)
  Q_PROPERTY(bool isCaptureFrontCameraError READ isCaptureFrontCameraError NOTIFY changed)
  Q_PROPERTY(QString captureBackCameraErrorMessage READ captureBackCameraErrorMessage NOTIFY changed)
  Q_PROPERTY(bool isCaptureBackCameraError READ isCaptureBackCameraError NOTIFY changed)
  Q_PROPERTY(bool isLoading READ isLoading NOTIFY changed)

 public:
  static constexpr const char* kFrontFile = "front.jpg";
  static constexpr const char* kBackFile = "back.jpg";
  static constexpr int kJpegQuality = 100;

  explicit EKycStepThreeNotifier(NotifierRegistry& registry);
  ~EKycStepThreeNotifier() override;

  bool isCapturedFrontImage() const { return _isCapturedFrontImage; }
  const std::optional<ekyc_sdk::RgbaImage>& capturedFrontImage() const { return _capturedFrontImage; }
  bool isCapturedBackImage() const { return _isCapturedBackImage; }
  const std::optional<ekyc_sdk::RgbaImage>& capturedBackImage() const { return _capturedBackImage; }
  // Where the views load the captured crop from (its JPEG); empty without one.
  QString capturedFrontImageUrl() const { return _capturedFrontImageUrl; }
  QString capturedBackImageUrl() const { return _capturedBackImageUrl; }
  const QString& captureFrontCameraErrorMessage() const { return _captureFrontCameraErrorMessage; }
  bool isCaptureFrontCameraError() const { return _isCaptureFrontCameraError; }
  const QString& captureBackCameraErrorMessage() const { return _captureBackCameraErrorMessage; }
  bool isCaptureBackCameraError() const { return _isCaptureBackCameraError; }
  bool isLoading() const { return _isLoading; }
  const std::optional<CaptureFrontResponseModel>& captureFrontResponseModel() const {
    return _captureFrontResponseModel;
  }
  // The private folder of the card pictures (tests read the files in it).
  const CardPictureFolder& pictureFolder() const { return _pictures; }

  void setIsLoading(bool value);
  void setCapturedFrontImage(ekyc_sdk::RgbaImage image);
  void clearCapturedFrontImage();
  void setIsCapturedFrontImage(bool value);
  void setIsCaptureFrontCameraError(bool value);
  void setCaptureFrontCameraErrorMessage(const QString& text);
  void setCapturedBackImage(ekyc_sdk::RgbaImage image);
  void clearCapturedBackImage();
  void setIsCapturedBackImage(bool value);
  void setIsCaptureBackCameraError(bool value);
  void setCaptureBackCameraErrorMessage(const QString& text);
  // Keeps nothing; listeners rebuild.
  void setVididCameraImage(const ekyc_sdk::CameraFrame& frame);

  // Encodes the accepted crop, uploads it and, when the backend has read it, releases the
  // camera (disposeCamera) and opens the review on top of the camera screen; the review's
  // closing, for whatever reason, runs onPushNavigatorBack. A backend "FAIL" goes to the
  // side's message row. Returns when the answer has been handled.
  QCoro::Task<void> uploadImageFront(ScreenContext context, ekyc_sdk::RgbaImage image,
                                     std::function<void()> disposeCamera, std::function<void()> onPushNavigatorBack);
  QCoro::Task<void> uploadImageBack(ScreenContext context, ekyc_sdk::RgbaImage image,
                                    std::function<void()> disposeCamera, std::function<void()> onPushNavigatorBack);

 private:
  std::optional<QString> writePicture(const char* name, const QByteArray& jpeg);
  static void openReview(const ScreenContext& context, const char* screen, const QVariantMap& arguments,
                         std::function<void()> onPushNavigatorBack);

  [[maybe_unused]] NotifierRegistry& _registry;
  bool _isCapturedFrontImage = false;
  std::optional<ekyc_sdk::RgbaImage> _capturedFrontImage;
  QString _capturedFrontImageUrl;
  QByteArray _capturedFrontJpeg;
  bool _isCapturedBackImage = false;
  std::optional<ekyc_sdk::RgbaImage> _capturedBackImage;
  QString _capturedBackImageUrl;
  QByteArray _capturedBackJpeg;
  QString _captureFrontCameraErrorMessage;
  bool _isCaptureFrontCameraError = false;
  QString _captureBackCameraErrorMessage;
  bool _isCaptureBackCameraError = false;
  bool _isLoading = false;
  std::optional<CaptureFrontResponseModel> _captureFrontResponseModel;
  CardPictureFolder _pictures;
  // Counts the uploads begun: an answer that comes after its camera screen has gone and a
  // newer upload has begun leaves that one's marks alone.
  int _uploadsBegun = 0;
};

}  // namespace ekyc
