// The flow runner: a headless applicant that walks the module's real screens against the
// embedded reference backend or any backend, as a scenario says, and leaves a screenshot of
// every state, a contact sheet, a JSON report and a short summary. Exit status 0 only when
// the scenario's end screen was reached.
#include "app/desktop/reference_backend_process.h"
#include "app/platform/web_view_setup.h"
#include "flow_run.h"
#include "scenario.h"

#include <QCommandLineParser>
#include <QDir>
#include <QGuiApplication>
#include <QRegularExpression>

#include <cstdio>

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND")) qputenv("QT_QUICK_BACKEND", "software");
  ekyc::prepareWebView();
  QGuiApplication app(argc, argv);

  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral(
      "Walks the eKYC flow headless as an applicant would, against the embedded reference backend or --backend-url."));
  parser.addHelpOption();
  const QCommandLineOption screenshots(QStringLiteral("screenshots"), QStringLiteral("Folder for the screenshots, the contact sheet and the report."), QStringLiteral("dir"), QStringLiteral("screenshots"));
  const QCommandLineOption scenarioFile(QStringLiteral("scenario"), QStringLiteral("Scenario file (JSON); without it the built-in scenario runs."), QStringLiteral("file"));
  const QCommandLineOption printScenario(QStringLiteral("print-scenario"), QStringLiteral("Print the scenario that would run (JSON) and stop."));
  const QCommandLineOption backendUrl(QStringLiteral("backend-url"), QStringLiteral("Walk against this backend; no backend of its own is started."), QStringLiteral("url"));
  const QCommandLineOption adminControl(QStringLiteral("backend-admin"), QStringLiteral("The --backend-url backend is the reference backend started with --admin (needed for a scenario's \"resume\")."));
  const QCommandLineOption checkContract(QStringLiteral("check-contract"), QStringLiteral("Check every reply against the module's records and list each deviation in the report."));
  const QCommandLineOption stateDir(QStringLiteral("backend-state"), QStringLiteral("The embedded reference backend's state folder (kept between runs, so a second run resumes)."), QStringLiteral("dir"));
  const QCommandLineOption hostLog(QStringLiteral("host-log"), QStringLiteral("File that records every host call."), QStringLiteral("file"));
  const QCommandLineOption phone(QStringLiteral("phone"), QStringLiteral("Mobile number to register (over the scenario's)."), QStringLiteral("digits"));
  const QCommandLineOption idNumber(QStringLiteral("id-number"), QStringLiteral("ID number to register (over the scenario's)."), QStringLiteral("digits"));
  const QCommandLineOption requestTimeout(QStringLiteral("request-timeout-ms"), QStringLiteral("Time limit of each request (the build's value otherwise)."), QStringLiteral("ms"));
  parser.addOptions({screenshots, scenarioFile, printScenario, backendUrl, adminControl, checkContract, stateDir, hostLog, phone, idNumber, requestTimeout});
  parser.process(app);

  QString error;
  auto scenarios = parser.isSet(scenarioFile) ? ekyc::flow::readScenarioFile(parser.value(scenarioFile), &error)
                                              : std::optional(ekyc::flow::defaultScenarios());
  if (!scenarios) {
    std::fprintf(stderr, "FLOW: %s\n", qPrintable(error));
    return 2;
  }
  if (parser.isSet(phone)) scenarios->front().phone = parser.value(phone);
  if (parser.isSet(idNumber)) scenarios->front().idNumber = parser.value(idNumber);
  if (parser.isSet(printScenario)) {
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const auto& scenario : *scenarios) list.push_back(ekyc::flow::scenarioToJson(scenario));
    std::printf("%s\n", (list.size() == 1 ? list[0] : list).dump(2).c_str());
    return 0;
  }

  ekyc::flow::RunOptions run;
  run.outputDir = parser.value(screenshots);
  run.hostLogPath = parser.value(hostLog);
  run.checkContract = parser.isSet(checkContract);
  run.printHostCalls = true;
  if (parser.isSet(requestTimeout)) {
    bool ok = false;
    const int ms = parser.value(requestTimeout).toInt(&ok);
    if (!ok || ms <= 0) {
      std::fprintf(stderr, "FLOW: --request-timeout-ms takes a positive number of milliseconds\n");
      return 2;
    }
    run.requestTimeoutMs = ms;
  }
  std::unique_ptr<ekyc::ReferenceBackendProcess> backend;
  if (parser.isSet(backendUrl)) {
    run.backendUrl = parser.value(backendUrl);
    run.adminControl = parser.isSet(adminControl);
  } else {
    backend = ekyc::startDevelopmentBackend(parser.value(stateDir), &error, {QStringLiteral("--admin")});
    if (!backend) {
      std::fprintf(stderr, "FLOW: %s\n", qPrintable(error));
      return 1;
    }
    run.backendUrl = backend->baseUrl();
    run.logoUrl = backend->logoUrl();
    run.adminControl = true;
  }

  // The first scenario writes into the folder itself, each further one into a folder of its name.
  bool allReached = true;
  const QString outputDir = run.outputDir;
  for (std::size_t i = 0; i < scenarios->size(); ++i) {
    const ekyc::flow::Scenario& scenario = (*scenarios)[i];
    QString folder = scenario.name;
    folder.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9_-]")), QStringLiteral("_"));
    run.outputDir = i == 0 ? outputDir : QDir(outputDir).filePath(folder);
    std::printf("FLOW: scenario \"%s\" against %s, to end on %s\n", qPrintable(scenario.name),
                qPrintable(run.backendUrl), qPrintable(scenario.endScreen));
    std::fflush(stdout);
    const ekyc::flow::RunResult result = ekyc::flow::runScenario(scenario, run);
    std::printf("%s\n", qPrintable(ekyc::flow::runSummary(result)));
    std::fflush(stdout);
    allReached = allReached && result.reachedEnd;
  }
  if (backend) std::printf("FLOW: backend log %s\n", qPrintable(backend->logPath()));
  return allReached ? 0 : 1;
}
