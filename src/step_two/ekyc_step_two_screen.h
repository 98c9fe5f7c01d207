#pragma once

#include "../app/navigation/route.h"
#include "../app/navigation/screen_context.h"

#include <QObject>
#include <QPointer>
#include <QVariantList>

namespace ekyc {

class EKycStepOneNotifier;
class EKycStepTwoNotifier;
class NotifierRegistry;

// State of the step 2 screen: opened with the applicant's step code, it hands the code and the
// length ranges to the step 2 notifier and turns the screen's taps into the notifier's calls.
// It also owns the tail-digit field's focus: gaining it selects the tail-number way.
class EKycStepTwoState : public QObject {
  Q_OBJECT
  Q_PROPERTY(QObject* notifier READ notifierObject CONSTANT)
  Q_PROPERTY(QString phoneNumber READ phoneNumber NOTIFY viewChanged)
  Q_PROPERTY(QVariantList shownAccounts READ shownAccounts NOTIFY viewChanged)
  Q_PROPERTY(bool hasAccounts READ hasAccounts NOTIFY viewChanged)
  Q_PROPERTY(QString actionText READ actionText NOTIFY viewChanged)

 public:
  static constexpr int kTailNumberMaxLength = 15;

  EKycStepTwoState(NotifierRegistry& notifiers, Navigator& navigator, const QString& lastStep);

  QObject* notifierObject() const;
  QString phoneNumber() const;
  // The rows of the selected length group, as the table shows them.
  QVariantList shownAccounts() const;
  bool hasAccounts() const;
  // "Tiếp tục" for the phone-number way, "Tìm kiếm" for the tail-number way.
  QString actionText() const;

  // Back icon of the step indicator: closes this screen.
  Q_INVOKABLE void back();
  // "Chi tiết biểu phí": the fee table as a page of its own.
  Q_INVOKABLE void openFeeTable();
  Q_INVOKABLE void choosePhoneNumber();
  Q_INVOKABLE void chooseTailNumber();
  // Every change of the tail digits; the count of characters picks the range.
  Q_INVOKABLE void tailNumberEdited(const QString& text);
  Q_INVOKABLE void tailFieldFocusChanged(bool focused);
  // The range drop-down; a choice without an index changes nothing.
  Q_INVOKABLE void rangeChosen(const QVariant& index);
  // "Tiếp tục" / "Tìm kiếm".
  Q_INVOKABLE void submit();
  Q_INVOKABLE void selectTab(int index);
  // "Chọn" on the row of that number; ignored while another number is being selected.
  Q_INVOKABLE void selectAccount(const QString& accountNumber);
  // "Tôi không muốn sử dụng số đẹp".
  Q_INVOKABLE void declineSpecialNumbers();

 signals:
  void viewChanged();

 private:
  ScreenContext context() const { return ScreenContext::of(_navigator, this); }

  QPointer<EKycStepTwoNotifier> _notifier;
  QPointer<EKycStepOneNotifier> _stepOne;
  QPointer<Navigator> _navigator;
  NotifierRegistry& _notifiers;
};

Route makeStepTwoRoute(NotifierRegistry& notifiers, Navigator& navigator, const QVariantMap& arguments);

}  // namespace ekyc
