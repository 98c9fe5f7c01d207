// The flow runner: a headless applicant that walks the module's real screens against the
// embedded reference backend or any backend, as a scenario says, and leaves a screenshot of
// every state, a contact sheet, a JSON report and a short summary. Exit status 0 only when
// every scenario that ran reached its end screen.
#include "app/desktop/reference_backend_process.h"
#include "app/platform/operating_system.h"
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
  const QCommandLineOption os(QStringLiteral("os"), QStringLiteral("The phone system the module behaves for: ios, android or other (its identity \"MOBILE_XRM/ios\" or \"MOBILE_XRM/android\")."), QStringLiteral("system"));
  const QCommandLineOption samples(QStringLiteral("samples"), QStringLiteral("Folder the built-in scenarios' photos are taken from (the samples folder beside the runner otherwise)."), QStringLiteral("dir"));
  const QCommandLineOption caBundle(QStringLiteral("ca-bundle"), QStringLiteral("PEM file of the certificate authorities to trust for an https backend, in place of the system's."), QStringLiteral("file"));
  const QCommandLineOption pin(QStringLiteral("pin"), QStringLiteral("Base64 SHA-256 of the backend's public key; any other key is refused (repeatable)."), QStringLiteral("sha256"));
  const QCommandLineOption topInset(QStringLiteral("top-inset"), QStringLiteral("Status bar or notch height of the phone, in points."), QStringLiteral("points"), QStringLiteral("0"));
  const QCommandLineOption bottomInset(QStringLiteral("bottom-inset"), QStringLiteral("Home-indicator height of the phone, in points."), QStringLiteral("points"), QStringLiteral("0"));
  parser.addOptions({screenshots, scenarioFile, printScenario, backendUrl, adminControl, checkContract, stateDir, hostLog, phone, idNumber, requestTimeout, os, samples, caBundle, pin, topInset, bottomInset});
  parser.process(app);

  std::optional<ekyc::OperatingSystem> system;
  if (parser.isSet(os)) {
    system = ekyc::parseOperatingSystem(parser.value(os));
    if (!system) {
      std::fprintf(stderr, "FLOW: --os takes ios, android or other\n");
      return 2;
    }
  }

  QString error;
  const bool fromFile = parser.isSet(scenarioFile);
  auto scenarios = fromFile ? ekyc::flow::readScenarioFile(parser.value(scenarioFile), &error)
                            : std::optional(ekyc::flow::defaultScenarios());
  if (!scenarios) {
    std::fprintf(stderr, "FLOW: %s\n", qPrintable(error));
    return 2;
  }
  // The built-in scenarios' photos lie in the samples folder; a file's are taken from its folder.
  const QDir samplesDir(parser.isSet(samples) ? parser.value(samples) : ekyc::flow::defaultSamplesFolder());
  for (auto& scenario : *scenarios) ekyc::flow::resolveScenePaths(scenario, samplesDir);

  // An outside backend has no admin control unless it is said to be the reference backend.
  const bool outside = parser.isSet(backendUrl);
  if (outside && !parser.isSet(adminControl)) {
    std::vector<ekyc::flow::Scenario> runnable;
    for (auto& scenario : *scenarios) {
      if (!scenario.needsAdminControl()) {
        runnable.push_back(std::move(scenario));
        continue;
      }
      if (fromFile) {
        std::fprintf(stderr, "FLOW: scenario \"%s\" resumes at a step, which needs the reference backend's admin control (--backend-admin)\n",
                     qPrintable(scenario.name));
        return 2;
      }
      std::printf("FLOW: scenario \"%s\" left out: it resumes at step code %s through the reference backend's admin control (give --backend-admin to run it)\n",
                  qPrintable(scenario.name), qPrintable(*scenario.resumeAt));
    }
    *scenarios = std::move(runnable);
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
  run.samplesDir = samplesDir.absolutePath();
  run.os = system;
  // Plain http:// only to a loopback backend: no cleartext switch here.
  run.caBundlePath = parser.value(caBundle);
  run.pinnedPublicKeys = parser.values(pin);
  run.topInset = parser.value(topInset).toDouble();
  run.bottomInset = parser.value(bottomInset).toDouble();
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
  int reached = 0;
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
    reached += result.reachedEnd ? 1 : 0;
  }
  std::printf("FLOW: %d of %zu scenario(s) reached their end screen\n", reached, scenarios->size());
  if (backend) std::printf("FLOW: backend log %s\n", qPrintable(backend->logPath()));
  return allReached ? 0 : 1;
}
