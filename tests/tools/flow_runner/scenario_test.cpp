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
  ASSERT_TRUE(again) << error.toStdString();
  EXPECT_EQ(scenarioToJson(*again), scenarioToJson(*scenario));
}

TEST(Scenario, AFaultyMemberIsNamed) {
  const std::vector<std::pair<const char*, const char*>> table{
      {R"({"applicant": {"phone": 912345678}})", "\"phone\""},
      {R"({"otp": {"source": "sms"}})", "otp.source"},
      {R"({"otp": {"source": "fixed", "code": "12"}})", "otp.code"},
      {R"({"accountNumber": {"way": "random"}})", "accountNumber.way"},
      {R"({"endScreen": ""})", "endScreen"},
      {R"({"retries": -1})", "retries"},
      {R"([1, 2])", "JSON object"},
  };
  for (const auto& [text, named] : table) {
    QString error;
    EXPECT_FALSE(scenarioFromJson(nlohmann::json::parse(text), &error)) << text;
    EXPECT_TRUE(error.contains(QString::fromLatin1(named))) << text << " -> " << error.toStdString();
  }
}

TEST(Scenario, AFixedCodeStaysOutOfTheWrittenScenario) {
  Scenario scenario = defaultScenario();
  scenario.otp.kind = OtpSource::Kind::Fixed;
  scenario.otp.code = QStringLiteral("135790");
  EXPECT_EQ(scenarioToJson(scenario).dump().find("135790"), std::string::npos);
}

}  // namespace
}  // namespace ekyc::flow
