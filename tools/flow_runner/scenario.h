#pragma once

#include <QString>
#include <QStringList>
#include <nlohmann/json.hpp>

#include <optional>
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

// One applicant's run through the flow, as a bank team writes it in a JSON file.
struct Scenario {
  QString name = QStringLiteral("default");
  QString idNumber = QStringLiteral("079203001234");
  QString phone = QStringLiteral("0912345678");
  OtpSource otp;
  // Step 2: "phone" (the phone number as account number) or "tail" (search by the tail digits
  // and take a free number); empty leaves the walk on step 2.
  QString accountNumberWay = QStringLiteral("phone");
  QString tailNumber = QStringLiteral("686");
  QString tailRange = QStringLiteral("3-6");
  // Scenes the simulated cameras play on the card and the face screens: a photo file each
  // (the face one is filmed by the front camera on the liveness screen); empty keeps the
  // simulated camera's own picture.
  QString cardScene;
  QString faceScene;
  // Step 4 answers by field name, as the step 4 walk reads them.
  nlohmann::ordered_json stepFourAnswers = nlohmann::ordered_json::object();
  // Reference backend only (its admin control): put the lead at this step code before the
  // OTP is confirmed, as an interrupted application would stand.
  std::optional<QString> resumeAt;
  QString resumeType = QStringLiteral("NORMAL");
  // The screen (route name) the run must end on.
  QString endScreen;
  int stepTimeoutMs = 20000;
  // How often one action is tried again after it failed (a toast, no next screen).
  int retries = 2;
};

// The built-in scenario: as far through the flow as this build's screens reach, the phone
// number as account number.
Scenario defaultScenario();
// What the main command runs: the built-in scenario, a second applicant who searches a
// special number by its tail digits and takes a free one, a third resumed at the end of
// step 3 who walks step 4 to the success screen, and a fourth resumed in step 3 who records the liveness
// video and then fills in step 4.1.
std::vector<Scenario> defaultScenarios();

// Reads a scenario; members left out keep the default scenario's values. Fails with a
// message naming the member on anything else than the documented kinds.
std::optional<Scenario> scenarioFromJson(const nlohmann::json& json, QString* error);
// A file holds one scenario (an object) or several (an array of them), run one after another.
std::optional<std::vector<Scenario>> readScenarioFile(const QString& path, QString* error);
nlohmann::ordered_json scenarioToJson(const Scenario& scenario);

}  // namespace ekyc::flow
