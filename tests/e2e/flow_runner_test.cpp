// The flow runner against the real reference backend: resume at every step code, one fault
// per run that the walk gets past, the contract check, and the executable itself.
#include "admin_control.h"
#include "app/desktop/reference_backend_process.h"
#include "flow_run.h"

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

namespace ekyc {
namespace {

using Json = nlohmann::ordered_json;

class FlowRunnerTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ReferenceBackendProcess::Options options;
    options.stateDir = state().path();
    options.fixedOtp = QString::fromLatin1(ReferenceBackendProcess::kDevelopmentOtp);
    options.extraArguments = {QStringLiteral("--admin"), QStringLiteral("--otp-issue-limit"), QStringLiteral("1000")};
    backend = new ReferenceBackendProcess(options);
    QString error;
    ASSERT_TRUE(backend->start(&error)) << error.toStdString();
  }
  static void TearDownTestSuite() {
    delete backend;
    backend = nullptr;
  }
  void TearDown() override { flow::clearBackendScenarios(backend->baseUrl()); }

  static QTemporaryDir& state() {
    static QTemporaryDir dir;
    return dir;
  }

  // A new applicant for every run, so that no run meets another's lead.
  static flow::Scenario freshScenario() {
    static int next = 0;
    flow::Scenario scenario = flow::defaultScenario();
    scenario.idNumber = QStringLiteral("0792031%1").arg(++next, 5, 10, QLatin1Char('0'));
    return scenario;
  }

  flow::RunResult run(const flow::Scenario& scenario, bool checkContract = false,
                      std::optional<int> requestTimeoutMs = std::nullopt) {
    flow::RunOptions options;
    options.backendUrl = backend->baseUrl();
    options.adminControl = true;
    options.outputDir = output.filePath(scenario.idNumber);
    options.checkContract = checkContract;
    options.requestTimeoutMs = requestTimeoutMs;
    return flow::runScenario(scenario, options);
  }

  static int requestsTo(const Json& report, const char* path) {
    int count = 0;
    for (const auto& request : report["requests"]) {
      count += request["target"].get<std::string>().find(path) != std::string::npos ? 1 : 0;
    }
    return count;
  }

  static ReferenceBackendProcess* backend;
  QTemporaryDir output;
};

ReferenceBackendProcess* FlowRunnerTest::backend = nullptr;

TEST_F(FlowRunnerTest, AResumedApplicantLandsWhereTheRoutingTableSaysForEveryStepCode) {
  const std::vector<std::pair<const char*, const char*>> table{
      {"1", "EKycStepTwo"},           {"2", "EKycStepThree"},          {"3-0", "EKycStepThree"},
      {"3-1", "EKycStepThree"},       {"3-2", "EKycStepThree"},        {"3-3", "EKycStepFourPointOne"},
      {"4-1", "EKycStepFourPointTwo"}, {"4-2", "EKycStepFourPointTwo"},
  };
  for (const auto& [code, screen] : table) {
    SCOPED_TRACE(code);
    flow::Scenario scenario = freshScenario();
    scenario.resumeAt = QString::fromLatin1(code);
    scenario.endScreen = QString::fromLatin1(screen);
    const flow::RunResult result = run(scenario);
    EXPECT_TRUE(result.reachedEnd) << result.failure.toStdString();
    EXPECT_EQ(result.endedOn, QString::fromLatin1(screen));
    // The screen the OTP led to is the last page the report lists.
    std::string lastPage;
    for (const auto& shown : result.report["screens"]) {
      if (shown["kind"] == "page") lastPage = shown["name"].get<std::string>();
    }
    EXPECT_EQ(lastPage, screen);
  }
}

struct FaultRow {
  const char* name;
  const char* path;
  Json rule;                   // the admin rule, used once
  const char* toast;           // the toast the applicant sees, or null when the module shows none
  std::optional<int> timeoutMs;
};

