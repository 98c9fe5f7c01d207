#pragma once

namespace ekyc_sdk::bench {

// Times each shipped model kernel by kernel on one thread (median of `runs` invokes after
// a warm-up) and prints where the time goes, with achieved GFLOP/s beside the core's peak.
void printOperatorProfiles(int runs);

}  // namespace ekyc_sdk::bench
