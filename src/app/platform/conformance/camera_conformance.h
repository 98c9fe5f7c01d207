#pragma once

// The camera conformance suite for adapter authors: every case a camera facility must pass
// for the flow's screens, over the C++ interface they use. No test framework: it runs on a
// device (ekyc_camera_conformance_runner, or from the host app's own debug build), and
// reports one line per case.
//
//   auto report = ekyc::conformance::runCameraConformance([] { return myTarget(); }, {}, print);
//   return report.failed() ? 1 : 0;
//
// Needs a Qt application object and runs the event loop on the calling thread.

#include "../camera_facility.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ekyc::conformance {

// One facility under test, with what the cases may know about it beyond its interface.
class CameraTarget {
 public:
  virtual ~CameraTarget() = default;
  virtual CameraFacility& facility() = 0;
  // Lets the next initialise take a while, where the facility can (its release then
  // lands during the initialise).
  virtual void slowDownOpening() {}
  // A camera whose initialise fails: by default one the facility does not have.
  virtual CameraDescription cameraThatFailsToOpen();
  virtual void restoreOpening() {}
  // Whether the last controller's device is still open; nullopt when it cannot tell.
  virtual std::optional<bool> deviceOpen() { return std::nullopt; }
  // Frames the facility put into its last recording; nullopt when it cannot tell.
  virtual std::optional<int> framesRecorded() { return std::nullopt; }
};

// A target over any facility, knowing nothing more of it.
std::unique_ptr<CameraTarget> targetOf(std::unique_ptr<CameraFacility> facility);

using TargetFactory = std::function<std::unique_ptr<CameraTarget>()>;

struct Options {
  // Only the cases whose names are listed; empty: all.
  std::vector<std::string> cases;
  int framesToCheck = 20;          // frames checked one by one
  double minFramesPerSecond = 10;  // what the liveness screen still works with
  int recordingMs = 2000;
  double recordingTolerance = 0.05;  // of the recorded time (plus one frame period)
  int stepTimeoutMs = 10000;         // bound of each camera call and wait
};

struct CaseResult {
  std::string name;
  std::vector<std::string> failures;  // empty: passed
  std::string detail;                 // what was measured
  bool passed() const { return failures.empty(); }
};

struct Report {
  std::vector<CaseResult> cases;
  int failed() const;
  int passed() const { return static_cast<int>(cases.size()) - failed(); }
};

// The case names, in the order they run.
std::vector<std::string> caseNames();

// Runs the cases, each on a fresh target from the factory. `print` gets one line per case
// ("PASS name (detail)" or "FAIL name: what"), then "N passed, N failed".
Report runCameraConformance(const TargetFactory& factory, const Options& options,
                            const std::function<void(const std::string&)>& print);

}  // namespace ekyc::conformance
