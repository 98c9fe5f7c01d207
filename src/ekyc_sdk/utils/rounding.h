#pragma once

#include <cmath>

namespace ekyc_sdk {

// Halves go away from zero (std::round's rule), spelled out where the rule matters.
inline long roundHalfAwayFromZero(double value) { return std::lround(value); }

}  // namespace ekyc_sdk
