// The module's main job without a display: the reference backend on loopback, the module
// in-process with the simulated host and cameras, and a walk through the screens that
// leaves a screenshot of each.
#include "apis/api_helper.h"
#include "app/desktop/reference_backend_process.h"
#include "app/host/desktop_host_bridge.h"
#include "app/log.h"
#include "flow_walk.h"
#include "ui_driver.h"
#include "walk_step_four_one.h"

#include <QCommandLineParser>
#include <QDir>
#include <QGuiApplication>

#include <cstdio>
#include <functional>

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND")) qputenv("QT_QUICK_BACKEND", "software");
  QGuiApplication app(argc, argv);

  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral("Walks the eKYC flow against the reference backend."));
  parser.addHelpOption();
  const QCommandLineOption screenshots(QStringLiteral("screenshots"), QStringLiteral("Folder for the screenshots."), QStringLiteral("dir"), QStringLiteral("screenshots"));
  const QCommandLineOption stateDir(QStringLiteral("backend-state"), QStringLiteral("The reference backend's state folder (kept between runs, so a second run resumes)."), QStringLiteral("dir"));
  const QCommandLineOption hostLog(QStringLiteral("host-log"), QStringLiteral("File that records every host call."), QStringLiteral("file"));
  const QCommandLineOption phone(QStringLiteral("phone"), QStringLiteral("Mobile number to register."), QStringLiteral("digits"), QStringLiteral("0912345678"));
  const QCommandLineOption idNumber(QStringLiteral("id-number"), QStringLiteral("ID number to register."), QStringLiteral("digits"), QStringLiteral("079203001234"));
  const QCommandLineOption secondPhone(QStringLiteral("second-phone"), QStringLiteral("Mobile number of the second applicant, who searches a special account number."), QStringLiteral("digits"), QStringLiteral("0933335686"));
  const QCommandLineOption secondIdNumber(QStringLiteral("second-id-number"), QStringLiteral("ID number of the second applicant."), QStringLiteral("digits"), QStringLiteral("079203005686"));
  parser.addOptions({screenshots, stateDir, hostLog, phone, idNumber, secondPhone, secondIdNumber});
  parser.process(app);

  QString error;
  // The admin control lets the walk put its step 4 applicant where a resumed one stands.
  const auto backend = ekyc::startDevelopmentBackend(parser.value(stateDir), &error, {QStringLiteral("--admin")});
  if (!backend) {
    std::fprintf(stderr, "FLOW: %s\n", qPrintable(error));
    return 1;
  }

  ekyc::DesktopHostBridge::Options hostOptions;
  hostOptions.configAnswer = ekyc::DesktopHostBridge::defaultConfigAnswer(backend->logoUrl());
  hostOptions.logPath = parser.value(hostLog);
  ekyc::DesktopHostBridge host(hostOptions);

  // One applicant takes the phone number as account number; a second one, in a module started
  // afresh, searches a special number by its tail and chooses a free one.
  ekyc::flow::WalkOptions first;
  first.screenshotDir = parser.value(screenshots);
  first.phone = parser.value(phone);
  first.idNumber = parser.value(idNumber);
  first.otp = QString::fromLatin1(ekyc::ReferenceBackendProcess::kDevelopmentOtp);
  first.stepTwoWay = ekyc::flow::StepTwoWay::PhoneNumber;
  first.walkCards = true;
  ekyc::flow::WalkOptions second = first;
  second.screenshotDir = QDir(first.screenshotDir).filePath(QStringLiteral("second_applicant"));
  second.phone = parser.value(secondPhone);
  second.idNumber = parser.value(secondIdNumber);
  second.stepTwoWay = ekyc::flow::StepTwoWay::TailSearch;
  second.walkCards = false;

  // Each walk in a module started afresh; false (with the reason printed) when it stopped.
  const auto walkInFreshModule = [&](const std::function<QString(ekyc::testing::UiDriver&)>& walk) {
    ekyc::testing::UiDriver::Options driverOptions;
    driverOptions.host = &host;
    driverOptions.configAnswer.reset();
    ekyc::testing::UiDriver driver(driverOptions);
    if (!driver.start()) {
      std::fprintf(stderr, "FLOW: the module did not start\n");
      return false;
    }
    // The driver starts from a fresh process's state; point the request layer at the backend again.
    ekyc::ApiHelper::setBaseUrlOverride(backend->baseUrl());
    const QString failure = walk(driver);
    if (!failure.isEmpty()) std::fprintf(stderr, "FLOW: stopped: %s\n", qPrintable(failure));
    return failure.isEmpty();
  };
  for (const auto* walk : {&first, &second}) {
    // Screenshots of an earlier run would pass for this one's.
    QDir shots(walk->screenshotDir);
    shots.mkpath(QStringLiteral("."));
    for (const QString& old : shots.entryList({QStringLiteral("*.png")}, QDir::Files)) shots.remove(old);
    std::printf("FLOW: %s\n", walk == &first ? "first applicant: the phone number as account number"
                                             : "second applicant: a special number by its tail");
    if (!walkInFreshModule([walk](ekyc::testing::UiDriver& driver) { return ekyc::flow::walkStepOneAndOtp(driver, *walk); })) {
      return 1;
    }
  }
  std::printf("FLOW: third applicant: step 4.1 as a resumed application\n");
  ekyc::flow::WalkOptions third = first;
  third.walkCards = false;  // its way to step 4.1 goes past the card screens
  const bool stepFour = walkInFreshModule([&](ekyc::testing::UiDriver& driver) {
    return ekyc::flow::walkResumedStepFourPointOne(driver, backend->baseUrl(), third);
  });
  if (!stepFour) return 1;
  std::printf("FLOW: done; screenshots in %s, backend log %s\n", qPrintable(QDir(first.screenshotDir).absolutePath()),
              qPrintable(backend->logPath()));
  return 0;
}
