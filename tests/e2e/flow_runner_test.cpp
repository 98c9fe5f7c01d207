// The flow runner against the real reference backend: resume at every step code, one fault
// per run that the walk gets past, the contract check, and the executable itself.
#include "admin_control.h"
#include "app/desktop/reference_backend_process.h"
#include "app/platform/operating_system.h"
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
    options.samplesDir = QStringLiteral(EKYC_TEST_SAMPLES);
    options.localOnly = true;
    return flow::runScenario(scenario, options);
  }

  static const Json* firstRequestTo(const Json& report, const char* path) {
    for (const auto& request : report["requests"]) {
      if (request["target"].get<std::string>().find(path) != std::string::npos) return &request;
    }
    return nullptr;
  }
  static bool hasNote(const Json& report, const char* text) {
    for (const auto& note : report["notes"]) {
      if (note.get<std::string>().find(text) != std::string::npos) return true;
    }
    return false;
  }
  // The runner executable: its exit status, with standard output and error.
  static int runRunner(const QStringList& arguments, QString* output) {
    QProcess runner;
    runner.start(QStringLiteral(EKYC_FLOW_RUNNER_EXE), arguments);
    EXPECT_TRUE(runner.waitForFinished(600000));
    *output = QString::fromUtf8(runner.readAllStandardOutput()) + QString::fromUtf8(runner.readAllStandardError());
    return runner.exitCode();
  }
  QString writeScenario(const char* name, const QByteArray& text) {
    const QString file = output.filePath(QString::fromLatin1(name));
    QFile out(file);
    EXPECT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(text);
    return file;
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
    scenario.erase("cameras");  // the built-in photos, from the samples folder beside the runner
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

// Step 4 as the scenario answers it, by codes or names as the backend lists them; an answer the
// backend does not offer is replaced by what it offers, with a note. The card pictures and the
// contract page are among the requests.
TEST_F(FlowRunnerTest, StepFourTakesTheScenariosAnswersAndWhatTheBackendOffers) {
  flow::Scenario scenario = freshScenario();
  scenario.resumeAt = QStringLiteral("3-3");
  scenario.endScreen = QStringLiteral("EKycSuccess");
  flow::StepFourAnswers& answers = scenario.stepFour;
  answers.gender = QStringLiteral("female");
  answers.permanent = {QStringLiteral("01"), QStringLiteral("002"), QStringLiteral("Phường Không Có"), QStringLiteral("7 Hàng Bạc")};
  answers.sameAddress = true;
  answers.purpose = QStringLiteral("CASH_FLOW");
  answers.cardType = QStringLiteral("Thẻ ghi nợ nội địa Napas");
  answers.virtualCard = true;
  answers.securityQuestion = QStringLiteral("SQS");
  answers.delivery = QStringLiteral("branch");
  answers.branch = {QStringLiteral("01"), QStringLiteral("Quận Hoàn Kiếm"), QStringLiteral("HN003")};
  answers.referrer.clear();
  const flow::RunResult result = run(scenario);
  ASSERT_TRUE(result.reachedEnd) << result.failure.toStdString() << result.report["notes"].dump();
  const Json& report = result.report;
  EXPECT_TRUE(hasNote(report, "stepFourOne.permanent.ward: \"Phường Không Có\" is not offered; took \"Phường Hàng Bạc\""))
      << report["notes"].dump();
  EXPECT_FALSE(hasNote(report, "stepFourTwo")) << "every step 4.2 answer was on offer: " << report["notes"].dump();
  bool picture = false;
  bool page = false;
  for (const auto& request : report["requests"]) {
    picture = picture || (request["kind"] == "picture" && request["status"] == 200);
    page = page || (request["kind"] == "page" && request["target"].get<std::string>().rfind("contract?token=***", 0) == 0 &&
                    !request.contains("error"));
  }
  EXPECT_TRUE(picture) << "a card picture";
  EXPECT_TRUE(page) << "the contract page";
  for (const auto& screen : report["screens"]) {
    EXPECT_GE(screen["showMs"], screen["waitMs"]) << screen.dump();
    EXPECT_GE(screen["showMs"], screen["drawMs"]) << screen.dump();
  }
}

// An applicant registered before with another phone takes the new one through the question
// and update-phone; an ordinary number; the iOS identity in every request.
TEST_F(FlowRunnerTest, UpdatePhoneAnOrdinaryNumberAndTheIosIdentity) {
  flow::Scenario scenario = freshScenario();
  scenario.phoneOnRecord = QStringLiteral("0912000111");
  scenario.accountNumberWay = QStringLiteral("ordinary");
  scenario.endScreen = QStringLiteral("EKycStepThree");
  flow::RunOptions options;
  options.backendUrl = backend->baseUrl();
  options.adminControl = true;
  options.outputDir = output.filePath(scenario.idNumber);
  options.samplesDir = QStringLiteral(EKYC_TEST_SAMPLES);
  options.localOnly = true;
  options.os = OperatingSystem::iOS;
  const flow::RunResult result = flow::runScenario(scenario, options);
  ASSERT_TRUE(result.reachedEnd) << result.failure.toStdString() << result.report["notes"].dump();
  const Json& report = result.report;
  EXPECT_TRUE(hasNote(report, "step 1 asks: Quý khách đã có bản ghi trước đó với số điện thoại 0912000111")) << report["notes"].dump();
  const Json* update = firstRequestTo(report, "public/api/update-phone");
  ASSERT_TRUE(update) << report["requests"].dump();
  EXPECT_EQ((*update)["status"], 200);
  const Json* ordinary = firstRequestTo(report, "un-selected/special-account");
  ASSERT_TRUE(ordinary) << report["requests"].dump();
  EXPECT_EQ((*ordinary)["status"], 200);
  EXPECT_EQ(requestsTo(report, "/select/special-account"), 0) << "no special number chosen";
  EXPECT_EQ(report["os"], "ios");
  for (const auto& request : report["requests"]) {
    if (request["kind"] == "api") EXPECT_EQ(request["clientId"], "MOBILE_XRM/ios") << request.dump();
  }
}

// A wrong scenario stops the runner before it starts anything, naming the fault.
TEST_F(FlowRunnerTest, AScenarioThatCannotRunIsRefusedBeforeAnythingStarts) {
  const std::vector<std::pair<QByteArray, const char*>> table{
      {R"({"aplicant": {"phone": "0912345678"}, "endScreen": "EKycStepTwo"})", "scenario member \"aplicant\" is not known"},
      {R"({"applicant": {"phone": 912}})", "\"applicant.phone\" must be a text"},
      {R"({"endScreen": "EKycSucces"})", "must name a screen the walk can end on"},
      {"{\n\"endScreen\": \"EKycStepTwo\",,\n}", "not JSON at line 2, column 28"},
      // An outside backend has no admin control unless it is said to have one.
      {R"({"resume": {"lastStep": "3-3"}, "endScreen": "EKycStepFourPointOne"})", "needs the reference backend's admin control"},
  };
  int index = 0;
  for (const auto& [text, named] : table) {
    SCOPED_TRACE(text.toStdString());
    const QString file = writeScenario(qPrintable(QStringLiteral("refused_%1.json").arg(++index)), text);
    QString said;
    EXPECT_EQ(runRunner({QStringLiteral("--backend-url"), backend->baseUrl(), QStringLiteral("--scenario"), file,
                         QStringLiteral("--screenshots"), output.filePath(QStringLiteral("refused"))},
                        &said),
              2);
    EXPECT_TRUE(said.contains(QString::fromUtf8(named))) << said.toStdString();
    EXPECT_FALSE(said.contains(QStringLiteral(" against "))) << "nothing ran: " << said.toStdString();
  }
}

// The bar a bank team runs first: no scenario, its own backend (here a reference backend
// started apart, without its admin control, on a port of its own). The built-in applicants
// that need the admin control are left out with a line; every other one reaches its end.
TEST(FlowRunnerOutsideBackend, TheBuiltInApplicantsReachTheirEndAndThoseNeedingTheAdminControlAreLeftOut) {
  QTemporaryDir state;
  QTemporaryDir shots;
  ReferenceBackendProcess::Options options;
  options.stateDir = state.path();
  options.fixedOtp = QString::fromLatin1(ReferenceBackendProcess::kDevelopmentOtp);
  options.extraArguments = {QStringLiteral("--otp-issue-limit"), QStringLiteral("1000")};
  ReferenceBackendProcess outside(options);
  QString error;
  ASSERT_TRUE(outside.start(&error)) << error.toStdString();
  QProcess runner;
  runner.start(QStringLiteral(EKYC_FLOW_RUNNER_EXE), {QStringLiteral("--backend-url"), outside.baseUrl(),
                                                      QStringLiteral("--screenshots"), shots.path()});
  ASSERT_TRUE(runner.waitForFinished(900000));
  const QString said = QString::fromUtf8(runner.readAllStandardOutput());
  EXPECT_EQ(runner.exitCode(), 0) << said.toStdString();
  for (const char* name : {"step_four_one", "liveness"}) {
    EXPECT_TRUE(said.contains(QStringLiteral("FLOW: scenario \"%1\" left out").arg(QString::fromLatin1(name)))) << name;
  }
  EXPECT_TRUE(said.contains(QStringLiteral("FLOW: 3 of 3 scenario(s) reached their end screen"))) << said.toStdString();
  EXPECT_TRUE(said.contains(QStringLiteral("FLOW: reached EKycSuccess"))) << said.toStdString();
}

}  // namespace
}  // namespace ekyc
