#pragma once

#include "../app/navigation/route.h"
#include "../app/navigation/screen_context.h"

#include <QObject>
#include <QPointer>

namespace ekyc {

class EKycStepFourNotifier;
class Navigator;
class NotifierRegistry;

// State of the terms confirmation: the document links, "Xác nhận" (the final OTP) and "Hủy".
class EKycStepFourConfirmState : public QObject {
  Q_OBJECT
  Q_PROPERTY(QObject* notifier READ notifierObject CONSTANT)

 public:
  static constexpr const char* kCannotOpen = "Lỗi không tìm thấy Zabrel IXO";

  EKycStepFourConfirmState(EKycStepFourNotifier& notifier, Navigator& navigator);

  QObject* notifierObject() const;

  // Opens a document with the phone's URL opener, or shows the toast when nothing can.
  Q_INVOKABLE void openUrl(const QString& url);
  // The three documents by their link: "account", "debitCard", "eBanking".
  Q_INVOKABLE void openDocument(const QString& which);
  Q_INVOKABLE void openContract();
  Q_INVOKABLE void confirm();
  Q_INVOKABLE void cancel();

 private:
  ScreenContext context() const;

  QPointer<EKycStepFourNotifier> _notifier;
  QPointer<Navigator> _navigator;
};

Route makeStepFourConfirmRoute(NotifierRegistry& notifiers, Navigator& navigator);

}  // namespace ekyc
