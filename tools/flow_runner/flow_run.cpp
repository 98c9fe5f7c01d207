#include "flow_run.h"

#include "apis/api_helper.h"
#include "apis/network_transport.h"
#include "app/host/desktop_host_bridge.h"
#include "app/log.h"
#include "contact_sheet.h"
#include "flow_walk.h"
#include "recording_host_bridge.h"
#include "recording_network.h"
#include "run_recorder.h"
#include "screen_walk.h"
#include "walk_step_four_two.h"
#include "ui_driver.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>

namespace ekyc::flow {
namespace {

using OJson = nlohmann::ordered_json;

// Pictures of an earlier run would mix into this run's folder and sheet.
void removeEarlierScreenshots(QDir dir) {
  static const QRegularExpression numbered(QStringLiteral("^\\d{2,}_.*\\.png$"));
  for (const QString& name : dir.entryList({QStringLiteral("*.png")}, QDir::Files)) {
    if (numbered.match(name).hasMatch()) dir.remove(name);
  }
}

bool writeText(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// The failure, and what the app said last before it, on one line.
QString stopCauseOf(const QString& failure, const RunRecorder& recorder) {
  QStringList parts{failure};
  const OJson notes = recorder.toJson()["notes"];
  if (!notes.empty()) {
    QString note = QString::fromStdString(notes.back().get<std::string>());
    note = note.section(QStringLiteral(" ms: "), 1);  // without its time
    if (!note.isEmpty() && !failure.contains(note)) parts << QStringLiteral("last note: ") + note;
  }
  const QStringList toasts = recorder.toastTexts();
  if (!toasts.isEmpty()) parts << QStringLiteral("last toast: \"%1\"").arg(toasts.constLast());
  QString line = parts.join(QStringLiteral("; "));
  line.replace(QLatin1Char('\n'), QLatin1Char(' '));
  return line;
}

}  // namespace

QString defaultSamplesFolder() {
  const QString set = qEnvironmentVariable("EKYC_FLOW_SAMPLES");
  return set.isEmpty() ? QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("samples")) : set;
}

RunResult runScenario(const Scenario& given, const RunOptions& options) {
  Scenario scenario = given;
  resolveScenePaths(scenario, QDir(options.samplesDir.isEmpty() ? defaultSamplesFolder() : options.samplesDir));
  RunResult result;
  QElapsedTimer clock;
  clock.start();
  const QDir outputDir(options.outputDir);
  QDir().mkpath(outputDir.absolutePath());
  removeEarlierScreenshots(outputDir);

  RunRecorder recorder;
  recorder.setContractCheck(options.checkContract, options.backendUrl);
  RecordingNetworkFactory network(recorder, options.localOnly);
  QString backendUrl;
  QString osName;

  DesktopHostBridge::Options hostOptions;
  hostOptions.configAnswer = DesktopHostBridge::defaultConfigAnswer(options.logoUrl);
  hostOptions.logPath = options.hostLogPath;
  hostOptions.printToStdout = options.printHostCalls;
  DesktopHostBridge desktopHost(hostOptions);
  RecordingHostBridge host(desktopHost, recorder);

  {
    testing::UiDriver::Options driverOptions;
    driverOptions.host = &host;
    driverOptions.configAnswer.reset();
    driverOptions.network = &network;
    driverOptions.caBundlePath = options.caBundlePath;
    driverOptions.pinnedPublicKeys = options.pinnedPublicKeys;
    driverOptions.topInset = options.topInset;
    driverOptions.bottomInset = options.bottomInset;
    testing::UiDriver driver(driverOptions);
    // The driver starts from a fresh process's state; the backend address goes in after it.
    ApiHelper::setBaseUrlOverride(options.backendUrl);
    if (options.requestTimeoutMs) setRequestTimeout(std::chrono::milliseconds(*options.requestTimeoutMs));
    if (options.os) setOperatingSystemOverride(*options.os);
    osName = operatingSystemName(currentOperatingSystem());
    backendUrl = ApiHelper::getUrl();
    const bool started = driver.start();
    recorder.watch(driver.navigator(), driver.window());

    int shot = 0;
    WalkContext context{driver, scenario, recorder, {}, backendUrl, options.adminControl};
    context.holdLivenessVerdict = options.holdLivenessVerdict;
    context.shoot = [&](const QString& name) {
      const bool saved = saveScreenshot(driver, options.outputDir, ++shot, name);
      if (saved) recorder.recordScreenshot(name, screenshotPath(options.outputDir, shot, name));
      return saved;
    };

    if (!started) {
      result.failure = QStringLiteral("the module did not start");
      result.stopCause = result.failure;
    } else {
      result.failure = walkScreens(context, [&](const QString& top) { return top == scenario.endScreen; });
      // The last screen's button hands the finish record to the host.
      if (result.failure.isEmpty() && scenario.endScreen == QLatin1String("EKycSuccess")) result.failure = finishOnSuccessScreen(context);
      result.endedOn = driver.navigator().topName();
      result.reachedEnd = result.failure.isEmpty();
      if (!result.reachedEnd) result.stopCause = stopCauseOf(result.failure, recorder);
      // The last walk may have taken this very state already.
      const auto& shots = recorder.screenshots();
      if (!result.reachedEnd || shots.empty() || !shots.back().name.endsWith(result.endedOn)) {
        context.shoot(result.reachedEnd ? QStringLiteral("end_") + result.endedOn
                                        : QStringLiteral("stopped_on_") + result.endedOn);
      }
    }
  }
  result.durationMs = clock.elapsed();

  result.contactSheetPath = outputDir.filePath(QStringLiteral("contact_sheet.png"));
  std::vector<SheetPicture> pictures;
  for (const auto& shot : recorder.screenshots()) pictures.push_back({shot.name, shot.path});
  QString sheetError;
  const QString title = QStringLiteral("%1: %2 %3")
                            .arg(scenario.name, result.reachedEnd ? QStringLiteral("reached") : QStringLiteral("stopped on"),
                                 result.endedOn);
  if (!writeContactSheet(pictures, title, result.contactSheetPath, &sheetError)) {
    recorder.recordNote(sheetError);
    result.contactSheetPath.clear();
  }

  OJson report{{"scenario", scenarioToJson(scenario)},
               {"backend", backendUrl.toStdString()},
               {"endScreen", scenario.endScreen.toStdString()},
               {"reachedEnd", result.reachedEnd},
               {"endedOn", result.endedOn.toStdString()},
               {"failure", result.failure.toStdString()},
               {"stopCause", result.stopCause.toStdString()},
               {"os", osName.toStdString()},
               {"durationMs", result.durationMs},
               {"contactSheet", result.contactSheetPath.toStdString()}};
  report.update(recorder.toJson());
  result.report = report;
  result.reportPath = outputDir.filePath(QStringLiteral("report.json"));
  if (!writeText(result.reportPath, QByteArray::fromStdString(report.dump(2)))) result.reportPath.clear();
  return result;
}

QString runSummary(const RunResult& result) {
  const OJson& report = result.report;
  QStringList lines;
  const auto text = [](const OJson& value) { return QString::fromStdString(value.get<std::string>()); };
  lines << (result.reachedEnd
                ? QStringLiteral("FLOW: reached %1 in %2 ms").arg(result.endedOn).arg(result.durationMs)
                : QStringLiteral("FLOW: stopped on %1 after %2 ms: %3").arg(result.endedOn).arg(result.durationMs).arg(result.stopCause));
  QStringList screens;
  for (const auto& screen : report.value("screens", OJson::array())) {
    if (screen["kind"] != "page") continue;
    screens << QStringLiteral("%1 %2 ms (wait %3, draw %4)%5")
                   .arg(text(screen["name"]))
                   .arg(screen["showMs"].get<qint64>())
                   .arg(screen["waitMs"].get<qint64>())
                   .arg(screen["drawMs"].get<qint64>())
                   .arg(screen.contains("inThisBuild") ? QStringLiteral(" (not in this build)") : QString());
  }
  lines << QStringLiteral("FLOW: screens: ") + screens.join(QStringLiteral(", "));
  int failed = 0;
  qint64 slowest = -1;
  QString slowestName;
  for (const auto& request : report.value("requests", OJson::array())) {
    // A page load tells no status: it failed when it has an error.
    if (request.contains("error") || (!request["status"].is_null() && request["status"] != 200)) ++failed;
    if (request["durationMs"].is_number() && request["durationMs"].get<qint64>() > slowest) {
      slowest = request["durationMs"].get<qint64>();
      slowestName = text(request["method"]) + QLatin1Char(' ') + text(request["target"]);
    }
  }
  lines << QStringLiteral("FLOW: requests: %1 (pages and pictures included), %2 failed or without a 200 reply%3")
               .arg(report.value("requests", OJson::array()).size())
               .arg(failed)
               .arg(slowest >= 0 ? QStringLiteral("; slowest %1 (%2 ms)").arg(slowestName).arg(slowest) : QString());
  QStringList said;
  for (const auto& toast : report.value("toasts", OJson::array())) said << QStringLiteral("toast \"%1\"").arg(text(toast["text"]));
  for (const auto& dialog : report.value("dialogs", OJson::array())) said << QStringLiteral("dialog \"%1\"").arg(text(dialog["text"]));
  lines << QStringLiteral("FLOW: toasts and dialogs: ") + (said.isEmpty() ? QStringLiteral("none") : said.join(QStringLiteral("; ")));
  QStringList events;
  for (const auto& event : report.value("events", OJson::array())) events << text(event["name"]);
  lines << QStringLiteral("FLOW: host calls: %1; events: %2")
               .arg(report.value("hostCalls", OJson::array()).size())
               .arg(events.isEmpty() ? QStringLiteral("none") : events.join(QStringLiteral(", ")));
  if (report.contains("contract")) {
    const auto& deviations = report["contract"]["deviations"];
    lines << QStringLiteral("FLOW: contract check: %1 deviation(s)").arg(deviations.size());
    for (const auto& d : deviations) {
      lines << QStringLiteral("FLOW:   %1 %2: %3").arg(text(d["endpoint"]), text(d["member"]), text(d["problem"]));
    }
  }
  lines << QStringLiteral("FLOW: report %1; contact sheet %2").arg(result.reportPath, result.contactSheetPath);
  return lines.join(QLatin1Char('\n'));
}

}  // namespace ekyc::flow
