#include "scenario.h"

#include "app/screen_routes.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <set>

namespace ekyc::flow {
namespace {

using Json = nlohmann::json;

// A scenario is a few hundred bytes; these bounds keep a wrong file from costing anything.
constexpr qint64 kMaxScenarioBytes = 1 << 20;
constexpr int kMaxNesting = 32;

// Reads one JSON object of the scenario; every message names the member by its whole path.
class Reader {
 public:
  Reader(const Json& json, QString path, QString* error) : _json(json), _path(std::move(path)), _error(error) {}

  bool text(const char* key, QString& into) {
    const Json* value = take(key);
    if (!value) return true;
    if (!value->is_string()) return fail(key, "a text");
    into = QString::fromStdString(value->get<std::string>());
    return true;
  }
  bool optionalText(const char* key, std::optional<QString>& into) {
    const Json* value = take(key);
    if (!value || value->is_null()) return true;
    if (!value->is_string()) return fail(key, "a text");
    into = QString::fromStdString(value->get<std::string>());
    return true;
  }
  bool boolean(const char* key, bool& into) {
    const Json* value = take(key);
    if (!value) return true;
    if (!value->is_boolean()) return fail(key, "true or false");
    into = value->get<bool>();
    return true;
  }
  bool number(const char* key, int& into) {
    const Json* value = take(key);
    if (!value) return true;
    if (!value->is_number_unsigned() || value->get<unsigned long long>() > 100000000ULL) {
      return fail(key, "a whole number from 0 to 100000000");
    }
    into = static_cast<int>(value->get<unsigned long long>());
    return true;
  }
  // One of the listed texts.
  bool choice(const char* key, QString& into, std::initializer_list<const char*> allowed) {
    QString value = into;
    if (!text(key, value)) return false;
    for (const char* option : allowed) {
      if (value == QLatin1String(option)) {
        into = value;
        return true;
      }
    }
    QStringList quoted;
    for (const char* option : allowed) quoted << QStringLiteral("\"%1\"").arg(QLatin1String(option));
    return fail(key, qPrintable(quoted.join(QStringLiteral(", "))));
  }
  // The object under `key` read by `read`, which gets a reader of it; absent: nothing read.
  template <class Read>
  bool object(const char* key, Read&& read) {
    const Json* value = take(key);
    if (!value) return true;
    if (!value->is_object()) return fail(key, "an object");
    Reader inner(*value, pathOf(key), _error);
    return read(inner) && inner.noOtherMembers();
  }
  // Every member has been read: one the reader did not take is unknown (a typo, most often).
  bool noOtherMembers() {
    for (auto it = _json.begin(); it != _json.end(); ++it) {
      if (_taken.count(it.key())) continue;
      QStringList known;
      for (const std::string& name : _taken) known << QString::fromStdString(name);
      std::sort(known.begin(), known.end());
      if (_error) {
        *_error = QStringLiteral("scenario member \"%1\" is not known (known here: %2)")
                      .arg(pathOf(it.key().c_str()), known.join(QStringLiteral(", ")));
      }
      return false;
    }
    return true;
  }
  bool fail(const char* key, const char* kind) {
    if (_error) *_error = QStringLiteral("scenario member \"%1\" must be %2").arg(pathOf(key), QString::fromUtf8(kind));
    return false;
  }

 private:
  // Marks the key known, and gives its value when present.
  const Json* take(const char* key) {
    _taken.insert(key);
    const auto it = _json.find(key);
    return it == _json.end() ? nullptr : &*it;
  }
  QString pathOf(const char* key) const {
    return _path.isEmpty() ? QString::fromUtf8(key) : _path + QLatin1Char('.') + QString::fromUtf8(key);
  }

