/*
 * Collects the typed code digit by digit and sends it for confirmation in step one or step four.
 * Both confirmations are coroutines of one shape: check the length, take a new serial, set the
 * busy flag, await the reply, then make sure the notifier and the OTP screen still exist before
 * acting on it. A success leads to a dialog, the next screen or the success screen; a rejection is
 * counted and may close the OTP screen. Both steps share the code, the counters and the busy flag.
 */
#include "ekyc_otp_notifier.h"

#include "../apis/api_error.h"
#include "../apis/api_helper.h"
#include "../apis/step_four_api.h"
#include "../apis/step_one_api.h"
#include "../app/app_data.h"
#include "../app/build_config.h"
#include "../app/host/event_helper.h"
#include "../app/log.h"
#include "../app/navigation/step_routing.h"
#include "../app/notifier_registry.h"
#include "../app/screen_routes.h"
#include "../components/alert_dialog.h"
#include "../components/open_url.h"
#include "../components/toast_helper.h"
#include "../step_one/ekyc_step_one_notifier.h"
#include "../success/success_route.h"

#include <QPointer>

namespace ekyc {

EKycOTPNotifier::EKycOTPNotifier(NotifierRegistry& registry) : _registry(registry) {}

// Input after the sixth digit is dropped, though listeners are still told. otp1 is set only when
// the length becomes 1: typing 4 and then 7 gives otp "47" and otp1 "4".
void EKycOTPNotifier::setOtp(const QString& digit) {
  if (_otp.size() < 6) _otp += digit;
  if (_otp.size() == 6) _isOtpComplete = true;
  if (_otp.size() == 1) _otp1 = digit;
  notifyListeners();
}

// The complete flag falls whatever the length, since a code that has just lost a digit has at most
// five. An empty code is left as it is.
void EKycOTPNotifier::subStractOtp() {
  _isOtpComplete = false;
  if (!_otp.isEmpty()) _otp.chop(1);
  notifyListeners();
}

void EKycOTPNotifier::clearOtp() {
  _otp.clear();
  _otp1.clear();
  notifyListeners();
}

// The new serial outdates a confirmation still under way. clearOtp comes last because it notifies,
// so listeners see the counters and the busy flag already reset.
void EKycOTPNotifier::clearData() {
  ++_confirmationSerial;
  _wrongOtpCount = 0;
  _resendOtpCount = 0;
  _isLoading = false;
  clearOtp();
}

void EKycOTPNotifier::setIsLoading(bool value) {
  _isLoading = value;
  notifyListeners();
}

void EKycOTPNotifier::increaseWrongOtpCount(ScreenContext context) {
  ++_wrongOtpCount;
  if (_wrongOtpCount > kLimit) {
    // The notifier outlives the screen, so without this reset the next OTP screen would close at
    // its first rejected code.
    _wrongOtpCount = 0;
    ToastHelper::showError(QString::fromUtf8(kLimitMessage));
    // The OTP screen itself goes; the toast above it stays until its timer.
    context.close();
  }
  notifyListeners();
}

bool EKycOTPNotifier::screenLeft(const ScreenContext& context, const QString& status) {
  if (context.isOnStack()) return false;
  appLog(QString::fromLatin1("OTP: the screen has gone; its reply is ignored: ") + status);
  return true;
}

// Refused attempts are counted too and the counter is not reset here: calls one to three return
// true, the fourth and later ones false, until clearData runs.
bool EKycOTPNotifier::increaseResendOtpCount() {
  ++_resendOtpCount;
  const bool allowed = _resendOtpCount <= kLimit;
  if (!allowed) ToastHelper::showError(QString::fromUtf8(kLimitMessage));
  notifyListeners();
  return allowed;
}

QCoro::Task<void> EKycOTPNotifier::stepOneConfirmOTP(ScreenContext context) {
  // The length is tested on the code itself before the serial and the busy flag change, so a short
  // code sends nothing and leaves a running confirmation alone.
  if (_otp.size() != 6) {
    ToastHelper::showError(QString::fromUtf8(kLengthMessage));
    co_return;
  }
  // The notifier may be destroyed while the reply is awaited; self is then null and has to be
  // tested before any member is touched.
  QPointer<EKycOTPNotifier> self(this);
  const int serial = ++_confirmationSerial;
  _isLoading = true;
  notifyListeners();
  auto& stepOne = _registry.get<EKycStepOneNotifier>();
  StepOneConfirmOTPResponseModel reply;
  try {
    reply = co_await StepOneApi::stepOneConfirmOtp(stepOne.phoneNumber(), stepOne.idNumber(),
                                                   stepOne.sessionToConfirmed(), _otp, stepOne.partnerCode());
  } catch (const std::exception& error) {
    // The request layer has shown what the applicant needs; the button stays busy until "Quay lại".
    appLog(QString::fromLatin1("OTP: confirmation failed: ") + QString::fromUtf8(error.what()));
    co_return;
  }
  if (!self) co_return;
  if (screenLeft(context, reply.status)) {
    // Suppose this request took serial 4 and clearData raised it to 5: the flag now belongs to
    // whatever came later and is left alone. If the serial is still 4, nobody else will free the
    // flag, so it is done here.
    if (serial == _confirmationSerial) setIsLoading(false);
    co_return;
  }
  // Cleared before the result is looked at, so a rejected code has to be typed afresh.
  clearOtp();
  if (reply.isSuccess()) {
    // A successful status alone does not lead onwards: these two codes end in a dialog over the
    // OTP screen, and any other code also needs a token in the reply.
    if (reply.code == QLatin1String("LEAD-04")) {
      _showMyDialog(context);
    } else if (reply.code == QLatin1String("LEAD-05")) {
      _showMyDialogWithMessage(context, reply.message);
    } else {
      try {
        EventHelper::registerEventOnly(QString::fromLatin1("REGISTER_eKYC_OTP"));
        if (!reply.data.jwt.isEmpty()) {
          // Stored before navigating, so the token is already in AppData when the next screen is
          // created.
          AppData::instance().setValue(QString::fromLatin1(AppData::kJwtKey), reply.data.jwt);
          navigateLastStep(context, reply.data.lastStep, reply.data.type);
        } else {
          ToastHelper::showError(QString::fromUtf8(kNoTokenMessage));
        }
      } catch (const std::exception& error) {
        appLog(QString::fromLatin1("OTP: could not go on: ") + QString::fromUtf8(error.what()));
        ToastHelper::showError(QString::fromUtf8(kNoTokenMessage));
      }
    }
  } else {
    increaseWrongOtpCount(context);
  }
  setIsLoading(false);
}

// Differs from step one on failure: the busy flag is released so that the code can be sent again,
// and the typed code is kept for it.
QCoro::Task<void> EKycOTPNotifier::stepFourConfirmOTP(ScreenContext context) {
  if (_otp.size() != 6) {
    ToastHelper::showError(QString::fromUtf8(kLengthMessage));
    notifyListeners();
    co_return;
  }
  QPointer<EKycOTPNotifier> self(this);
  const int serial = ++_confirmationSerial;
  _isLoading = true;
  notifyListeners();
  FinishResponseModel reply;
  try {
    reply = co_await StepFourApi::stepFourConfirmOtp(_registry.get<EKycStepOneNotifier>().sessionToConfirmed(), _otp);
  } catch (const std::exception& error) {
    appLog(QString::fromLatin1("OTP: final confirmation failed: ") + QString::fromUtf8(error.what()));
    // The account may have been opened although its answer was lost. "Tiếp tục" is free again to
    // send the same code, which the backend answers with the same result; going back would ask
    // for a new code, which an opened account no longer gets.
    if (!self || serial != _confirmationSerial) co_return;
    // The generic message is only for failures the request layer has not already reported, so the
    // applicant does not get two toasts for one error, and it is left out once the screen has
    // gone.
    if (!requestLayerToldApplicant(error) && !screenLeft(context, QString())) ToastHelper::showError(QString::fromUtf8(ApiHelper::kGenericError));
    setIsLoading(false);
    co_return;
  }
  if (!self) co_return;
  if (screenLeft(context, reply.status)) {
    if (serial == _confirmationSerial) setIsLoading(false);
    co_return;
  }
  if (reply.isSuccess()) {
    EventHelper::registerEventOnly(QString::fromLatin1("REGISTER_eKYC_CONFIRM_OTP"));
    if (context) pushSuccessScreen(*context.navigator, reply);
  } else {
    increaseWrongOtpCount(context);
  }
  setIsLoading(false);
}

// Without a target for this step and type, or without a live context, the OTP screen stays. The
// entry to replace is found by its route id, so it need not be the topmost one.
void EKycOTPNotifier::navigateLastStep(ScreenContext context, const QString& lastStep, const QString& type) {
  const auto target = routeAfterOtp(lastStep, type);
  if (!target || !context) return;
  context.navigator->replaceEntryNamed(context.routeId, target->screen, target->arguments);
}

void EKycOTPNotifier::_showMyDialog(ScreenContext context) {
  if (!context) return;
  showAlertDialog(*context.navigator, QStringLiteral("dialog_lead_04"), QStringLiteral("Thông báo"),
                  {QStringLiteral("Quý khách đã sở hữu tài khoản Zabrel Ixo, vui lòng đăng nhập Zabrel Ixo để thực "
                                  "hiện mở tài khoản mới."),
                   QStringLiteral("Trường hợp quên thông tin, Quý khách vui lòng liên hệ hotline ") +
                       QString::fromUtf8(build_config::kSupportHotline) +
                       QStringLiteral(" hoặc ra chi nhánh gần nhất để được hỗ trợ.")},
                  {{QStringLiteral("Đồng ý"), {}}});
}

void EKycOTPNotifier::_showMyDialogWithMessage(ScreenContext context, const QString& message) {
  if (!context) return;
  // The button may be pressed after the notifier has been destroyed, so the callback holds a
  // QPointer instead of this.
  QPointer<EKycOTPNotifier> self(this);
  showAlertDialog(*context.navigator, QStringLiteral("dialog_lead_05"), QStringLiteral("Thông báo"), {message},
                  {{QStringLiteral("Đồng ý"), [self] {
                      if (self) self->openUrl();
                    }}});
}

void EKycOTPNotifier::openUrl() {
  openUrlOrShowToast(QUrl(QString::fromUtf8(build_config::kAppDownloadUrl)), QStringLiteral("Lỗi không tìm thấy Zabrel IXO"));
}

}  // namespace ekyc
