#pragma once

#include "scenario.h"

#include <QString>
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
};

struct RunResult {
  bool reachedEnd = false;
  QString endedOn;  // the route on top when the walk stopped
  QString failure;  // why the walk stopped early; empty when it reached the end screen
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