  const Json& _json;
  QString _path;
  QString* _error;
  std::set<std::string> _taken;
};

bool readOtp(Reader& reader, OtpSource& otp) {
  QString source = QStringLiteral("development");
  if (!reader.choice("source", source, {"development", "fixed", "file"}) || !reader.text("code", otp.code) ||
      !reader.text("path", otp.path) || !reader.number("waitMs", otp.waitMs)) {
    return false;
  }
  if (source == QLatin1String("fixed")) {
    otp.kind = OtpSource::Kind::Fixed;
    static const QRegularExpression sixDigits(QStringLiteral("^\\d{6}$"));
    if (!sixDigits.match(otp.code).hasMatch()) return reader.fail("code", "six digits");
  } else if (source == QLatin1String("file")) {
    otp.kind = OtpSource::Kind::File;
    if (otp.path.isEmpty()) return reader.fail("path", "a file path");
  } else {
    otp.kind = OtpSource::Kind::Development;
  }
  return true;
}

bool readAddress(Reader& reader, const char* key, AddressAnswer& address) {
  return reader.object(key, [&](Reader& inner) {
    address = {};  // a part left out of a given address is not the built-in one
    return inner.text("province", address.province) && inner.text("district", address.district) &&
           inner.text("ward", address.ward) && inner.text("street", address.street);
  });
}

bool readStepFour(Reader& reader, StepFourAnswers& answers) {
  return reader.choice("gender", answers.gender, {"male", "female"}) && readAddress(reader, "permanentAddress", answers.permanent) &&
         reader.boolean("sameAddress", answers.sameAddress) && readAddress(reader, "currentAddress", answers.current) &&
         reader.choice("purpose", answers.purpose, {"OTHER", "SALARY", "NATIONAL_PAYMENT", "INTERNATIONAL_PAYMENT", "CASH_FLOW"}) &&
         reader.text("email", answers.email) && reader.text("userName", answers.userName) &&
         reader.boolean("debitCard", answers.debitCard) && reader.text("cardType", answers.cardType) &&
         reader.boolean("virtualCard", answers.virtualCard) &&
         reader.choice("securityQuestion", answers.securityQuestion, {"SQM", "SQS"}) &&
         reader.text("securityAnswer", answers.securityAnswer) &&
         reader.choice("delivery", answers.delivery, {"current_address", "branch"}) &&
         readAddress(reader, "deliveryAddress", answers.deliveryAddress) &&
         reader.object("branch", [&](Reader& inner) {
           answers.branch = {};
           return inner.text("province", answers.branch.province) && inner.text("district", answers.branch.district) &&
                  inner.text("branch", answers.branch.branch);
         }) &&
         reader.text("referrer", answers.referrer);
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

// Line and column (from 1) of a byte offset.
std::pair<int, int> lineAndColumn(std::string_view text, std::size_t offset) {
  int line = 1;
  int column = 1;
  for (std::size_t i = 0; i < offset && i < text.size(); ++i) {
    if (text[i] == '\n') {
      ++line;
      column = 1;
    } else if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
      ++column;  // continuation bytes of a UTF-8 character do not count
    }
  }
  return {line, column};
}

// The offset where the nesting passes the limit, outside strings; none when it stays within.
std::optional<std::size_t> tooDeep(std::string_view text) {
  int depth = 0;
  bool inString = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      if (c == '\\') {
        ++i;
      } else if (c == '"') {
        inString = false;
      }
    } else if (c == '"') {
      inString = true;
    } else if (c == '{' || c == '[') {
      if (++depth > kMaxNesting) return i;
    } else if (c == '}' || c == ']') {
      --depth;
    }
  }
  return std::nullopt;
}

bool failWith(QString* error, const QString& text) {
  if (error) *error = text;
  return false;
}

}  // namespace

const QStringList& endScreens() {
  static const QStringList screens{
      QString::fromLatin1(route_name::kStepOne),
      QString::fromLatin1(route_name::kOtp),
      QString::fromLatin1(route_name::kStepTwo),
      QString::fromLatin1(route_name::kStepThree),
      QString::fromLatin1(route_name::kStepThreeLivenessInstruction),
      QString::fromLatin1(route_name::kStepThreeLiveness),
      QString::fromLatin1(route_name::kStepFourPointOne),
      QString::fromLatin1(route_name::kStepFourPointTwo),
      QString::fromLatin1(route_name::kStepFourConfirm),
      QString::fromLatin1(route_name::kContract),
      QString::fromLatin1(route_name::kSuccess),
  };
  return screens;
}

Scenario defaultScenario() {
  Scenario scenario;
  // Step 1, the OTP, the phone number as account number and both ID card sides.
  scenario.endScreen = QString::fromLatin1(route_name::kStepThreeLivenessInstruction);
  return scenario;
}