TEST_F(FlowRunnerTest, OneFailingRequestIsSeenTriedAgainAndTheWalkStillEnds) {
  constexpr const char* kRegister = "user-api/lead-auth/public/api/register";
  constexpr const char* kConfirm = "user-api/lead-auth/public/api/confirmOTP";
  constexpr const char* kChoose = "user-api/lead-auth/private/api/select/special-account";
  constexpr const char* kGeneric = "Đã có lỗi xảy ra vui lòng thử lại sau";
  const std::vector<FaultRow> table{
      {"register answers 500", kRegister, {{"action", "http500"}}, kGeneric, std::nullopt},
      // An unreadable or missing reply is logged only on step 1; the walk tries again all the same.
      {"register answers an HTML page", kRegister, {{"action", "html"}}, nullptr, std::nullopt},
      {"register drops the connection", kRegister, {{"action", "drop"}}, nullptr, std::nullopt},
      {"the OTP confirmation answers 500", kConfirm, {{"action", "http500"}}, kGeneric, std::nullopt},
      // The late reply still confirms that code on the backend; the walk registers again for a new one.
      {"the OTP confirmation answers after the time limit", kConfirm, {{"action", "delay"}, {"delayMs", 2500}},
       nullptr, 1200},
      {"the OTP confirmation drops the connection", kConfirm, {{"action", "drop"}}, nullptr, std::nullopt},
      {"the account number choice answers 500", kChoose, {{"action", "http500"}}, kGeneric, std::nullopt},
  };
  for (const FaultRow& row : table) {
    SCOPED_TRACE(row.name);
    Json rule = row.rule;
    rule["path"] = row.path;
    rule["times"] = 1;
    ASSERT_TRUE(flow::setBackendScenario(backend->baseUrl(), QByteArray::fromStdString(rule.dump())));
    flow::Scenario scenario = freshScenario();
    scenario.stepTimeoutMs = 8000;  // step 2's walk waits this long before it sees it did not go on
    const flow::RunResult result = run(scenario, false, row.timeoutMs);
    EXPECT_TRUE(result.reachedEnd) << result.failure.toStdString();
    EXPECT_EQ(result.endedOn, scenario.endScreen);
    const Json& report = result.report;
    bool failedOnce = false;
    for (const auto& request : report["requests"]) {
      if (request["target"].get<std::string>().find(row.path) == std::string::npos) continue;
      failedOnce = failedOnce || request["status"] != 200;
      break;  // the first one is the one that failed
    }
    EXPECT_TRUE(failedOnce) << report["requests"].dump();
    EXPECT_GE(requestsTo(report, row.path), 2) << "tried again";
    if (row.toast) {
      bool seen = false;
      for (const auto& toast : report["toasts"]) seen = seen || toast["text"] == row.toast;
      EXPECT_TRUE(seen) << report["toasts"].dump();
    }
  }
}

TEST_F(FlowRunnerTest, TheContractCheckReportsAPlantedDeviationAndNothingOnACleanRun) {
  const flow::RunResult clean = run(freshScenario(), true);
  ASSERT_TRUE(clean.reachedEnd) << clean.failure.toStdString();
  EXPECT_EQ(clean.report["contract"]["checked"], true);
  EXPECT_TRUE(clean.report["contract"]["deviations"].empty()) << clean.report["contract"].dump();

  // The strict register record without its "message": the module cannot read that reply,
  // the walk registers again, and the report names the endpoint and the member.
  ASSERT_TRUE(flow::setBackendScenario(
      backend->baseUrl(),
      R"({"path":"user-api/lead-auth/public/api/register","action":"omit","member":"message","times":1})"));
  const flow::RunResult planted = run(freshScenario(), true);
  EXPECT_TRUE(planted.reachedEnd) << planted.failure.toStdString();
  const Json& deviations = planted.report["contract"]["deviations"];
  ASSERT_EQ(deviations.size(), 1u) << deviations.dump();
  EXPECT_EQ(deviations[0]["endpoint"], "user-api/lead-auth/public/api/register");
  EXPECT_EQ(deviations[0]["member"], "message");
  EXPECT_NE(deviations[0]["problem"].get<std::string>().find("missing"), std::string::npos);
}

// Resumed in step 3: the front camera films a face picture, the video is recorded, uploaded
// and accepted, and the walk goes on to step 4.1, with a screenshot of every state.
TEST_F(FlowRunnerTest, TheLivenessApplicantRecordsTheVideoAndLandsOnStepFourPointOne) {
  flow::Scenario scenario = freshScenario();
  scenario.resumeAt = QStringLiteral("3-2");
  scenario.faceScene = QStringLiteral(EKYC_TEST_SAMPLES "/face_picture.ppm");
  scenario.endScreen = QStringLiteral("EKycStepFourPointOne");
  const flow::RunResult result = run(scenario);
  ASSERT_TRUE(result.reachedEnd) << result.failure.toStdString();
  std::vector<std::string> shots;
  for (const auto& shot : result.report["screenshots"]) shots.push_back(shot["name"].get<std::string>());
  std::vector<std::string> wanted{"liveness_instruction", "liveness_guidance", "liveness_record_enabled",
                                  "liveness_recording", "liveness_processing"};
  auto at = shots.begin();
  for (const std::string& name : wanted) {
    at = std::find(at, shots.end(), name);
    ASSERT_NE(at, shots.end()) << name << " missing or out of order";
  }
  EXPECT_EQ(requestsTo(result.report, "pid/liveness"), 1);
  for (const auto& request : result.report["requests"]) {
    if (request["target"].get<std::string>().find("pid/liveness") != std::string::npos) EXPECT_EQ(request["status"], 200);
  }
}

