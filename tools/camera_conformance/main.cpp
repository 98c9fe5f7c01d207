// Runs the camera conformance suite on one of this repository's facilities:
//   ekyc_camera_conformance_runner --facility simulated|simulated-ios|webcam [--case NAME]...
// One line per case, then "N passed, N failed"; the exit code is 0 only when all passed.
#include "app/platform/camera/qt_camera_facility.h"
#include "app/platform/conformance/camera_conformance.h"
#include "app/platform/conformance/repository_targets.h"

#include <QCommandLineParser>
#include <QGuiApplication>

#include <cstdio>

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral("Camera conformance suite for camera facilities."));
  parser.addHelpOption();
  const QCommandLineOption facility(QStringLiteral("facility"), QStringLiteral("simulated, simulated-ios or webcam."),
                                    QStringLiteral("name"), QStringLiteral("simulated"));
  const QCommandLineOption only(QStringLiteral("case"), QStringLiteral("Run only this case (repeatable)."), QStringLiteral("name"));
  const QCommandLineOption list(QStringLiteral("list"), QStringLiteral("List the cases."));
  const QCommandLineOption recording(QStringLiteral("recording-ms"), QStringLiteral("Length of the test recording."),
                                     QStringLiteral("ms"), QStringLiteral("2000"));
  parser.addOptions({facility, only, list, recording});
  parser.process(app);

  if (parser.isSet(list)) {
    for (const auto& name : ekyc::conformance::caseNames()) std::printf("%s\n", name.c_str());
    return 0;
  }
  const QString kind = parser.value(facility);
  ekyc::conformance::TargetFactory factory;
  if (kind == QLatin1String("simulated") || kind == QLatin1String("simulated-ios")) {
    const bool ios = kind == QLatin1String("simulated-ios");
    factory = [ios] { return ekyc::conformance::simulatedTarget(ios); };
  } else if (kind == QLatin1String("webcam")) {
    if (!ekyc::QtCameraFacility::hasCamera()) {
      std::fprintf(stderr, "no webcam on this machine\n");
      return 2;
    }
    factory = [] { return ekyc::conformance::webcamTarget(); };
  } else {
    std::fprintf(stderr, "--facility takes simulated, simulated-ios or webcam\n");
    return 2;
  }
  ekyc::conformance::Options options;
  for (const QString& name : parser.values(only)) options.cases.push_back(name.toStdString());
  options.recordingMs = std::max(500, parser.value(recording).toInt());
  const auto report = ekyc::conformance::runCameraConformance(factory, options, [](const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
  });
  return report.failed() == 0 && !report.cases.empty() ? 0 : 1;
}