std::optional<Scenario> scenarioFromJson(const nlohmann::json& json, QString* error) {
  if (!json.is_object()) {
    failWith(error, QStringLiteral("a scenario is a JSON object"));
    return std::nullopt;
  }
  Scenario s = defaultScenario();
  Reader reader(json, QString(), error);
  const bool ok =
      reader.text("name", s.name) && reader.text("endScreen", s.endScreen) && reader.number("stepTimeoutMs", s.stepTimeoutMs) &&
      reader.number("retries", s.retries) &&
      reader.object("applicant",
                    [&](Reader& inner) {
                      return inner.text("idNumber", s.idNumber) && inner.text("phone", s.phone) &&
                             inner.text("phoneOnRecord", s.phoneOnRecord);
                    }) &&
      reader.object("otp", [&](Reader& inner) { return readOtp(inner, s.otp); }) &&
      reader.object("accountNumber",
                    [&](Reader& inner) {
                      return inner.choice("way", s.accountNumberWay, {"phone", "tail", "ordinary", ""}) &&
                             inner.text("tail", s.tailNumber) && inner.text("range", s.tailRange);
                    }) &&
      reader.object("cameras",
                    [&](Reader& inner) {
                      return inner.text("cardFront", s.cardFrontScene) && inner.text("cardBack", s.cardBackScene) &&
                             inner.text("face", s.faceScene);
                    }) &&
      reader.object("stepFour", [&](Reader& inner) { return readStepFour(inner, s.stepFour); }) &&
      reader.object("resume",
                    [&](Reader& inner) {
                      return inner.optionalText("lastStep", s.resumeAt) && inner.text("type", s.resumeType);
                    }) &&
      reader.noOtherMembers();
  if (!ok) return std::nullopt;
  if (!endScreens().contains(s.endScreen)) {
    failWith(error, QStringLiteral("scenario member \"endScreen\" must name a screen the walk can end on (%1), not \"%2\"")
                        .arg(endScreens().join(QStringLiteral(", ")), s.endScreen));
    return std::nullopt;
  }
  if (s.cardFrontScene.isEmpty() || s.cardBackScene.isEmpty()) {
    failWith(error, QStringLiteral("scenario members \"cameras.cardFront\" and \"cameras.cardBack\" must name a photo"));
    return std::nullopt;
  }
  return s;
}

std::optional<std::vector<Scenario>> readScenarios(std::string_view text, QString* error) {
  if (text.size() > static_cast<std::size_t>(kMaxScenarioBytes)) {
    failWith(error, QStringLiteral("a scenario file holds at most %1 bytes").arg(kMaxScenarioBytes));
    return std::nullopt;
  }
  if (const auto at = tooDeep(text)) {
    const auto [line, column] = lineAndColumn(text, *at);
    failWith(error, QStringLiteral("line %1, column %2: nested deeper than %3 levels").arg(line).arg(column).arg(kMaxNesting));
    return std::nullopt;
  }
  Json json;
  try {
    json = Json::parse(text.begin(), text.end());
  } catch (const Json::parse_error& fault) {
    // The library counts the byte it stopped at from 1.
    const auto [line, column] = lineAndColumn(text, fault.byte > 0 ? fault.byte - 1 : 0);
    QString what = QString::fromUtf8(fault.what());
    const qsizetype colon = what.indexOf(QStringLiteral(": "), what.indexOf(QStringLiteral("parse error")));
    if (colon >= 0) what = what.mid(colon + 2);  // "syntax error ..." without the library's prefix
    failWith(error, QStringLiteral("not JSON at line %1, column %2: %3").arg(line).arg(column).arg(what));
    return std::nullopt;
  } catch (const Json::exception& fault) {
    // A number too large for any JSON number type, and the like: no position from the library.
    failWith(error, QStringLiteral("not a readable scenario file: %1").arg(QString::fromUtf8(fault.what())));
    return std::nullopt;
  }
  std::vector<Scenario> scenarios;
  const Json list = json.is_array() ? json : Json::array({json});
  for (std::size_t i = 0; i < list.size(); ++i) {
    QString why;
    auto scenario = scenarioFromJson(list[i], &why);
    if (!scenario) {
      failWith(error, json.is_array() ? QStringLiteral("scenario %1: %2").arg(i + 1).arg(why) : why);
      return std::nullopt;
    }
    scenarios.push_back(std::move(*scenario));
  }
  if (scenarios.empty()) {
    failWith(error, QStringLiteral("no scenario in it"));
    return std::nullopt;
  }
  return scenarios;
}

std::optional<std::vector<Scenario>> readScenarioFile(const QString& path, QString* error) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    failWith(error, QStringLiteral("cannot read the scenario file ") + path);
    return std::nullopt;
  }
  const QByteArray text = file.read(kMaxScenarioBytes + 1);
  QString why;
  auto scenarios = readScenarios(std::string_view(text.constData(), static_cast<std::size_t>(text.size())), &why);
  if (!scenarios) {
    failWith(error, QStringLiteral("the scenario file %1: %2").arg(path, why));
    return std::nullopt;
  }
  for (Scenario& scenario : *scenarios) resolveScenePaths(scenario, QFileInfo(path).absoluteDir());
  return scenarios;
}

