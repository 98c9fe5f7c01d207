#include "ekyc_otp_screen.h"

#include "../app/log.h"
#include "../app/notifier_registry.h"
#include "../app/platform/camera/app_lifecycle.h"
#include "../app/screen_routes.h"
#include "../step_one/ekyc_step_one_notifier.h"
#include "ekyc_otp_notifier.h"

#include <algorithm>

namespace ekyc {

EKycOtpState::EKycOtpState(NotifierRegistry& notifiers, Navigator& navigator, QString otpType, QString leadCode)
    : _otp(&notifiers.get<EKycOTPNotifier>()),
      _stepOne(&notifiers.get<EKycStepOneNotifier>()),
      _navigator(&navigator),
      _otpType(std::move(otpType)),
      _leadCode(std::move(leadCode)),
      _firstBoxText(_otp->otp1()) {
  _timer.setInterval(1000);
  connect(&_timer, &QTimer::timeout, this, &EKycOtpState::secondElapsed);
  _timer.start();
  connect(_otp, &ChangeNotifier::changed, this, &EKycOtpState::viewChanged);
  connect(_stepOne, &ChangeNotifier::changed, this, &EKycOtpState::viewChanged);
  connect(&AppLifecycle::instance(), &AppLifecycle::stateChanged, this, &EKycOtpState::appStateChanged);
}

QObject* EKycOtpState::notifierObject() const { return _otp.data(); }

ScreenContext EKycOtpState::context() const {
  return ScreenContext::of(_navigator, this);
}

void EKycOtpState::secondElapsed() {
  if (_awaySince.isValid()) ++_secondsCountedAway;
  countDown(1);
}

void EKycOtpState::countDown(int seconds) {
  _countdown = std::max(0, _countdown - seconds);
  if (_countdown == 0) {
    _canResend = true;
    _timer.stop();
  }
  emit tick();
}

// A phone suspends an app in the background (the applicant reading the SMS elsewhere) and
// its timer misses those seconds; on return the countdown makes up what it missed.
void EKycOtpState::appStateChanged(Qt::ApplicationState state) {
  if (state != Qt::ApplicationActive) {
    if (!_awaySince.isValid()) {
      _awaySince.start();
      _secondsCountedAway = 0;
    }
    return;
  }
  if (!_awaySince.isValid()) return;
  const int missed = static_cast<int>(_awaySince.elapsed() / 1000) - _secondsCountedAway;
  _awaySince.invalidate();
  if (_countdown == 0) return;
  _timer.start();  // afresh: a tick held back by the suspension would count twice
  if (missed > 0) countDown(missed);
}

QString EKycOtpState::countdownRichText() const {
  return QStringLiteral("Mã OTP sẽ hết hạn sau<font color=\"#E10700\"> %1 </font>giây").arg(_countdown);
}

QString EKycOtpState::phoneT24() const {
  return _stepOne && _stepOne->hasStepOneResponseModel() ? _stepOne->stepOneResponseModel().data.phoneT24 : QString();
}

QString EKycOtpState::explanationRichText() const {
  const QString phone = phoneT24().toHtmlEscaped();
  if (explanationCentred()) {
    return QStringLiteral("Mã OTP đã được gửi về số điện thoại ") + phone + QStringLiteral(" Vui lòng nhập để tiếp tục");
  }
  const QString bold = QStringLiteral("<b>") + phone + QStringLiteral("</b>");
  // The two blanks before the first number are part of the text; keep them in rich text too.
  return QStringLiteral("Quý khách đã có thông tin đăng ký ở Zabrel với số điện thoại &nbsp;") + bold +
         QStringLiteral(" vui lòng nhập mã xác thực OTP được gửi về số điện thoại này. Số điện thoại ") + bold +
         QStringLiteral(" sẽ được sử dụng để đăng ký các dịch vụ mà quý khách thực hiện trong giao dịch này. Nếu quý "
                        "khách muốn sử dụng số điện thoại mới, vui lòng tới chi nhánh gần nhất để được hỗ trợ");
}

void EKycOtpState::resend() {
  if (!_canResend || !_stepOne) return;
  _countdown = kCountdownSeconds;
  _canResend = false;
  _timer.start();
  emit tick();
  if (_otpType == QLatin1String(kStepFourMode)) {
    _stepOne->resendOtpStepFour(context());
  } else {
    _stepOne->resendOtp(context());
  }
}

void EKycOtpState::back() {
  // At the end of step 4 the confirmation under way may open the account: its answer must still
  // find this screen, to show the success and hand the result to the host, so the way back waits
  // for it (the request's time limit bounds the wait; "Tiếp tục" shows it running).
  if (_otp && _otpType == QLatin1String(kStepFourMode) && _otp->isLoading()) return;
  if (_otp) _otp->clearData();
  context().close();
}

void EKycOtpState::confirm() {
  if (!_otp || !_otp->isOtpComplete() || _otp->isLoading()) return;
  if (_otpType == QLatin1String(kStepFourMode)) {
    appLog(QStringLiteral("Step four confirm OTP"));
    _otp->stepFourConfirmOTP(context());
  } else {
    _otp->stepOneConfirmOTP(context());
  }
}

int EKycOtpState::boxChanged(int box, const QString& text) {
  if (!_otp) return -1;
  if (text.size() == 1) {
    _otp->setOtp(text);
    return box < 5 ? box + 1 : -1;
  }
  if (text.isEmpty()) {
    _otp->subStractOtp();
    return box > 0 ? box - 1 : -1;
  }
  return -1;
}

Route makeOtpRoute(NotifierRegistry& notifiers, Navigator& navigator, const QVariantMap& arguments) {
  Route route;
  route.name = QString::fromLatin1(route_name::kOtp);
  route.source = QUrl(QStringLiteral("qrc:/ekyc/ekyc_otp/qml/EKycOtp.qml"));
  auto* state = new EKycOtpState(notifiers, navigator, arguments.value(QStringLiteral("otpType")).toString(),
                                 arguments.value(QStringLiteral("leadCode")).toString());
  route.screenState = state;
  // The back gesture leaves as "Quay lại" does: a code, a busy button or counters left in the
  // notifier would otherwise greet the next OTP screen (its first box, a code that takes no
  // new digits).
  route.onBack = backRunning(state, &EKycOtpState::back);
  return route;
}

}  // namespace ekyc
