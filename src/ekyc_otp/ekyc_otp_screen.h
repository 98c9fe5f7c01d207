#pragma once

#include "../app/navigation/route.h"
#include "../app/navigation/screen_context.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>

namespace ekyc {

class EKycOTPNotifier;
class EKycStepOneNotifier;
class NotifierRegistry;

// State of the OTP screen, in step 1 mode ("OTP_STEP_ONE") or step 4 mode ("OTP_STEP_FOUR"):
// the 180-second countdown before a resend is allowed, and the screen's actions.
class EKycOtpState : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString otpType READ otpType CONSTANT)
  Q_PROPERTY(QString leadCode READ leadCode CONSTANT)
  Q_PROPERTY(int countdown READ countdown NOTIFY tick)
  Q_PROPERTY(bool canResend READ canResend NOTIFY tick)
  Q_PROPERTY(QString countdownRichText READ countdownRichText NOTIFY tick)
  Q_PROPERTY(QString explanationRichText READ explanationRichText NOTIFY viewChanged)
  Q_PROPERTY(bool explanationCentred READ explanationCentred CONSTANT)
  Q_PROPERTY(QObject* notifier READ notifierObject CONSTANT)
  Q_PROPERTY(QString firstBoxText READ firstBoxText CONSTANT)

 public:
  static constexpr int kCountdownSeconds = 180;
  static constexpr const char* kStepOneMode = "OTP_STEP_ONE";
  static constexpr const char* kStepFourMode = "OTP_STEP_FOUR";

  EKycOtpState(NotifierRegistry& notifiers, Navigator& navigator, QString otpType, QString leadCode);

  const QString& otpType() const { return _otpType; }
  const QString& leadCode() const { return _leadCode; }
  int countdown() const { return _countdown; }
  bool canResend() const { return _canResend; }
  QString countdownRichText() const;
  QString explanationRichText() const;
  bool explanationCentred() const { return _leadCode == QLatin1String("LEAD-01"); }
  QObject* notifierObject() const;
  QString firstBoxText() const { return _firstBoxText; }

  // One second of the countdown (the screen's timer calls it every second).
  Q_INVOKABLE void secondElapsed();
  // "Gửi lại mã OTP": inert until the countdown has run out.
  Q_INVOKABLE void resend();
  // "Quay lại": counters reset, this screen closes.
  Q_INVOKABLE void back();
  // "Tiếp tục".
  Q_INVOKABLE void confirm();
  // A box changed to `text`; returns the box that takes the focus next, or -1.
  Q_INVOKABLE int boxChanged(int box, const QString& text);

 signals:
  void tick();
  void viewChanged();

 private:
  ScreenContext context() const;
  QString phoneT24() const;
  void countDown(int seconds);
  void appStateChanged(Qt::ApplicationState state);

  QPointer<EKycOTPNotifier> _otp;
  QPointer<EKycStepOneNotifier> _stepOne;
  QPointer<Navigator> _navigator;
  QString _otpType;
  QString _leadCode;
  QString _firstBoxText;
  int _countdown = kCountdownSeconds;
  bool _canResend = false;
  QTimer _timer{this};
  // While the app is away: since when, and the seconds the timer counted meanwhile.
  QElapsedTimer _awaySince;
  int _secondsCountedAway = 0;
};

Route makeOtpRoute(NotifierRegistry& notifiers, Navigator& navigator, const QVariantMap& arguments);

}  // namespace ekyc
