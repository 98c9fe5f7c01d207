#pragma once

#include "../app/navigation/route.h"
#include "../app/navigation/screen_context.h"
#include "components/choose_address/ekyc_choose_address_state.h"

#include <QObject>
#include <QPointer>
#include <QVariantList>

namespace ekyc {

class EKycStepFourNotifier;
class Navigator;
class NotifierRegistry;

// State of the step 4.1 screen (gender, United States person, permanent and current
// address, purpose). What it shows and edits lives in the step 4 notifier; this object
// keeps the loader overlay, the two address blocks while they are shown, and the actions.
class EKycStepFourPointOneState : public QObject {
  Q_OBJECT
  Q_PROPERTY(QObject* notifier READ notifierObject CONSTANT)
  Q_PROPERTY(bool overlayShown READ overlayShown NOTIFY viewChanged)
  Q_PROPERTY(bool loadFailed READ loadFailed NOTIFY viewChanged)
  Q_PROPERTY(QObject* permanentAddress READ permanentAddress NOTIFY viewChanged)
  Q_PROPERTY(QObject* currentAddress READ currentAddress NOTIFY viewChanged)
  Q_PROPERTY(int genderIndex READ genderIndex NOTIFY viewChanged)
  Q_PROPERTY(int usCitizenIndex READ usCitizenIndex NOTIFY viewChanged)
  Q_PROPERTY(QString permanentStreet READ permanentStreet NOTIFY viewChanged)
  Q_PROPERTY(QString currentStreet READ currentStreet NOTIFY viewChanged)
  Q_PROPERTY(QVariantList genderItems READ genderItems CONSTANT)
  Q_PROPERTY(QVariantList usCitizenItems READ usCitizenItems CONSTANT)
  Q_PROPERTY(QVariantList purposeItems READ purposeItems CONSTANT)

 public:
  static constexpr const char* kLoadFailedMessage = "Đã có lỗi xảy ra vui lòng thử lại sau";

  EKycStepFourPointOneState(EKycStepFourNotifier& notifier, Navigator& navigator);
  ~EKycStepFourPointOneState() override;

  QObject* notifierObject() const;
  bool overlayShown() const { return _overlayShown; }
  bool loadFailed() const { return _loadFailed; }
  QObject* permanentAddress() const;
  QObject* currentAddress() const;
  EKycChooseAddressState* permanentAddressBlock() const { return _permanentAddress; }
  EKycChooseAddressState* currentAddressBlock() const { return _currentAddress; }
  // -1 while nothing is chosen or the data has not loaded.
  int genderIndex() const;
  int usCitizenIndex() const;
  QString permanentStreet() const;
  QString currentStreet() const;
  QVariantList genderItems() const;
  QVariantList usCitizenItems() const;
  QVariantList purposeItems() const;

  // Back icon of the step indicator: the event, then the liveness screen in this one's place.
  Q_INVOKABLE void back();
  Q_INVOKABLE void chooseGender(const QString& tag);
  Q_INVOKABLE void chooseUsCitizen(const QString& tag);
  Q_INVOKABLE void toggleUsePermanentAddress();
  // A purpose chosen from the drop-down; a choice without an index does nothing.
  Q_INVOKABLE void choosePurpose(const QVariant& index);
  Q_INVOKABLE void submit();
  // Shows the loader overlay and loads the data again ("Thử lại", and the return from the
  // background).
  Q_INVOKABLE void reload();
  void appReturnedToForeground();

 signals:
  void viewChanged();

 private:
  ScreenContext context() const;
  bool isLoaded() const;
  // Follows the notifier: the overlay goes once the data is loaded, the address blocks
  // come and go with what the screen shows.
  void sync();
  void makePermanentBlock();
  void makeCurrentBlock();

  QPointer<EKycStepFourNotifier> _notifier;
  QPointer<Navigator> _navigator;
  QPointer<EKycChooseAddressState> _permanentAddress;
  QPointer<EKycChooseAddressState> _currentAddress;
  bool _overlayShown = true;
  bool _loadFailed = false;
  bool _wasInBackground = false;
  bool _currentBlockHasTree = false;
};

Route makeStepFourPointOneRoute(NotifierRegistry& notifiers, Navigator& navigator);

}  // namespace ekyc
