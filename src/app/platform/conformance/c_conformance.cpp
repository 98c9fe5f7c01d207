#include "../../c_api/c_camera_facility.h"
#include "../../c_api/c_module.h"
#include "camera_conformance.h"
#include "ekyc_camera_conformance.h"

#include <algorithm>
#include <cstdio>

extern "C" int ekyc_camera_conformance_run(const ekyc_camera_adapter* adapter, const char* const* cases, int caseCount,
                                           ekyc_line_printer print, void* userData) {
  if (!adapter || (cases && caseCount < 0)) return -1;
  ekyc::conformance::Options options;
  const auto known = ekyc::conformance::caseNames();
  for (int index = 0; cases && index < caseCount; ++index) {
    if (!cases[index] || std::find(known.begin(), known.end(), cases[index]) == known.end()) return -1;
    options.cases.emplace_back(cases[index]);
  }
  ekyc::c_api::ensureApplication();
  const ekyc_camera_adapter copy = *adapter;
  const auto report = ekyc::conformance::runCameraConformance(
      [copy] { return ekyc::conformance::targetOf(std::make_unique<ekyc::c_api::CCameraFacility>(copy)); }, options,
      [print, userData](const std::string& line) {
        if (print) {
          print(userData, line.c_str());
        } else {
          std::printf("%s\n", line.c_str());
          std::fflush(stdout);
        }
      });
  return report.failed();
}
