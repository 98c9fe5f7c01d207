#pragma once

#include "../apis/models/request/four_point_one_request_model.h"
#include "../apis/models/request/four_point_two_request_model.h"
#include "../apis/models/response/ekyc_card.h"
#include "../apis/models/response/lead_info_response_model.h"
#include "../apis/models/response/lead_info_response_model_41.h"
#include "../apis/models/response/province_infos.h"
#include "../app/change_notifier.h"
#include "../app/navigation/screen_context.h"

#include <QCoroTask>
#include <QString>

#include <optional>
#include <vector>

namespace ekyc {

class NotifierRegistry;

// Step 4 state: what the backend holds about the applicant, the two working request records
// that the step 4.1 and 4.2 screens edit in place, their validation and submission, and the
// request for the final OTP. One instance for the run, never reset.
class EKycStepFourNotifier : public ChangeNotifier {
  Q_OBJECT
  Q_PROPERTY(bool errorGender READ errorGender NOTIFY changed)
  Q_PROPERTY(int receiveCardAt READ receiveCardAt NOTIFY changed)
  Q_PROPERTY(bool isReceiveAtCurrentAddressProvinceError READ isReceiveAtCurrentAddressProvinceError NOTIFY changed)
  Q_PROPERTY(bool isReceiveAtCurrentAddressDistrictError READ isReceiveAtCurrentAddressDistrictError NOTIFY changed)
  Q_PROPERTY(bool isReceiveAtCurrentAddressWardError READ isReceiveAtCurrentAddressWardError NOTIFY changed)
  Q_PROPERTY(bool isReceiveAtCurrentAddressAddressError READ isReceiveAtCurrentAddressAddressError NOTIFY changed)
  Q_PROPERTY(bool residentalFourPointOneAddressError READ residentalFourPointOneAddressError NOTIFY changed)
  Q_PROPERTY(bool currentFourPointOneAddressError READ currentFourPointOneAddressError NOTIFY changed)
  Q_PROPERTY(bool isLoading READ isLoading NOTIFY changed)
  Q_PROPERTY(bool usePermantAddressAsCurrentAddress READ usePermantAddressAsCurrentAddress NOTIFY changed)
  Q_PROPERTY(int selectedUsesIndex READ selectedUsesIndex NOTIFY changed)
  Q_PROPERTY(bool isLoadedFourPointOne READ isLoadedFourPointOne NOTIFY changed)
  Q_PROPERTY(bool isLoadedFourPointTwo READ isLoadedFourPointTwo NOTIFY changed)
  Q_PROPERTY(bool shouldEnableUserNameRegisterIxo READ shouldEnableUserNameRegisterIxo NOTIFY changed)
  Q_PROPERTY(QString errorEmail READ errorEmail NOTIFY changed)
  Q_PROPERTY(QString errorUserName READ errorUserName NOTIFY changed)
  Q_PROPERTY(QString errCardRegister READ errCardRegister NOTIFY changed)
  Q_PROPERTY(int openVirtualCard READ openVirtualCard NOTIFY changed)
  Q_PROPERTY(QString errorVirtualCard READ errorVirtualCard NOTIFY changed)
  Q_PROPERTY(QString errorAnswer READ errorAnswer NOTIFY changed)
  Q_PROPERTY(bool errorReceiveCardBrannchCode READ errorReceiveCardBrannchCode NOTIFY changed)
  Q_PROPERTY(int openPrimeCard READ openPrimeCard NOTIFY changed)
  Q_PROPERTY(QString daoName READ daoName NOTIFY changed)
  Q_PROPERTY(QString daoNumber READ daoNumber NOTIFY changed)
  Q_PROPERTY(QString errorDao READ errorDao NOTIFY changed)
  Q_PROPERTY(bool isRegisteringOtp READ isRegisteringOtp NOTIFY changed)

