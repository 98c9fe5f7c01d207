#pragma once

#include "../app/debouncer.h"
#include "../app/navigation/route.h"
#include "../app/navigation/screen_context.h"
#include "components/choose_address/ekyc_choose_address_state.h"
#include "components/choose_address/ekyc_choose_branch_state.h"

#include <QObject>
#include <QPointer>
#include <QVariantList>

namespace ekyc {

class EKycStepFourNotifier;
class Navigator;
class NotifierRegistry;

// State of the step 4.2 screen (payment account, online banking, debit card, delivery,
// branch, referrer). Business values live in the step 4 notifier, edited in place through
// its working 4.2 request; this object keeps the overlay, the details toggle, the referrer
// lookup's debouncer and the picker blocks while they are shown.
class EKycStepFourPointTwoState : public QObject {
  Q_OBJECT
  Q_PROPERTY(QObject* notifier READ notifierObject CONSTANT)
  Q_PROPERTY(int revision READ revision NOTIFY viewChanged)
  Q_PROPERTY(bool loaded READ isLoaded NOTIFY viewChanged)
  Q_PROPERTY(bool overlayShown READ overlayShown NOTIFY viewChanged)
  Q_PROPERTY(bool isLoadedBaseUrl READ isLoadedBaseUrl NOTIFY viewChanged)
  Q_PROPERTY(bool isShowDetail READ isShowDetail NOTIFY viewChanged)
  Q_PROPERTY(QString accountNumberText READ accountNumberText NOTIFY viewChanged)
  Q_PROPERTY(QString feeText READ feeText NOTIFY viewChanged)
  Q_PROPERTY(QString userName READ userName NOTIFY viewChanged)
  Q_PROPERTY(QString email READ email NOTIFY viewChanged)
  Q_PROPERTY(QString nameInCard READ nameInCard NOTIFY viewChanged)
  Q_PROPERTY(QVariantList cardModels READ cardModels NOTIFY viewChanged)
  Q_PROPERTY(int cardArea READ cardArea NOTIFY viewChanged)
  Q_PROPERTY(int selectedCardIndex READ selectedCardIndex NOTIFY viewChanged)
  Q_PROPERTY(int secretQuestionIndex READ secretQuestionIndex NOTIFY viewChanged)
  Q_PROPERTY(QString answer READ answer NOTIFY viewChanged)
  Q_PROPERTY(int branchArea READ branchArea NOTIFY viewChanged)
  Q_PROPERTY(QObject* deliveryAddress READ deliveryAddress NOTIFY viewChanged)
  Q_PROPERTY(QObject* branch READ branch NOTIFY viewChanged)
  Q_PROPERTY(QString deliveryStreet READ deliveryStreet NOTIFY viewChanged)
  Q_PROPERTY(QVariantList yesNoItems READ yesNoItems CONSTANT)
  Q_PROPERTY(QVariantList receiveItems READ receiveItems CONSTANT)
  Q_PROPERTY(QVariantList secretQuestionItems READ secretQuestionItems CONSTANT)

 public:
  static constexpr const char* kPhoneNotice = "Số tài khoản sẽ gửi về số\nđiện thoại bạn đăng ký";
  static constexpr const char* kFree = "Miễn phí";
  static constexpr int kReferrerDelayMs = 700;

  // What the card area shows.
  enum CardArea { NoCards = 0, SingleCard = 1, MultipleCards = 2 };
  Q_ENUM(CardArea)
  // Which block of branch and delivery pickers is on screen.
  enum BranchArea {
    TransactionBranch = 0,       // no card, or not yet answered: branch picker A
    CollectingBranch = 1,        // card collected at a branch: branch picker B
    DeliveryAndBranch = 2,       // card delivered: the delivery address, then branch picker C
  };
  Q_ENUM(BranchArea)

  EKycStepFourPointTwoState(EKycStepFourNotifier& notifier, Navigator& navigator);
  ~EKycStepFourPointTwoState() override;

  QObject* notifierObject() const;
  int revision() const { return _revision; }
  bool isLoaded() const;
  bool overlayShown() const { return _overlayShown; }
  bool isLoadedBaseUrl() const { return _isLoadedBaseUrl; }
  bool isShowDetail() const { return _isShowDetail; }
  const QString& baseUrl() const { return _baseUrl; }
  QString accountNumberText() const;
  QString feeText() const;
  QString userName() const;
  QString email() const;
  QString nameInCard() const;
  QVariantList cardModels() const;
  int cardArea() const;
  // The card whose type the request holds; -1 when it holds none of the offered types.
  int selectedCardIndex() const;
  int secretQuestionIndex() const;
  QString answer() const;
  int branchArea() const;
  QObject* deliveryAddress() const;
  QObject* branch() const;
  EKycChooseAddressState* deliveryAddressBlock() const { return _deliveryAddress; }
  EKycChooseBranchState* branchBlock() const { return _branch; }
  QString deliveryStreet() const;
  QVariantList yesNoItems() const;
  QVariantList receiveItems() const;
  QVariantList secretQuestionItems() const;
  Debouncer& debouncer() { return _debouncer; }

  // The back icon: the event, then a new step 4.1 screen in this one's place.
  Q_INVOKABLE void back();
  Q_INVOKABLE void toggleDetail();
  Q_INVOKABLE void userNameChanged(const QString& text);
  Q_INVOKABLE void userNameFocusLost();
  Q_INVOKABLE void emailChanged(const QString& text);
  Q_INVOKABLE void emailFocusLost();
  Q_INVOKABLE void choosePrimeCard(int index);
  Q_INVOKABLE void chooseCard(int index);
  Q_INVOKABLE void chooseVirtualCard(int index);
  // A question picked from the drop-down; a pick without an index does nothing.
  Q_INVOKABLE void chooseSecretQuestion(const QVariant& index);
  Q_INVOKABLE void answerChanged(const QString& text);
  Q_INVOKABLE void chooseReceiveAt(int index);
  Q_INVOKABLE void referrerChanged(const QString& text);
  // The lookup starts once the field has stayed without focus for 700 ms.
  Q_INVOKABLE void referrerFocusLost();
  Q_INVOKABLE void submit();

 signals:
  void viewChanged();

 private:
  ScreenContext context() const;
  void load();
  void rebuild();
  // Follows the notifier: the overlay goes once loaded; the picker blocks come and go with
  // what the screen shows.
  void sync();
  void makeDeliveryBlock();
  void makeBranchBlock();

  QPointer<EKycStepFourNotifier> _notifier;
  QPointer<Navigator> _navigator;
  QPointer<EKycChooseAddressState> _deliveryAddress;
  QPointer<EKycChooseBranchState> _branch;
  int _branchBlockArea = -1;
  QString _baseUrl;
  bool _isLoadedBaseUrl = false;
  bool _isShowDetail = false;
  bool _overlayShown = true;
  int _revision = 0;
  Debouncer _debouncer{kReferrerDelayMs};
};

Route makeStepFourPointTwoRoute(NotifierRegistry& notifiers, Navigator& navigator);

}  // namespace ekyc
