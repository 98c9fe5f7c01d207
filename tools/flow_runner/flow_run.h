#pragma once

#include "app/platform/operating_system.h"
#include "scenario.h"

#include <QString>
#include <QStringList>
#include <nlohmann/json.hpp>

#include <optional>

namespace ekyc::flow {

struct RunOptions {
  QString backendUrl;         // the backend to walk against
  bool adminControl = false;  // it is the reference backend with its admin paths (resume)
  QString outputDir;          // screenshots, "contact_sheet.png" and "report.json"
  QString hostLogPath;        // every host call; empty: none
  QString logoUrl;            // the logo the simulated host configures; empty: the bundled one
  bool checkContract = false;
  bool printHostCalls = false;  // the simulated host writes each call to standard output
  std::optional<int> requestTimeoutMs;  // the request layer's time limit; none: the build's
  QString caBundlePath;                 // TLS: the authorities trusted in place of the system's
  QStringList pinnedPublicKeys;         // TLS: the backend's pinned public keys
  double topInset = 0;                  // the phone's status bar or notch, points
  double bottomInset = 0;               // its home indicator, points
  // The phone system the module behaves for (its identity in every request); none: the build's.
  std::optional<OperatingSystem> os;
  // Where a scenario's relative photo paths are taken from; empty: defaultSamplesFolder().
  QString samplesDir;
  // The screens' pictures from this machine only (the runner's own tests).
  bool localOnly = false;
  // With the admin control, hold the liveness verdict a moment so the processing state shows.
  bool holdLivenessVerdict = true;
};

// The runner's samples: EKYC_FLOW_SAMPLES when set, otherwise "samples" beside the runner.
QString defaultSamplesFolder();

struct RunResult {
  bool reachedEnd = false;
  QString endedOn;  // the route on top when the walk stopped
  QString failure;  // why the walk stopped early; empty when it reached the end screen
  // One line for a person: the failure with what the app last said (a note, a toast).
  QString stopCause;
  qint64 durationMs = 0;
  QString reportPath;
  QString contactSheetPath;
  nlohmann::ordered_json report;
};

// Starts the module in-process (simulated host and cameras), walks the scenario screen by
// screen and leaves a screenshot of every state, the contact sheet and the JSON report.
RunResult runScenario(const Scenario& scenario, const RunOptions& options);

// A few lines for a person: where it ended, how long the screens took, the requests, the
// toasts and dialogs, the host calls and the contract check.
QString runSummary(const RunResult& result);

}  // namespace ekyc::flow