 public:
  static constexpr const char* kReferrerWithoutPerson = "19655";
  static constexpr const char* kIncompleteMessage = "Vui lòng nhập đầy đủ thông tin";
  static constexpr const char* kCheckInputMessage = "Vui lòng kiểm tra lại thông tin đã nhập";
  static constexpr const char* kEmailEmpty = "Vui lòng nhập địa chỉ email";
  static constexpr const char* kEmailInvalid = "Địa chỉ email không hợp lệ";
  static constexpr const char* kUserNameEmpty = "Vui lòng nhập tên đăng nhập";
  static constexpr const char* kUserNameFormat = "Vui lòng nhập đúng định dạng và từ 6 đến 50 ký tự";
  static constexpr const char* kCardUnanswered = "Quý khách vui lòng lựa chọn mở thẻ hoặc không";
  static constexpr const char* kVirtualCardUnanswered =
      "Quý khách vui lòng lựa chọn mở thẻ phi vật lý (Thẻ ảo) hoặc không";
  static constexpr const char* kAnswerEmpty = "Vui lòng nhập câu trả lời";
  static constexpr const char* kDaoUnknown = "Mã DAO Không chính xác";

  explicit EKycStepFourNotifier(NotifierRegistry& registry);

  bool errorGender() const { return _errorGender; }
  int receiveCardAt() const { return _receiveCardAt; }
  bool isReceiveAtCurrentAddressProvinceError() const { return _isReceiveAtCurrentAddressProvinceError; }
  bool isReceiveAtCurrentAddressDistrictError() const { return _isReceiveAtCurrentAddressDistrictError; }
  bool isReceiveAtCurrentAddressWardError() const { return _isReceiveAtCurrentAddressWardError; }
  bool isReceiveAtCurrentAddressAddressError() const { return _isReceiveAtCurrentAddressAddressError; }
  bool residentalFourPointOneAddressError() const { return _residentalFourPointOneAddressError; }
  bool currentFourPointOneAddressError() const { return _currentFourPointOneAddressError; }
  bool isLoading() const { return _isLoading; }
  bool usePermantAddressAsCurrentAddress() const { return _usePermantAddressAsCurrentAddress; }
  int selectedUsesIndex() const { return _selectedUsesIndex; }
  bool isLoadedFourPointOne() const { return _isLoadedFourPointOne; }
  bool isLoadedFourPointTwo() const { return _isLoadedFourPointTwo; }
  bool shouldEnableUserNameRegisterIxo() const { return _shouldEnableUserNameRegisterIxo; }
  const QString& errorEmail() const { return _errorEmail; }
  const QString& errorUserName() const { return _errorUserName; }
  const QString& errCardRegister() const { return _errCardRegister; }
  int openVirtualCard() const { return _openVirtualCard; }
  const QString& errorVirtualCard() const { return _errorVirtualCard; }
  const QString& errorAnswer() const { return _errorAnswer; }
  bool errorReceiveCardBrannchCode() const { return _errorReceiveCardBrannchCode; }
  int openPrimeCard() const { return _openPrimeCard; }
  const std::vector<EKycCard>& cards() const { return _cards; }
  const QString& daoName() const { return _daoName; }
  const QString& daoNumber() const { return _daoNumber; }
  const QString& errorDao() const { return _errorDao; }
  bool isRegisteringOtp() const { return _isRegisteringOtp; }

  // Read-only views of what was loaded. Reading one before its loader has stored it is a
  // programming error (std::logic_error); the screens read them once their data is loaded.
  LeadInfoResponseModel& leadInfoResponseModel();
  LeadInfoResponseModel41& leadInfoResponseModel41();
  const std::vector<ProvinceInfos>& provinceInfos() const;
  const std::vector<ProvinceInfos>& provinceInfosHasBrannch() const;
  // The working request records; the screens edit their members in place (no notify).
  FourPointOneRequestModel& fourPointOneRequestModel();
  FourPointTwoRequestModel& fourPointTwoRequestModel();
  bool hasFourPointOneRequestModel() const { return _fourPointOneRequestModel.has_value(); }
  bool hasFourPointTwoRequestModel() const { return _fourPointTwoRequestModel.has_value(); }

  // Loaders. Each resolves to true when its data was stored, false when a request failed
  // (the request layer has shown its message; the loaded flag stays false).
  QCoro::Task<bool> loadLeadInfo41();
  QCoro::Task<bool> loadLeadInfo42();
  QCoro::Task<void> getListCards();
  // Referrer lookup for codes of 4 to 6 characters; every code goes into the 4.2 request.
  QCoro::Task<void> getDAO();

  static bool isEmailValid(const QString& text);
  void validateEmail();
  bool validateUsernameIXO();
  bool validateFourPointOne();
  bool validateFourPointTwo(ScreenContext context);