// The walk says why it stops: a photo without a face keeps the record button off, and a
// scene that cannot be read is named; neither uploads anything.
TEST_F(FlowRunnerTest, TheLivenessWalkStopsWithTheReasonWhenNoUsableFaceIsFilmed) {
  const std::vector<std::pair<const char*, const char*>> table{
      {EKYC_TEST_SAMPLES "/coffee.ppm", "Vui lòng đưa khuôn mặt vào khung hình"},
      {EKYC_TEST_SAMPLES "/no_such_photo.ppm", "the face scene cannot be read"},
  };
  for (const auto& [photo, reason] : table) {
    SCOPED_TRACE(photo);
    flow::Scenario scenario = freshScenario();
    scenario.resumeAt = QStringLiteral("3-2");
    scenario.faceScene = QString::fromUtf8(photo);
    scenario.endScreen = QStringLiteral("EKycStepFourPointOne");
    scenario.stepTimeoutMs = 4000;
    const flow::RunResult result = run(scenario);
    EXPECT_FALSE(result.reachedEnd);
    EXPECT_TRUE(result.failure.contains(QString::fromUtf8(reason))) << result.failure.toStdString();
    EXPECT_EQ(requestsTo(result.report, "pid/liveness"), 0);
  }
}

// The executable against a backend of its own choosing: a scenario file whose OTP comes from a
// file, the report, the contact sheet, the summary and the exit status.
TEST_F(FlowRunnerTest, TheRunnerWalksAnyBackendUrlFromAScenarioFileAndExitsByTheEndScreen) {
  const QString otpFile = output.filePath(QStringLiteral("otp.txt"));
  QFile code(otpFile);
  ASSERT_TRUE(code.open(QIODevice::WriteOnly));
  code.write(ReferenceBackendProcess::kDevelopmentOtp);
  code.close();

  const auto runWith = [&](const QString& endScreen, QString* stdoutText) {
    Json scenario = flow::scenarioToJson(freshScenario());
    scenario["name"] = "bank check";
    scenario["otp"] = {{"source", "file"}, {"path", otpFile.toStdString()}};
    scenario["endScreen"] = endScreen.toStdString();
    const QString file = output.filePath(endScreen + QStringLiteral(".json"));
    QFile out(file);
    EXPECT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(QByteArray::fromStdString(scenario.dump()));
    out.close();
    QProcess runner;
    runner.start(QStringLiteral(EKYC_FLOW_RUNNER_EXE),
                 {QStringLiteral("--backend-url"), backend->baseUrl(), QStringLiteral("--scenario"), file,
                  QStringLiteral("--check-contract"), QStringLiteral("--screenshots"), output.filePath(endScreen)});
    EXPECT_TRUE(runner.waitForFinished(120000));
    *stdoutText = QString::fromUtf8(runner.readAllStandardOutput());
    return runner.exitCode();
  };

  QString summary;
  EXPECT_EQ(runWith(QStringLiteral("EKycStepTwo"), &summary), 0) << summary.toStdString();
  EXPECT_TRUE(summary.contains(QStringLiteral("FLOW: reached EKycStepTwo"))) << summary.toStdString();
  EXPECT_TRUE(summary.contains(QStringLiteral("contract check: 0 deviation(s)"))) << summary.toStdString();
  QFile reportFile(output.filePath(QStringLiteral("EKycStepTwo/report.json")));
  ASSERT_TRUE(reportFile.open(QIODevice::ReadOnly));
  const QByteArray reportText = reportFile.readAll();
  EXPECT_FALSE(reportText.contains(ReferenceBackendProcess::kDevelopmentOtp)) << "no OTP in the report";
  EXPECT_FALSE(reportText.contains("Bearer")) << "no token in the report";
  const Json report = Json::parse(reportText.toStdString());
  EXPECT_EQ(report["reachedEnd"], true);
  EXPECT_EQ(report["backend"], backend->baseUrl().toStdString());
  EXPECT_EQ(report["scenario"]["name"], "bank check");
  EXPECT_GE(report["screens"].size(), 3u);
  EXPECT_GE(report["requests"].size(), 2u);
  EXPECT_FALSE(report["events"].empty());
  const QImage sheet(output.filePath(QStringLiteral("EKycStepTwo/contact_sheet.png")));
  EXPECT_FALSE(sheet.isNull());
  EXPECT_GE(report["screenshots"].size(), 4u);

  // A screen the walk cannot reach: the run stops and says so, with a failing status.
  EXPECT_EQ(runWith(QStringLiteral("EKycSuccess"), &summary), 1);
  EXPECT_TRUE(summary.contains(QStringLiteral("FLOW: stopped on"))) << summary.toStdString();
}

}  // namespace
}  // namespace ekyc
