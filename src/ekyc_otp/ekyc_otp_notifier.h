#pragma once

#include "../app/change_notifier.h"
#include "../app/navigation/screen_context.h"

#include <QCoroTask>
#include <QString>

namespace ekyc {

class NotifierRegistry;

// The OTP being typed, the confirmation's busy flag, and the wrong-code and resend
// counters; one instance for the run, so the counters carry over to step 4's OTP screen.
class EKycOTPNotifier : public ChangeNotifier {
  Q_OBJECT
  Q_PROPERTY(QString otp READ otp NOTIFY changed)
  Q_PROPERTY(QString otp1 READ otp1 NOTIFY changed)
  Q_PROPERTY(bool isOtpComplete READ isOtpComplete NOTIFY changed)
  Q_PROPERTY(bool isLoading READ isLoading NOTIFY changed)
  Q_PROPERTY(int wrongOtpCount READ wrongOtpCount NOTIFY changed)
  Q_PROPERTY(int resendOtpCount READ resendOtpCount NOTIFY changed)

 public:
  static constexpr int kLimit = 3;
  static constexpr const char* kLimitMessage = "Quý khách thực hiện quá số lần cho phép, vui lòng thực hiện lại.";
  static constexpr const char* kLengthMessage = "Mã OTP phải có độ dài 6 ký tự.";
  static constexpr const char* kNoTokenMessage = "Có lỗi xảy ra, vui lòng thử lại sau";

  explicit EKycOTPNotifier(NotifierRegistry& registry);

  const QString& otp() const { return _otp; }
  const QString& otp1() const { return _otp1; }
  bool isOtpComplete() const { return _isOtpComplete; }
  bool isLoading() const { return _isLoading; }
  int wrongOtpCount() const { return _wrongOtpCount; }
  int resendOtpCount() const { return _resendOtpCount; }

  void setOtp(const QString& digit);
  void subStractOtp();
  void clearOtp();
  // "Quay lại": counters and busy flag back to the start, code cleared.
  void clearData();
  void setIsLoading(bool value);

  // The fourth rejected code resets the counter, shows the limit and closes the OTP screen.
  void increaseWrongOtpCount(ScreenContext context);
  // False (with the limit toast) from the fourth resend on.
  bool increaseResendOtpCount();

  QCoro::Task<void> stepOneConfirmOTP(ScreenContext context);
  QCoro::Task<void> stepFourConfirmOTP(ScreenContext context);
  // Replaces the OTP screen with the screen the step code leads to.
  void navigateLastStep(ScreenContext context, const QString& lastStep, const QString& type);

  void _showMyDialog(ScreenContext context);
  void _showMyDialogWithMessage(ScreenContext context, const QString& message);
  void openUrl();

 private:
  // A reply for an OTP screen that has gone ("Quay lại", a limit) is logged and dropped.
  bool screenLeft(const ScreenContext& context, const QString& status);

  NotifierRegistry& _registry;
  int _wrongOtpCount = 0;
  int _resendOtpCount = 0;
  bool _isLoading = false;
  QString _otp;
  QString _otp1;
  bool _isOtpComplete = false;
  // Counts confirmations and resets, so a dropped late reply frees the busy flag only when
  // nothing newer has set it since.
  int _confirmationSerial = 0;
};

}  // namespace ekyc