  QCoro::Task<void> submitFourPointOne(ScreenContext context);
  QCoro::Task<void> submitFourPointTwo(ScreenContext context);
  QCoro::Task<void> registerOTPFinalStep(ScreenContext context);
  // The success event; any failure on the way is swallowed.
  QCoro::Task<void> logEventEkycSuccess(QString accountNumber, QString accountNumberTransactionId);

  // "esothuong" (none yet), "phonenumber" (ten digits from 0) or "esodep".
  static QString accountTypeOf(const QString& accountNumber);
  // The purpose table's position of a code; any other code (the empty one too) is 0.
  static int usesIndexOf(const QString& code);
  // The working 4.1 request as a lead's data prefills it.
  static FourPointOneRequestModel fourPointOneRequestFrom(const LeadInfoData41& data);
  // The step 4.1 body: the permanent street line from the lead, and the permanent address
  // as the current one while the check box is on.
  FourPointOneRequestModel fourPointOneBody() const;
  // The step 4.2 body: the e-mail moves to "emailRegisterIxo"; without a card the card and
  // delivery members are emptied.
  FourPointTwoRequestModel fourPointTwoBody() const;

  void setErrorGender();
  void setReceiveCardAt(int index);
  void setIsReceiveAtCurrentAddressProvinceError();
  void setIsReceiveAtCurrentAddressDistrictError();
  void setIsReceiveAtCurrentAddressWardError();
  void setIsReceiveAtCurrentAddressAddressError(bool value);
  void setResidentalFourPointOneAddressError(bool value);
  void setCurrentFourPointOneAddressError(bool value);
  void setIsLoading(bool value);
  void setUsePermantAddressAsCurrentAddress(bool value);
  void checkUsePermantAddressAsCurrentAddress();
  void setSelectedUsesIndex(int index);
  void setShouldEnableUserNameRegisterIxo(bool value);
  void setErrCardRegister();
  void setOpenVirtualCard(int index);
  void setErrorVirtualCard();
  void setErrorReceiveCardBrannchCode();
  void setOpenPrimeCard(int index);
  // Stores the code as typed, without notifying.
  void setDaoNumber(const QString& text) { _daoNumber = text; }

 private:
  void _showDialogChooseCard(ScreenContext context);
  // Both province trees, the one without branches first; a failed request fails it.
  QCoro::Task<void> loadProvinceTrees();

  NotifierRegistry& _registry;
  bool _errorGender = false;
  int _receiveCardAt = 0;
  bool _isReceiveAtCurrentAddressProvinceError = false;
  bool _isReceiveAtCurrentAddressDistrictError = false;
  bool _isReceiveAtCurrentAddressWardError = false;
  bool _isReceiveAtCurrentAddressAddressError = false;
  bool _residentalFourPointOneAddressError = false;
  bool _currentFourPointOneAddressError = false;
  bool _isLoading = false;
  bool _usePermantAddressAsCurrentAddress = true;
  int _selectedUsesIndex = 0;
  std::optional<FourPointOneRequestModel> _fourPointOneRequestModel;
  std::optional<FourPointTwoRequestModel> _fourPointTwoRequestModel;
  bool _isLoadedFourPointTwo = false;
  bool _isLoadedFourPointOne = false;
  std::optional<LeadInfoResponseModel> _leadInfoResponseModel;
  std::optional<std::vector<ProvinceInfos>> _provinceInfos;
  std::optional<LeadInfoResponseModel41> _leadInfoResponseModel41;
  std::optional<LeadInfoData41> _loadedLead41;  // the lead's data as it came, before any entry
  std::optional<std::vector<ProvinceInfos>> _provinceInfosHasBrannch;
  bool _shouldEnableUserNameRegisterIxo = true;
  QString _errorEmail;
  QString _errorUserName;
  QString _errCardRegister;
  int _openVirtualCard = -1;
  QString _errorVirtualCard;
  QString _errorAnswer;
  bool _errorReceiveCardBrannchCode = false;
  int _openPrimeCard = -1;
  std::vector<EKycCard> _cards;
  QString _daoName;
  QString _daoNumber;
  QString _errorDao;
  bool _isRegisteringOtp = false;
};

}  // namespace ekyc
