#pragma once

#include <string>

namespace ekyc_sdk::bench {

// Times each shipped model kernel by kernel on one thread (median of `runs` invokes after
// a warm-up) and prints where the time goes, with achieved GFLOP/s beside the core's peak.
void printOperatorProfiles(int runs);
// The same for one model: a shipped one's name or a .tflite file's path; false when neither.
bool printOperatorProfile(const std::string& model, int runs);

}  // namespace ekyc_sdk::bench
