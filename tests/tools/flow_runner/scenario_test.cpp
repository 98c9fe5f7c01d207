#include "scenario.h"

#include <gtest/gtest.h>

namespace ekyc::flow {
namespace {

TEST(Scenario, MembersLeftOutKeepTheDefaultsAndTheReadingRoundTrips) {
  QString error;
  const auto scenario = scenarioFromJson(nlohmann::json::parse(R"({
      "applicant": {"idNumber": "001088000009"},
      "otp": {"source": "file", "path": "/tmp/otp.txt"},
      "accountNumber": {"way": "tail", "tail": "8888"},
      "resume": {"lastStep": "3-3"},
      "endScreen": "EKycStepFourPointOne"})"),
                                         &error);
  ASSERT_TRUE(scenario) << error.toStdString();
  EXPECT_EQ(scenario->idNumber, QStringLiteral("001088000009"));
  EXPECT_EQ(scenario->phone, defaultScenario().phone);
  EXPECT_EQ(scenario->otp.kind, OtpSource::Kind::File);
  EXPECT_EQ(scenario->accountNumberWay, QStringLiteral("tail"));
  EXPECT_EQ(scenario->resumeAt, QStringLiteral("3-3"));

  const auto again = scenarioFromJson(nlohmann::json::parse(scenarioToJson(*scenario).dump()), &error);
  for (const Scenario& builtIn : defaultScenarios()) {
    EXPECT_TRUE(scenarioFromJson(nlohmann::json::parse(scenarioToJson(builtIn).dump()), &error)) << error.toStdString();
  }
  ASSERT_TRUE(again) << error.toStdString();
  EXPECT_EQ(scenarioToJson(*again), scenarioToJson(*scenario));
}

// Each refusal names the member by its whole path, before anything runs.
TEST(Scenario, AFaultyOrUnknownMemberIsRefusedByItsWholePath) {
  const std::vector<std::pair<const char*, const char*>> table{
      {R"({"applicant": {"phone": 912345678}})", "\"applicant.phone\" must be a text"},
      {R"({"otp": {"source": "sms"}})", "\"otp.source\" must be"},
      {R"({"otp": {"source": "fixed", "code": "12"}})", "\"otp.code\" must be six digits"},
      {R"({"accountNumber": {"way": "random"}})", "\"accountNumber.way\" must be"},
      {R"({"endScreen": ""})", "\"endScreen\" must name a screen"},
      {R"({"endScreen": "EKycSucess"})", "not \"EKycSucess\""},
      {R"({"retries": -1})", "\"retries\" must be a whole number"},
      {R"({"aplicant": {"phone": "0912345678"}})", "\"aplicant\" is not known"},
      {R"({"applicant": {"phone": "0912345678", "pid": "1"}})", "\"applicant.pid\" is not known"},
      {R"({"stepFour": {"permanentAddress": {"city": "Hà Nội"}}})", "\"stepFour.permanentAddress.city\" is not known"},
      {R"({"stepFour": {"gender": "m"}})", "\"stepFour.gender\" must be"},
      {R"({"stepFour": {"debitCard": "yes"}})", "\"stepFour.debitCard\" must be true or false"},
      {R"({"cameras": {"card": "front.jpg"}})", "\"cameras.card\" is not known"},
      {R"([{"name": "a"}, {"name": "b", "endScren": "EKycOtp"}])", "scenario 2: scenario member \"endScren\" is not known"},
      {R"([1, 2])", "JSON object"},
      {R"([])", "no scenario"},
  };
  for (const auto& [text, named] : table) {
    QString error;
    EXPECT_FALSE(readScenarios(text, &error)) << text;
    EXPECT_TRUE(error.contains(QString::fromUtf8(named))) << text << " -> " << error.toStdString();
  }
}

TEST(Scenario, TextThatIsNotJsonIsRefusedWithTheLineAndColumnOfTheFault) {
  const std::vector<std::pair<std::string, const char*>> table{
      {"{\n  \"name\": \"a\",\n  \"endScreen\" \"EKycOtp\"\n}", "line 3, column 23"},
      {"{\"name\": \"Nguyễn\", }", "line 1, column 20"},
      {"", "line 1, column 1"},
      // Nested far deeper than any scenario: refused before the parser sees it.
      {std::string(100000, '[') + std::string(100000, ']'), "nested deeper than 32 levels"},
      {std::string(2 << 20, ' ') + "{}", "at most"},
      // A number no JSON number type holds: the library throws something other than a parse error.
      {"{\"retries\": 1" + std::string(400, '9') + "}", "not a readable scenario file"},
  };
  for (const auto& [text, named] : table) {
    QString error;
    EXPECT_FALSE(readScenarios(text, &error)) << text.substr(0, 40);
    EXPECT_TRUE(error.contains(QString::fromLatin1(named))) << text.substr(0, 40) << " -> " << error.toStdString();
  }
}

TEST(Scenario, StepFourAnswersAndPhotosAreReadAndRelativePhotosComeFromTheFilesFolder) {
  QString error;
  auto scenarios = readScenarios(R"({
      "applicant": {"phoneOnRecord": "0912000111"},
      "accountNumber": {"way": "ordinary"},
      "cameras": {"cardFront": "photos/front.jpg", "face": "/data/face.ppm"},
      "stepFour": {"gender": "female", "sameAddress": true, "permanentAddress": {"province": "01", "ward": "Phường 1"},
                   "debitCard": false, "delivery": "branch", "branch": {"branch": "VN0010002"}, "referrer": ""},
      "endScreen": "EKycSuccess"})",
                                 &error);
  ASSERT_TRUE(scenarios) << error.toStdString();
  Scenario& s = scenarios->front();
  EXPECT_EQ(s.phoneOnRecord, QStringLiteral("0912000111"));
  EXPECT_EQ(s.accountNumberWay, QStringLiteral("ordinary"));
  EXPECT_EQ(s.stepFour.gender, QStringLiteral("female"));
  EXPECT_TRUE(s.stepFour.sameAddress);
  EXPECT_EQ(s.stepFour.permanent.province, QStringLiteral("01"));
  EXPECT_EQ(s.stepFour.permanent.district, QString()) << "a part left out of a given address is empty";
  EXPECT_FALSE(s.stepFour.debitCard);
  EXPECT_EQ(s.stepFour.branch.branch, QStringLiteral("VN0010002"));
  EXPECT_EQ(s.stepFour.purpose, StepFourAnswers().purpose);
  resolveScenePaths(s, QDir(QStringLiteral("/bank/scenarios")));
  EXPECT_EQ(s.cardFrontScene, QStringLiteral("/bank/scenarios/photos/front.jpg"));
  EXPECT_EQ(s.cardBackScene, QStringLiteral("/bank/scenarios/cards/02_valid_back_CCCD.ppm"));
  EXPECT_EQ(s.faceScene, QStringLiteral("/data/face.ppm"));

  // What --print-scenario writes reads back as the same scenario.
  const auto again = readScenarios(scenarioToJson(s).dump(), &error);
  ASSERT_TRUE(again) << error.toStdString();
  EXPECT_EQ(scenarioToJson(again->front()), scenarioToJson(s));
}

TEST(Scenario, AFixedCodeStaysOutOfTheWrittenScenario) {
  Scenario scenario = defaultScenario();
  scenario.otp.kind = OtpSource::Kind::Fixed;
  scenario.otp.code = QStringLiteral("135790");
  EXPECT_EQ(scenarioToJson(scenario).dump().find("135790"), std::string::npos);
}

}  // namespace
}  // namespace ekyc::flow
