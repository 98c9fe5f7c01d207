#include "scenario.h"

#include <QDateTime>

#include <QFile>

namespace ekyc::flow {
namespace {

using Json = nlohmann::json;

class Reader {
 public:
  Reader(const Json& json, QString* error) : _json(json), _error(error) {}

  bool text(const char* key, QString& into) {
    const auto it = _json.find(key);
    if (it == _json.end()) return true;
    if (!it->is_string()) return fail(key, "a text");
    into = QString::fromStdString(it->get<std::string>());
    return true;
  }
  bool optionalText(const char* key, std::optional<QString>& into) {
    const auto it = _json.find(key);
    if (it == _json.end() || it->is_null()) return true;
    if (!it->is_string()) return fail(key, "a text");
    into = QString::fromStdString(it->get<std::string>());
    return true;
  }
  bool number(const char* key, int& into) {
    const auto it = _json.find(key);
    if (it == _json.end()) return true;
    if (!it->is_number_integer() || it->get<long long>() < 0) return fail(key, "a whole number");
    into = it->get<int>();
    return true;
  }
  // The object under `key`, or null when absent.
  const Json* object(const char* key) {
    const auto it = _json.find(key);
    if (it == _json.end()) return nullptr;
    if (!it->is_object()) {
      fail(key, "an object");
      return nullptr;
    }
    return &*it;
  }
  bool fail(const char* key, const char* kind) {
    if (_error) *_error = QStringLiteral("scenario member \"%1\" must be %2").arg(QString::fromLatin1(key), QString::fromLatin1(kind));
    _failed = true;
    return false;
  }
  bool failed() const { return _failed; }

