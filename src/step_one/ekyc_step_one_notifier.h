#pragma once

#include "../apis/models/response/step_one_response_model.h"
#include "../app/change_notifier.h"
#include "../app/navigation/screen_context.h"
#include "../app/platform/camera_facility.h"

#include <QCoroTask>
#include <QString>

#include <optional>
#include <vector>

namespace ekyc {

class NotifierRegistry;

// Step 1 state: the typed phone and ID numbers with their errors, the registration call
// and what it returned. Later steps read it too (pending OTP session, partner code, cameras).
class EKycStepOneNotifier : public ChangeNotifier {
  Q_OBJECT
  Q_PROPERTY(QString phoneNumber READ phoneNumber NOTIFY changed)
  Q_PROPERTY(QString phoneNumberError READ phoneNumberError NOTIFY changed)
  Q_PROPERTY(QString idNumber READ idNumber NOTIFY changed)
  Q_PROPERTY(QString idNumberError READ idNumberError NOTIFY changed)
  Q_PROPERTY(QString partnerCode READ partnerCode NOTIFY changed)
  Q_PROPERTY(bool isLoading READ isLoading NOTIFY changed)

 public:
  static constexpr const char* kPhoneFormatError = "Định dạng số điện thoại không đúng, vui lòng thử lại.";
  static constexpr const char* kIdFormatError = "Số CMND không đúng định dạng";

  explicit EKycStepOneNotifier(NotifierRegistry& registry);

  const QString& phoneNumber() const { return _phoneNumber; }
  const QString& phoneNumberError() const { return _phoneNumberError; }
  const QString& idNumber() const { return _idNumber; }
  const QString& idNumberError() const { return _idNumberError; }
  const QString& partnerCode() const { return _partnerCode; }
  bool isLoading() const { return _isLoading; }

  // Keeps at most 10 characters; the tenth clears the phone error.
  void setPhoneNumber(const QString& text);
  // Keeps at most 12 characters; any keystroke clears the ID error.
  void setIdNumber(const QString& text);
  // On leaving the phone field.
  void validatePhoneNumber();
  // "Tiếp tục": checks both numbers, then registers.
  void onSubmit(ScreenContext context);
  // Registration (changePhone false) or phone replacement (true).
  QCoro::Task<void> callStepOne(ScreenContext context, bool changePhone);

  void setIsLoading(bool value);
  void setStepOneResponseModel(StepOneResponseModel reply);
  void setSessionToConfirmed(const QString& session);
  // Store without notifying.
  void setPartnerCode(const QString& code) { _partnerCode = code; }
  void setCameras(std::vector<CameraDescription> cameras) { _cameras = std::move(cameras); }

  // Reading these before they were set is a programming error (std::logic_error).
  const std::vector<CameraDescription>& cameras() const;
  const StepOneResponseModel& stepOneResponseModel() const;
  const QString& sessionToConfirmed() const;
  bool hasStepOneResponseModel() const { return _stepOneResponseModel.has_value(); }

  // "Gửi lại mã OTP" on the OTP screen, in its two modes.
  QCoro::Task<void> resendOtp(ScreenContext context);
  QCoro::Task<void> resendOtpStepFour(ScreenContext context);

  static bool isValidPhoneNumber(const QString& text);

 private:
  void _showLead02Dialog(ScreenContext context, const QString& phoneDB);
  // False when the resend limit is passed; the OTP screen is then closed.
  bool mayResend(ScreenContext context);

  NotifierRegistry& _registry;
  QString _phoneNumberError;
  QString _phoneNumber;
  QString _partnerCode;
  QString _idNumberError;
  QString _idNumber;
  std::optional<std::vector<CameraDescription>> _cameras;
  bool _isLoading = false;
  std::optional<StepOneResponseModel> _stepOneResponseModel;
  std::optional<QString> _sessionToConfirmed;
};

}  // namespace ekyc
