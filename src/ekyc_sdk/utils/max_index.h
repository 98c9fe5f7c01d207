#pragma once

#include <cstddef>
#include <span>

namespace ekyc_sdk {

// Index of the highest score; a later index wins only when strictly greater, so the first
// of equal maxima is chosen. 0 for an empty list.
inline std::size_t maxIndex(std::span<const float> scores) {
  std::size_t best = 0;
  for (std::size_t i = 1; i < scores.size(); ++i) {
    if (scores[i] > scores[best]) best = i;
  }
  return best;
}

}  // namespace ekyc_sdk
