#include "ekyc_step_one_notifier.h"

#include "../apis/api_error.h"
#include "../apis/step_four_api.h"
#include "../apis/step_one_api.h"
#include "../app/app_data.h"
#include "../app/host/event_helper.h"
#include "../app/log.h"
#include "../app/notifier_registry.h"
#include "../app/screen_routes.h"
#include "../components/alert_dialog.h"
#include "../components/toast_helper.h"
#include "../ekyc_otp/ekyc_otp_notifier.h"

#include <QPointer>
#include <QRegularExpression>

#include <stdexcept>

namespace ekyc {

EKycStepOneNotifier::EKycStepOneNotifier(NotifierRegistry& registry) : _registry(registry) {}

bool EKycStepOneNotifier::isValidPhoneNumber(const QString& text) {
  static const QRegularExpression pattern(QStringLiteral("^[0]{1,1}[1-9]{1,1}[0-9]{8,8}$"));
  return text.size() == 10 && pattern.match(text).hasMatch();
}

void EKycStepOneNotifier::setPhoneNumber(const QString& text) {
  if (text.size() <= 10) _phoneNumber = text;
  if (text.size() == 10) {
    _phoneNumberError.clear();
    notifyListeners();
  }
}

void EKycStepOneNotifier::setIdNumber(const QString& text) {
  _idNumberError.clear();
  if (text.size() <= 12) _idNumber = text;
  if (text.size() == 12) notifyListeners();
}

void EKycStepOneNotifier::validatePhoneNumber() {
  if (isValidPhoneNumber(_phoneNumber)) return;
  _phoneNumberError = QString::fromUtf8(kPhoneFormatError);
  notifyListeners();
}

void EKycStepOneNotifier::onSubmit(ScreenContext context) {
  if (!isValidPhoneNumber(_phoneNumber)) {
    _phoneNumberError = QString::fromUtf8(kPhoneFormatError);
    notifyListeners();
    return;
  }
  if (_idNumber.size() == 12 || _idNumber.size() == 9) {
    callStepOne(context, false);
    return;
  }
  _idNumberError = QString::fromUtf8(kIdFormatError);
  notifyListeners();
}

QCoro::Task<void> EKycStepOneNotifier::callStepOne(ScreenContext context, bool changePhone) {
  QPointer<EKycStepOneNotifier> self(this);
  setIsLoading(true);
  try {
    // One co_await per statement: this compiler mishandles temporaries of a co_await
    // inside a conditional expression.
    StepOneResponseModel reply;
    if (changePhone) {
      reply = co_await StepOneApi::stepOneSubmitChangePhoneNumber(_phoneNumber, _idNumber, _partnerCode);
    } else {
      reply = co_await StepOneApi::stepOneSubmit(_phoneNumber, _idNumber, _partnerCode);
    }
    if (!self) co_return;
    if (reply.isSuccess()) {
      EventHelper::registerEventOnly(QString::fromLatin1("REGISTER_eKYC_ACCOUNT_INPUT"));
      const QString code = reply.code;
      if (code == QLatin1String("LEAD-09") || code == QLatin1String("LEAD-01")) {
        setSessionToConfirmed(reply.data.sessionToConfirmed);
        setStepOneResponseModel(reply);
        if (context) {
          context.navigator->pushNamed(QString::fromLatin1(route_name::kOtp),
                                       {{QString::fromLatin1("otpType"), QString::fromLatin1("OTP_STEP_ONE")},
                                        {QString::fromLatin1("leadCode"), code}});
        }
      } else if (code == QLatin1String("LEAD-02")) {
        _showLead02Dialog(context, reply.data.phoneDB);
      } else if (!reply.data.jwt.isEmpty()) {
        setSessionToConfirmed(reply.data.sessionToConfirmed);
        AppData::instance().setValue(QString::fromLatin1(AppData::kJwtKey), reply.data.jwt);
        setStepOneResponseModel(std::move(reply));
        if (context) {
          context.navigator->pushNamed(QString::fromLatin1(route_name::kStepTwo),
                                       {{QString::fromLatin1("lastStep"), QString()}});
        }
      }
    } else {
      ToastHelper::showError(reply.message);
    }
  } catch (const std::exception& error) {
    appLog(QString::fromLatin1("STEP-ONE: registration failed: ") + QString::fromUtf8(error.what()));
  }
  if (self) setIsLoading(false);
}

void EKycStepOneNotifier::_showLead02Dialog(ScreenContext context, const QString& phoneDB) {
  if (!context) return;
  QPointer<EKycStepOneNotifier> self(this);
  showAlertDialog(*context.navigator, QStringLiteral("alert_dialog_lead_02"), QStringLiteral("Thông báo"),
                  {QStringLiteral("Quý khách đã có bản ghi trước đó với số điện thoại ") + phoneDB +
                   QStringLiteral(", quý khách có chắc muốn thay đổi số điện thoại không?")},
                  {{QStringLiteral("Sử dụng SĐT mới"),
                    [self, context] {
                      if (self) self->callStepOne(context, true);
                    }},
                   {QStringLiteral("Tiếp tục sử dụng SĐT cũ"), {}}});
}

void EKycStepOneNotifier::setIsLoading(bool value) {
  _isLoading = value;
  notifyListeners();
}

void EKycStepOneNotifier::setStepOneResponseModel(StepOneResponseModel reply) {
  _stepOneResponseModel = std::move(reply);
  notifyListeners();
}

void EKycStepOneNotifier::setSessionToConfirmed(const QString& session) {
  _sessionToConfirmed = session;
  notifyListeners();
}

const std::vector<CameraDescription>& EKycStepOneNotifier::cameras() const {
  if (!_cameras) throw std::logic_error("EKycStepOneNotifier: cameras read before the step 1 screen set them");
  return *_cameras;
}

const StepOneResponseModel& EKycStepOneNotifier::stepOneResponseModel() const {
  if (!_stepOneResponseModel) throw std::logic_error("EKycStepOneNotifier: no registration reply yet");
  return *_stepOneResponseModel;
}

const QString& EKycStepOneNotifier::sessionToConfirmed() const {
  if (!_sessionToConfirmed) throw std::logic_error("EKycStepOneNotifier: no OTP session yet");
  return *_sessionToConfirmed;
}

bool EKycStepOneNotifier::mayResend(ScreenContext context) {
  if (_registry.get<EKycOTPNotifier>().increaseResendOtpCount()) return true;
  // The limit toast stays on screen; the OTP screen below it goes.
  context.close();
  return false;
}

QCoro::Task<void> EKycStepOneNotifier::resendOtp(ScreenContext context) {
  if (!mayResend(context)) co_return;
  try {
    const StepOneResponseModel reply = co_await StepOneApi::stepOneSubmit(_phoneNumber, _idNumber, _partnerCode);
    if (!reply.isSuccess()) ToastHelper::showError(reply.message);
  } catch (const std::exception& error) {
    appLog(QString::fromLatin1("STEP-ONE: OTP resend failed: ") + QString::fromUtf8(error.what()));
  }
}

QCoro::Task<void> EKycStepOneNotifier::resendOtpStepFour(ScreenContext context) {
  if (!mayResend(context)) co_return;
  QPointer<EKycStepOneNotifier> self(this);
  try {
    const StepOneResponseModel reply = co_await StepFourApi::registerOTPFinalStep();
    if (!self) co_return;
    if (reply.isSuccess()) {
      setSessionToConfirmed(reply.data.sessionToConfirmed);
      EventHelper::registerEventOnly(QString::fromLatin1("REGISTER_eKYC_CONFIRM_OTP_RESEND"));
    } else {
      ToastHelper::showError(reply.message);
    }
  } catch (const std::exception& error) {
    appLog(QString::fromLatin1("STEP-ONE: final OTP resend failed: ") + QString::fromUtf8(error.what()));
  }
}

}  // namespace ekyc
