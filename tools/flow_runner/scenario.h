#pragma once

#include <QDir>
#include <QString>
#include <QStringList>
#include <nlohmann/json.hpp>

#include <optional>
#include <string_view>
#include <vector>

namespace ekyc::flow {

// Where the runner takes the OTP from.
struct OtpSource {
  enum class Kind {
    Development,  // the code the reference backend's development start accepts
    Fixed,        // `code`
    File,         // the first six digits written into `path` (a test writes it), read when needed
  };
  Kind kind = Kind::Development;
  QString code;
  QString path;
  int waitMs = 20000;  // how long a File source is waited for
};

// An address as the step 4 pickers offer it: each part by its name or its code, as the
// backend's province list has them. An empty part takes what the form already holds, or
// else the first entry on offer.
struct AddressAnswer {
  QString province;
  QString district;
  QString ward;
  QString street;
};
struct BranchAnswer {
  QString province;
  QString district;
  QString branch;
};

// What the applicant answers on steps 4.1 and 4.2. The built-in answers are the reference
// backend's names; one that a backend does not offer is replaced by what it offers, with a
// note in the report.
struct StepFourAnswers {
  QString gender = QStringLiteral("male");  // "male" or "female"
  AddressAnswer permanent{QStringLiteral("Thành phố Hà Nội"), QStringLiteral("Quận Ba Đình"),
                          QStringLiteral("Phường Liễu Giai"), QStringLiteral("Số 12 Liễu Giai")};
  bool sameAddress = false;  // the current address is the permanent one
  AddressAnswer current{QStringLiteral("Thành phố Hồ Chí Minh"), QStringLiteral("Quận 1"), QStringLiteral("Phường Đa Kao"),
                        QStringLiteral("45 Lê Thánh Tôn")};
  QString purpose = QStringLiteral("SALARY");  // "OTHER", "SALARY", "NATIONAL_PAYMENT", ...
  QString email = QStringLiteral("an.nguyen@example.vn");
  QString userName;  // typed only where the lead lets the applicant choose it; empty keeps it
  bool debitCard = true;
  QString cardType = QStringLiteral("DEBIT_VISA");  // code or title of a card on offer
  bool virtualCard = false;
  QString securityQuestion = QStringLiteral("SQM");  // "SQM" or "SQS"
  QString securityAnswer = QStringLiteral("Nguyễn Thị Lan");
  QString delivery = QStringLiteral("current_address");  // or "branch"
  AddressAnswer deliveryAddress;  // empty parts keep the address the lead holds
  BranchAnswer branch{QStringLiteral("Thành phố Hà Nội"), QStringLiteral("Quận Ba Đình"), QStringLiteral("Chi nhánh Ba Đình")};
  QString referrer = QStringLiteral("12345");  // empty: none
};

// One applicant's run through the flow, as a bank team writes it in a JSON file.
struct Scenario {
  QString name = QStringLiteral("default");
  QString idNumber = QStringLiteral("079203001234");
  QString phone = QStringLiteral("0912345678");
  // Registered first with this phone (one registration the runner posts itself), so that
  // step 1 meets the question whether the number on record is to be replaced, and takes
  // "Sử dụng SĐT mới". Empty: no such registration.
  QString phoneOnRecord;
  OtpSource otp;
  // Step 2: "phone" (the phone number as account number), "tail" (search by the tail digits
  // and take a free number) or "ordinary" (no special number); empty leaves the walk on step 2.
  QString accountNumberWay = QStringLiteral("phone");
  QString tailNumber = QStringLiteral("686");
  QString tailRange = QStringLiteral("3-6");
  // Photos the simulated cameras film: each card side held in the card window, and the face
  // on the liveness screen. A relative path is taken from the scenario file's folder, or for
  // the built-in scenarios from the runner's samples folder; an empty face keeps the
  // simulated camera's own picture.
  QString cardFrontScene = QStringLiteral("cards/01_valid_front_CCCD.ppm");
  QString cardBackScene = QStringLiteral("cards/02_valid_back_CCCD.ppm");
  QString faceScene;
  StepFourAnswers stepFour;
  // Reference backend only (its admin control): put the lead at this step code before the
  // OTP is confirmed, as an interrupted application would stand.
  std::optional<QString> resumeAt;
  QString resumeType = QStringLiteral("NORMAL");
  // The screen (route name) the run must end on.
  QString endScreen;
  int stepTimeoutMs = 20000;
  // How often one action is tried again after it failed (a toast, no next screen).
  int retries = 2;

  // Needs the reference backend's admin control to run.
  bool needsAdminControl() const { return resumeAt.has_value(); }
};

// The screens a run can end on: those the walk loop stops at between two walks.
const QStringList& endScreens();

// The built-in scenario: as far through the flow as this build's screens reach, the phone
// number as account number.
Scenario defaultScenario();
// What the main command runs: the built-in scenario, a whole-flow applicant, a second
// applicant who searches a special number by its tail digits and takes a free one, a third
// resumed at the end of step 3 who walks step 4 to the success screen, and a fourth resumed
// in step 3 who records the liveness video and then fills in step 4.1.
std::vector<Scenario> defaultScenarios();

// Reads scenarios from a file's text: one scenario (an object) or several (an array of them),
// run one after another. Members left out keep the default scenario's values. Refuses, with
// a message naming the member by its whole path ("applicant.phone"), an unknown member, a
// member of another kind than documented and an end screen the walk cannot end on; text that
// is not JSON is refused with the line and column of the fault. Bounded: the text's size and
// nesting are limited before it is parsed.
std::optional<std::vector<Scenario>> readScenarios(std::string_view text, QString* error);
// The same for one JSON value already parsed.
std::optional<Scenario> scenarioFromJson(const nlohmann::json& json, QString* error);
// Reads the file, then its relative photo paths are taken from the file's folder.
std::optional<std::vector<Scenario>> readScenarioFile(const QString& path, QString* error);
// Makes the scenario's relative photo paths absolute, from `folder`.
void resolveScenePaths(Scenario& scenario, const QDir& folder);
nlohmann::ordered_json scenarioToJson(const Scenario& scenario);

}  // namespace ekyc::flow
