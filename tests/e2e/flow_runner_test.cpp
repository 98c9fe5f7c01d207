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
#include <array>
#include <cstdio>
#include <functional>
#include <tuple>

namespace ekyc {
namespace {

using Json = nlohmann::ordered_json;

// Starts the runner executable; a cross-built one runs under the build's emulator
// (EKYC_TEST_EMULATOR, its words separated by "|"; empty on a native build).
void startFlowRunner(QProcess& runner, const QStringList& arguments) {
  QStringList command = QString::fromUtf8(EKYC_TEST_EMULATOR).split(u'|', Qt::SkipEmptyParts);
  command << QStringLiteral(EKYC_FLOW_RUNNER_EXE) << arguments;
  const QString program = command.takeFirst();
  runner.start(program, command);
}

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

  // Against the suite's backend, with its admin control, pictures from this machine only.
  flow::RunOptions optionsFor(const flow::Scenario& scenario) {
    flow::RunOptions options;
    options.backendUrl = backend->baseUrl();
    options.adminControl = true;
    options.outputDir = output.filePath(scenario.idNumber);
    options.samplesDir = QStringLiteral(EKYC_TEST_SAMPLES);
    options.localOnly = true;
    return options;
  }
  flow::RunResult run(const flow::Scenario& scenario, bool checkContract = false,
                      std::optional<int> requestTimeoutMs = std::nullopt) {
    flow::RunOptions options = optionsFor(scenario);
    options.checkContract = checkContract;
    options.requestTimeoutMs = requestTimeoutMs;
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
    startFlowRunner(runner, arguments);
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
  // The first video is accepted, however loaded the machine: a recording lasts as long as
  // its countdown, so the backend never finds it too short and no retry hides that.
  ASSERT_EQ(requestsTo(result.report, "pid/liveness"), 1);
  const Json* upload = firstRequestTo(result.report, "pid/liveness");
  ASSERT_TRUE(upload);
  EXPECT_EQ((*upload)["status"], 200);
  EXPECT_EQ((*upload)["outcome"], "SUCCESS") << upload->dump();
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
    startFlowRunner(runner, {QStringLiteral("--backend-url"), backend->baseUrl(), QStringLiteral("--scenario"), file,
                             QStringLiteral("--check-contract"), QStringLiteral("--screenshots"),
                             output.filePath(endScreen)});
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
  flow::RunOptions options = optionsFor(scenario);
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
    if (request["kind"] == "api") {
      EXPECT_EQ(request["clientId"], "MOBILE_XRM/ios") << request.dump();
    }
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

// Every endpoint met on the way to success, each failing once in each of four ways: a refused
// reply, a reply without its "status", a 500 and a peer that stays silent past the time limit.
// All the faults of one kind in one stretch of the flow are planted at once and one applicant
// walks through all of them; for each endpoint the report shows the failed request and what
// the applicant was shown (its "reaction"), and the walk still ends where it should.
constexpr const char* kRefusal = "Yêu cầu bị từ chối (thử nghiệm)";
constexpr const char* kGeneric = "Đã có lỗi xảy ra vui lòng thử lại sau";

struct FaultKind {
  const char* name;
  Json rule;
  std::optional<int> timeoutMs;
};
const std::vector<FaultKind>& faultKinds() {
  static const std::vector<FaultKind> table{
      {"refused", {{"action", "fail"}, {"message", kRefusal}}, std::nullopt},
      {"missing status", {{"action", "omit"}, {"member", "status"}}, std::nullopt},
      {"500", {{"action", "http500"}}, std::nullopt},
      // The time limit is short, so that the silent cases cost little.
      {"silent peer", {{"action", "delay"}, {"delayMs", 6000}}, 2500},
  };
  return table;
}

struct FaultedEndpoint {
  const char* path;      // as planted
  const char* fragment;  // how the report's targets name it
  // A text the reaction shows, per fault kind (refused, missing status, 500, silent); null:
  // the applicant is shown no toast, and the walk tries again; empty: whatever follows.
  std::array<const char*, 4> reaction;
};

// A stretch of the flow: the applicant, where it must end, and the endpoints met on the way.
struct FlowStretch {
  const char* name;
  std::function<flow::Scenario(flow::Scenario)> applicant;
  std::vector<FaultedEndpoint> endpoints;
};
const std::vector<FlowStretch>& flowStretches() {
  static const std::vector<FlowStretch> table{
      {"steps_one_to_three",
       [](flow::Scenario s) {
         s.accountNumberWay = QStringLiteral("tail");
         s.faceScene = QStringLiteral(EKYC_TEST_SAMPLES "/face_picture.ppm");
         s.endScreen = QStringLiteral("EKycStepFourPointOne");
         return s;
       },
       {
           {"user-api/lead-auth/public/api/register", "public/api/register", {kRefusal, nullptr, kGeneric, nullptr}},
           {"user-api/lead-auth/public/api/confirmOTP", "public/api/confirmOTP", {kRefusal, nullptr, kGeneric, nullptr}},
           // Step 2 says when a request got no reply, or a reply it cannot read.
           {"user-api/lead-auth/private/api/search/special-account", "api/search/special-account",
            {kRefusal, kGeneric, kGeneric, kGeneric}},
           {"user-api/lead-auth/private/api/select/special-account", "api/select/special-account",
            {kRefusal, nullptr, kGeneric, kGeneric}},
           // A refusal: the camera screen says the backend's message under the picture (noted when
           // the walk sees it before its next capture).
           {"user-api/lead-auth/private/api/pid/front", "api/pid/front", {"", nullptr, kGeneric, nullptr}},
           {"user-api/lead-auth/private/api/pid/back", "api/pid/back", {"", nullptr, kGeneric, nullptr}},
           // A video reply without "status" is a refusal too, with the screen's own message (the
           // reply's may be the backend's success text). Its 500 may come before the video is read
           // (see the test): either message then.
           {"user-api/lead-auth/private/api/pid/liveness", "api/pid/liveness",
            {"", "Không nhận diện được khuôn mặt, vui lòng thử lại", "", "Không nhận diện được khuôn mặt, vui lòng thử lại"}},
       }},
      {"phone_on_record_and_an_ordinary_number",
       [](flow::Scenario s) {
         s.phoneOnRecord = QStringLiteral("0912000222");
         s.accountNumberWay = QStringLiteral("ordinary");
         s.endScreen = QStringLiteral("EKycStepThree");
         return s;
       },
       {
           {"user-api/lead-auth/public/api/update-phone", "public/api/update-phone", {kRefusal, nullptr, kGeneric, nullptr}},
           {"user-api/lead-auth/private/api/un-selected/special-account", "api/un-selected/special-account",
            {kRefusal, nullptr, kGeneric, ""}},
       }},
      {"step_four_to_success",
       [](flow::Scenario s) {
         s.resumeAt = QStringLiteral("3-3");
         s.endScreen = QStringLiteral("EKycSuccess");
         return s;
       },
       {
           // Step 4.1 says its load failed and offers "Thử lại".
           {"user-api/lead-auth/private/api/get-lead", "api/get-lead", {kRefusal, nullptr, kGeneric, kGeneric}},
           // A refused list is taken as an empty one: no province to pick (the walk registers again).
           {"user-api/static/province/find-all", "static/province/find-all", {kRefusal, nullptr, kGeneric, kGeneric}},
           {"user-api/lead-auth/private/api/additional/information", "api/additional/information",
            {kRefusal, nullptr, kGeneric, nullptr}},
           // Step 4.2 keeps its loader; its back icon leads to step 4.1 and here again.
           {"user-api/lead-auth/private/api/leadInfo", "api/leadInfo", {kRefusal, nullptr, kGeneric, nullptr}},
           {"user-api/lead-auth/private/api/cardInfo", "api/cardInfo", {kRefusal, nullptr, kGeneric, nullptr}},
           // The referrer's name stays empty; nothing blocks the submit.
           {"user-api/lead-auth/private/api/daoInfo", "api/daoInfo", {kRefusal, nullptr, kGeneric, nullptr}},
           {"user-api/lead-auth/private/api/stepFourSubmit", "api/stepFourSubmit", {kRefusal, nullptr, kGeneric, nullptr}},
           {"user-api/lead-auth/private/api/registerOTP", "api/registerOTP", {kRefusal, nullptr, kGeneric, nullptr}},
           // Without "status", or with its reply lost past the time limit, the account may be open
           // on the backend although the module was not told: the same code sent again gets the
           // backend's first answer, and the applicant reaches success.
           {"user-api/lead-auth/private/api/confirmOTP", "private/api/confirmOTP", {kRefusal, nullptr, kGeneric, kGeneric}},
       }},
  };
  return table;
}

class FlowRunnerFaultTest : public FlowRunnerTest, public ::testing::WithParamInterface<std::tuple<std::size_t, std::size_t>> {};

TEST_P(FlowRunnerFaultTest, EachEndpointFailsOnceAndTheApplicantIsShownWhatTheModuleSays) {
  const auto [kindIndex, stretchIndex] = GetParam();
  const FaultKind& fault = faultKinds()[kindIndex];
  const FlowStretch& stretch = flowStretches()[stretchIndex];
  for (const FaultedEndpoint& endpoint : stretch.endpoints) {
    Json rule = fault.rule;
    rule["path"] = endpoint.path;
    rule["times"] = 1;
    ASSERT_TRUE(flow::setBackendScenario(backend->baseUrl(), QByteArray::fromStdString(rule.dump())));
  }
  flow::Scenario scenario = stretch.applicant(freshScenario());
  scenario.retries = 8;
  scenario.stepTimeoutMs = 15000;
  flow::RunOptions options = optionsFor(scenario);
  options.requestTimeoutMs = fault.timeoutMs;
  options.holdLivenessVerdict = false;
  const flow::RunResult result = flow::runScenario(scenario, options);
  EXPECT_TRUE(result.reachedEnd) << result.stopCause.toStdString() << "\n" << result.report["notes"].dump(1);
  for (const FaultedEndpoint& endpoint : stretch.endpoints) {
    SCOPED_TRACE(endpoint.path);
    const Json* first = firstRequestTo(result.report, endpoint.fragment);
    ASSERT_TRUE(first) << "not reached";
    switch (kindIndex) {
      case 0:
        // The reference backend may answer a refusal or a 500 before it has read a large upload:
        // the module then sees the connection close under its body.
        EXPECT_TRUE((*first)["outcome"] == "FAIL" || first->contains("error")) << first->dump();
        break;
      case 1:
        EXPECT_EQ((*first)["outcome"], "") << first->dump();
        break;
      case 2:
        EXPECT_TRUE((*first)["status"] == 500 || first->contains("error")) << first->dump();
        break;
      default:
        // No reply within the limit; the request layer has been seen to take a late reply now
        // and then on a loaded machine, which still shows the silence.
        EXPECT_TRUE(first->contains("error") || (*first)["durationMs"].get<int>() >= *fault.timeoutMs) << first->dump();
    }
    if (!first->contains("reaction")) {
      EXPECT_EQ(kindIndex, 3u) << "only a late reply may have succeeded: " << first->dump();
      continue;
    }
    const std::string shown = (*first)["reaction"].dump();
    std::printf("FAULT %s %s: %s\n", fault.name, endpoint.path, shown.c_str());
    // A 500 that came before an upload was read reaches the module as a closed connection (see
    // case 2 above): the applicant is then shown what a transport failure shows.
    const bool closedBeforeItsReply = kindIndex == 2 && first->contains("error");
    if (const char* wanted = endpoint.reaction[kindIndex]) {
      if (*wanted && !closedBeforeItsReply) {
        EXPECT_NE(shown.find(wanted), std::string::npos) << shown;
      }
    } else {
      EXPECT_EQ(shown.find("bottomSheet"), std::string::npos) << "no toast: " << shown;
    }
    EXPECT_GE(requestsTo(result.report, endpoint.fragment), 1);
  }
}

INSTANTIATE_TEST_SUITE_P(
    EveryKindOnEveryStretch, FlowRunnerFaultTest,
    ::testing::Combine(::testing::Range<std::size_t>(0, 4), ::testing::Range<std::size_t>(0, 3)),
    [](const ::testing::TestParamInfo<std::tuple<std::size_t, std::size_t>>& info) {
      QString name = QStringLiteral("%1_%2").arg(QString::fromLatin1(faultKinds()[std::get<0>(info.param)].name),
                                                 QString::fromLatin1(flowStretches()[std::get<1>(info.param)].name));
      name.replace(QLatin1Char(' '), QLatin1Char('_'));
      return name.toStdString();
    });

// Only the final confirmation's answer is lost, past the time limit: the applicant sends the
// same code again and reaches success, whether the backend had opened the account by then (it
// answers the repeat with its first answer) or not; never "already complete".
TEST_F(FlowRunnerTest, AFinalConfirmationWhoseAnswerIsLostStillEndsOnTheSuccessScreen) {
  const Json rule{{"action", "delay"}, {"delayMs", 6000}, {"path", "user-api/lead-auth/private/api/confirmOTP"}, {"times", 1}};
  ASSERT_TRUE(flow::setBackendScenario(backend->baseUrl(), QByteArray::fromStdString(rule.dump())));
  flow::Scenario scenario = freshScenario();
  scenario.resumeAt = QStringLiteral("3-3");
  scenario.endScreen = QStringLiteral("EKycSuccess");
  scenario.stepTimeoutMs = 15000;
  const flow::RunResult result = run(scenario, false, 2500);
  EXPECT_TRUE(result.reachedEnd) << result.stopCause.toStdString() << "\n" << result.report["notes"].dump(1);
  const Json* first = firstRequestTo(result.report, "private/api/confirmOTP");
  ASSERT_TRUE(first);
  // The request layer has been seen to take a late reply on a loaded machine: then nothing was lost.
  if (first->contains("error")) {
    EXPECT_TRUE(hasNote(result.report, "the same code again")) << result.report["notes"].dump(1);
    EXPECT_EQ(requestsTo(result.report, "private/api/confirmOTP"), 2);
    EXPECT_EQ(requestsTo(result.report, "private/api/registerOTP"), 1) << "no new code asked for";
  }
  EXPECT_EQ(result.report["toasts"].dump().find("đã hoàn tất"), std::string::npos) << result.report["toasts"].dump();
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
  startFlowRunner(runner, {QStringLiteral("--backend-url"), outside.baseUrl(), QStringLiteral("--screenshots"),
                           shots.path()});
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
