#pragma once

#include "../app/change_notifier.h"
#include "../app/navigation/screen_context.h"
#include "../components/ekyc_drop_down_button_model.h"
#include "ekyc_account_list_model.h"

#include <QCoroTask>
#include <QString>
#include <QVariantList>

#include <vector>

namespace ekyc {

class NotifierRegistry;
struct SearchSpecialAccountResponseModel;

// Step 2 state: how the account number is chosen (the phone number or a special number by
// its tail digits), the last search's numbers grouped by length, the calls that settle the
// choice, and where the applicant goes once it is settled.
class EKycStepTwoNotifier : public ChangeNotifier {
  Q_OBJECT
  Q_PROPERTY(QString lastStep READ lastStep NOTIFY changed)
  Q_PROPERTY(QString specialNumberType READ specialNumberType NOTIFY changed)
  Q_PROPERTY(bool isPhoneNumberType READ isPhoneNumberType NOTIFY changed)
  Q_PROPERTY(QString tailNumber READ tailNumber NOTIFY changed)
  Q_PROPERTY(bool isLoading READ isLoading NOTIFY changed)
  Q_PROPERTY(QVariantList tailNumberTypes READ tailNumberTypesList NOTIFY changed)
  Q_PROPERTY(int selectedTailNumberType READ selectedTailNumberType NOTIFY changed)
  Q_PROPERTY(bool isLoadingUnselectedAccount READ isLoadingUnselectedAccount NOTIFY changed)
  Q_PROPERTY(int selectedEKycStepTwoSelectButtonIndex READ selectedEKycStepTwoSelectButtonIndex NOTIFY changed)
  Q_PROPERTY(QVariantList selectButtonModels READ selectButtonModelList NOTIFY changed)
  Q_PROPERTY(QString selectingAccountNumber READ selectingAccountNumber NOTIFY changed)

 public:
  static constexpr const char* kPhoneNumberType = "SPECIAL_NUMBER_TYPE_PHONE_NUMBER";
  static constexpr const char* kTailNumberType = "SPECIAL_NUMBER_TYPE_TAIL_NUMBER";

  explicit EKycStepTwoNotifier(NotifierRegistry& registry);

  const QString& lastStep() const { return _lastStep; }
  const QString& specialNumberType() const { return _specialNumberType; }
  bool isPhoneNumberType() const { return _specialNumberType == QLatin1String(kPhoneNumberType); }
  const QString& tailNumber() const { return _tailNumber; }
  bool isLoading() const { return _isLoading; }
  const std::vector<EKycDropDownButtonModel>& tailNumberTypes() const { return _tailNumberTypes; }
  int selectedTailNumberType() const { return _selectedTailNumberType; }
  const std::vector<EKycAccountListModel>& accountList() const { return _accountList; }
  bool isLoadingUnselectedAccount() const { return _isLoadingUnselectedAccount; }
  int selectedEKycStepTwoSelectButtonIndex() const { return _selectedEKycStepTwoSelectButtonIndex; }
  const std::vector<EKycStepTwoSelectButtonModel>& selectButtonModels() const { return _selectButtonModels; }
  const QString& selectingAccountNumber() const { return _selectingAccountNumber; }

  // The step code the step 2 screen opened with.
  void setLastStep(const QString& code);
  void setSpecialNumberType(const QString& type);
  // Does not notify: the field that typed it already shows it.
  void setTailNumber(const QString& text);
  void setSelectedTailNumberType(int index);
  void setIsLoading(bool value);
  void setIsLoadingUnselectedAccount(bool value);
  void setSelectingAccountNumber(const QString& text);
  void setSelectedEKycStepTwoSelectButtonIndex(int index);
  // The four length ranges of the search; does not notify.
  void initTailNumberTypeDropDownButtonList();

  // The length (as a number) of the group whose tab is selected; 0 without one.
  int getCurrentSelectedAccountLength() const;
  // The phone-number way, with the search and its result cleared; notifies.
  void clearSearchWhenSelectPhoneNumber();
  // Back to a fresh choice (the step code and ranges stay); does not notify.
  void clearData();

  // The phone-number way takes the phone number; the tail-number way searches.
  QCoro::Task<void> searchSpecialAccount(ScreenContext context);
  QCoro::Task<void> selectSpecialAccount(ScreenContext context, EKycAccountListModel account);
  // Declines special numbers: the bank assigns an ordinary one.
  QCoro::Task<void> uselectedSpecialAccount(ScreenContext context);
  // Resets the choice, then opens the screen the step code leads to on top of `context`.
  // Nothing opens when the step 2 screen has already left the stack.
  void navigateStep(ScreenContext context);

  QVariantList tailNumberTypesList() const;
  QVariantList selectButtonModelList() const;

  // The range index for a tail of this many characters: 3-6 → 0, 7-9 → 1, 10-12 → 2,
  // 13-15 → 3, any other count → 0.
  static int tailNumberTypeForLength(int length);
  // The tab caption of a length group: "TK 3 - 4 ký tự" for 3, "TK N ký tự" otherwise.
  static QString selectButtonTitle(int length);

 private:
  QString phoneNumber() const;
  // Fills the list and the groups from a search answer, lengths 3 to 12 in order.
  void takeSearchResult(const SearchSpecialAccountResponseModel& reply);

  NotifierRegistry& _registry;
  QString _lastStep;
  QString _specialNumberType = QString::fromLatin1(kPhoneNumberType);
  QString _tailNumber;
  bool _isLoading = false;
  std::vector<EKycDropDownButtonModel> _tailNumberTypes;
  int _selectedTailNumberType = 0;
  std::vector<EKycAccountListModel> _accountList;
  bool _isLoadingUnselectedAccount = false;
  int _selectedEKycStepTwoSelectButtonIndex = 0;
  std::vector<EKycStepTwoSelectButtonModel> _selectButtonModels;
  QString _selectingAccountNumber;
};

}  // namespace ekyc