 private:
  const Json& _json;
  QString* _error;
  bool _failed = false;
};

bool readOtp(const Json& json, OtpSource& otp, QString* error) {
  Reader reader(json, error);
  QString source;
  if (!reader.text("source", source) || !reader.text("code", otp.code) || !reader.text("path", otp.path) ||
      !reader.number("waitMs", otp.waitMs)) {
    return false;
  }
  if (source == QLatin1String("development") || source.isEmpty()) {
    otp.kind = OtpSource::Kind::Development;
  } else if (source == QLatin1String("fixed")) {
    otp.kind = OtpSource::Kind::Fixed;
    if (otp.code.size() != 6) return reader.fail("otp.code", "six digits");
  } else if (source == QLatin1String("file")) {
    otp.kind = OtpSource::Kind::File;
    if (otp.path.isEmpty()) return reader.fail("otp.path", "a file path");
  } else {
    return reader.fail("otp.source", "\"development\", \"fixed\" or \"file\"");
  }
  return true;
}

const char* otpSourceName(OtpSource::Kind kind) {
  switch (kind) {
    case OtpSource::Kind::Fixed:
      return "fixed";
    case OtpSource::Kind::File:
      return "file";
    case OtpSource::Kind::Development:
      break;
  }
  return "development";
}

}  // namespace

Scenario defaultScenario() {
  Scenario scenario;
  // Step 1, the OTP, the phone number as account number and both ID card sides.
  scenario.endScreen = QStringLiteral("EKycStepThreeLivenessInstruction");
  return scenario;
}

std::optional<Scenario> scenarioFromJson(const nlohmann::json& json, QString* error) {
  if (!json.is_object()) {
    if (error) *error = QStringLiteral("a scenario is a JSON object");
    return std::nullopt;
  }
  Scenario scenario = defaultScenario();
  Reader reader(json, error);
  bool ok = reader.text("name", scenario.name) && reader.text("endScreen", scenario.endScreen) &&
            reader.number("stepTimeoutMs", scenario.stepTimeoutMs) && reader.number("retries", scenario.retries);
  if (ok) {
    if (const Json* applicant = reader.object("applicant")) {
      Reader inner(*applicant, error);
      ok = inner.text("idNumber", scenario.idNumber) && inner.text("phone", scenario.phone);
    }
  }
  if (ok) {
    if (const Json* otp = reader.object("otp")) ok = readOtp(*otp, scenario.otp, error);
  }
  if (ok) {
    if (const Json* account = reader.object("accountNumber")) {
      Reader inner(*account, error);
      ok = inner.text("way", scenario.accountNumberWay) && inner.text("tail", scenario.tailNumber) &&
           inner.text("range", scenario.tailRange);
      if (ok && !scenario.accountNumberWay.isEmpty() && scenario.accountNumberWay != QLatin1String("phone") &&
          scenario.accountNumberWay != QLatin1String("tail")) {
        ok = inner.fail("accountNumber.way", "\"phone\" or \"tail\"");
      }
    }
  }
  if (ok) {
    if (const Json* cameras = reader.object("cameras")) {
      Reader inner(*cameras, error);
      ok = inner.text("card", scenario.cardScene) && inner.text("face", scenario.faceScene);
    }
  }
  if (ok) {
    if (const Json* answers = reader.object("stepFour")) scenario.stepFourAnswers = *answers;
  }
  if (ok) {
    if (const Json* resume = reader.object("resume")) {
      Reader inner(*resume, error);
      ok = inner.optionalText("lastStep", scenario.resumeAt) && inner.text("type", scenario.resumeType);
    }
  }
  if (!ok || reader.failed()) return std::nullopt;
  if (scenario.endScreen.isEmpty()) {
    if (error) *error = QStringLiteral("scenario member \"endScreen\" must name a screen");
    return std::nullopt;
  }
  return scenario;
}

namespace {

// Applicants who reach the success screen are customers afterwards, and a customer cannot
// register again: such a built-in applicant takes an ID number and a phone of its own on every
// run, so that each run walks the whole flow again against the same kept backend state.
void takeFreshIdentity(Scenario& scenario, int salt) {
  const qint64 stamp = (QDateTime::currentSecsSinceEpoch() * 10 + salt) % 10000000;
  scenario.idNumber = QStringLiteral("07920%1").arg(stamp, 7, 10, QLatin1Char('0'));
  scenario.phone = QStringLiteral("097%1").arg(stamp, 7, 10, QLatin1Char('0'));
}

}  // namespace

std::vector<Scenario> defaultScenarios() {
  // The whole flow: step 1, the OTP, the phone number as account number, both ID card sides,
  // the liveness video (the front camera films a face photo), step 4, the terms, the contract,
  // the final OTP, the success screen and the host's "success" call.
  Scenario whole = defaultScenario();
  whole.name = QStringLiteral("whole_flow");
  whole.faceScene = QStringLiteral(EKYC_FLOW_FACE_PHOTO);
  whole.endScreen = QStringLiteral("EKycSuccess");
  takeFreshIdentity(whole, 1);
  Scenario second = defaultScenario();
  second.name = QStringLiteral("second_applicant");
  second.idNumber = QStringLiteral("079203005686");
  second.phone = QStringLiteral("0933335686");
  second.accountNumberWay = QStringLiteral("tail");
  second.endScreen = QStringLiteral("EKycStepThree");
  // A resumed application at the end of step 3: step 4 filled in, the terms, the contract, the
  // final OTP, the success screen and the host's "success" call.
  Scenario third = defaultScenario();
  third.name = QStringLiteral("step_four_one");
  third.idNumber = QStringLiteral("079203004141");
  third.phone = QStringLiteral("0912345041");
  third.resumeAt = QStringLiteral("3-3");
  third.endScreen = QStringLiteral("EKycSuccess");
  takeFreshIdentity(third, 2);
  // Resumed in step 3: the liveness instruction and video (the front camera films a face
  // photo), then step 4.1 filled in; the step 4 applicant above walks on from there.
  Scenario liveness = third;
  liveness.name = QStringLiteral("liveness");
  liveness.idNumber = QStringLiteral("079203003232");
  liveness.phone = QStringLiteral("0912345032");
  liveness.resumeAt = QStringLiteral("3-2");
  liveness.faceScene = QStringLiteral(EKYC_FLOW_FACE_PHOTO);
  liveness.endScreen = QStringLiteral("EKycStepFourPointTwo");
  return {defaultScenario(), whole, second, third, liveness};
}

std::optional<std::vector<Scenario>> readScenarioFile(const QString& path, QString* error) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    if (error) *error = QStringLiteral("cannot read the scenario file ") + path;
    return std::nullopt;
  }
  const auto json = nlohmann::json::parse(file.readAll().toStdString(), nullptr, false);
  if (json.is_discarded()) {
    if (error) *error = QStringLiteral("the scenario file %1 is not JSON").arg(path);
    return std::nullopt;
  }
  std::vector<Scenario> scenarios;
  for (const auto& item : json.is_array() ? json : nlohmann::json::array({json})) {
    auto scenario = scenarioFromJson(item, error);
    if (!scenario) return std::nullopt;
    scenarios.push_back(std::move(*scenario));
  }
  if (scenarios.empty()) {
    if (error) *error = QStringLiteral("the scenario file %1 holds no scenario").arg(path);
    return std::nullopt;
  }
  return scenarios;
}

nlohmann::ordered_json scenarioToJson(const Scenario& s) {
  using OJson = nlohmann::ordered_json;
  OJson otp{{"source", otpSourceName(s.otp.kind)}};
  if (s.otp.kind == OtpSource::Kind::File) otp["path"] = s.otp.path.toStdString();  // a fixed code stays out
  OJson json{{"name", s.name.toStdString()},
             {"applicant", {{"idNumber", s.idNumber.toStdString()}, {"phone", s.phone.toStdString()}}},
             {"otp", otp},
             {"accountNumber",
              {{"way", s.accountNumberWay.toStdString()},
               {"tail", s.tailNumber.toStdString()},
               {"range", s.tailRange.toStdString()}}},
             {"cameras", {{"card", s.cardScene.toStdString()}, {"face", s.faceScene.toStdString()}}},
             {"stepFour", s.stepFourAnswers},
             {"endScreen", s.endScreen.toStdString()},
             {"stepTimeoutMs", s.stepTimeoutMs},
             {"retries", s.retries}};
  if (s.resumeAt) json["resume"] = {{"lastStep", s.resumeAt->toStdString()}, {"type", s.resumeType.toStdString()}};
  return json;
}

}  // namespace ekyc::flow