void resolveScenePaths(Scenario& scenario, const QDir& folder) {
  for (QString* path : {&scenario.cardFrontScene, &scenario.cardBackScene, &scenario.faceScene}) {
    if (!path->isEmpty() && QFileInfo(*path).isRelative()) *path = QDir::cleanPath(folder.absoluteFilePath(*path));
  }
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
  whole.faceScene = QStringLiteral("face_picture.ppm");
  whole.endScreen = QString::fromLatin1(route_name::kSuccess);
  takeFreshIdentity(whole, 1);
  Scenario second = defaultScenario();
  second.name = QStringLiteral("second_applicant");
  second.idNumber = QStringLiteral("079203005686");
  second.phone = QStringLiteral("0933335686");
  second.accountNumberWay = QStringLiteral("tail");
  second.endScreen = QString::fromLatin1(route_name::kStepThree);
  // A resumed application at the end of step 3: step 4 filled in, the terms, the contract, the
  // final OTP, the success screen and the host's "success" call.
  Scenario third = defaultScenario();
  third.name = QStringLiteral("step_four_one");
  third.resumeAt = QStringLiteral("3-3");
  third.endScreen = QString::fromLatin1(route_name::kSuccess);
  takeFreshIdentity(third, 2);
  // Resumed in step 3: the liveness instruction and video (the front camera films a face
  // photo), then step 4.1 filled in; the step 4 applicant above walks on from there.
  Scenario liveness = third;
  liveness.name = QStringLiteral("liveness");
  liveness.idNumber = QStringLiteral("079203003232");
  liveness.phone = QStringLiteral("0912345032");
  liveness.resumeAt = QStringLiteral("3-2");
  liveness.faceScene = QStringLiteral("face_picture.ppm");
  liveness.endScreen = QString::fromLatin1(route_name::kStepFourPointTwo);
  return {defaultScenario(), whole, second, third, liveness};
}

nlohmann::ordered_json scenarioToJson(const Scenario& s) {
  using OJson = nlohmann::ordered_json;
  const auto str = [](const QString& text) { return text.toStdString(); };
  const auto address = [&](const AddressAnswer& a) {
    return OJson{{"province", str(a.province)}, {"district", str(a.district)}, {"ward", str(a.ward)}, {"street", str(a.street)}};
  };
  OJson otp{{"source", otpSourceName(s.otp.kind)}};
  if (s.otp.kind == OtpSource::Kind::File) {
    otp["path"] = str(s.otp.path);  // a fixed code stays out
    otp["waitMs"] = s.otp.waitMs;
  }
  const StepFourAnswers& f = s.stepFour;
  OJson applicant{{"idNumber", str(s.idNumber)}, {"phone", str(s.phone)}};
  if (!s.phoneOnRecord.isEmpty()) applicant["phoneOnRecord"] = str(s.phoneOnRecord);
  OJson json{{"name", str(s.name)},
             {"applicant", applicant},
             {"otp", otp},
             {"accountNumber", {{"way", str(s.accountNumberWay)}, {"tail", str(s.tailNumber)}, {"range", str(s.tailRange)}}},
             {"cameras", {{"cardFront", str(s.cardFrontScene)}, {"cardBack", str(s.cardBackScene)}, {"face", str(s.faceScene)}}},
             {"stepFour",
              {{"gender", str(f.gender)},
               {"permanentAddress", address(f.permanent)},
               {"sameAddress", f.sameAddress},
               {"currentAddress", address(f.current)},
               {"purpose", str(f.purpose)},
               {"email", str(f.email)},
               {"userName", str(f.userName)},
               {"debitCard", f.debitCard},
               {"cardType", str(f.cardType)},
               {"virtualCard", f.virtualCard},
               {"securityQuestion", str(f.securityQuestion)},
               {"securityAnswer", str(f.securityAnswer)},
               {"delivery", str(f.delivery)},
               {"deliveryAddress", address(f.deliveryAddress)},
               {"branch",
                {{"province", str(f.branch.province)}, {"district", str(f.branch.district)}, {"branch", str(f.branch.branch)}}},
               {"referrer", str(f.referrer)}}},
             {"endScreen", str(s.endScreen)},
             {"stepTimeoutMs", s.stepTimeoutMs},
             {"retries", s.retries}};
  if (s.resumeAt) json["resume"] = {{"lastStep", str(*s.resumeAt)}, {"type", str(s.resumeType)}};
  return json;
}

}  // namespace ekyc::flow
