#pragma once

#include "ekyc_sdk/ai_service/models/detection.h"

#include <nlohmann/json.hpp>

#include <span>
#include <vector>

namespace ekyc_cli {

nlohmann::ordered_json detectionJson(const ekyc_sdk::Detection& detection);
nlohmann::ordered_json detectionsJson(const std::vector<ekyc_sdk::Detection>& detections);
// Scores keyed by class name, in the model's order.
template <typename Class>
nlohmann::ordered_json scoresJson(std::span<const float> scores) {
  nlohmann::ordered_json out = nlohmann::ordered_json::object();
  for (std::size_t i = 0; i < scores.size(); ++i) out[std::string(name(static_cast<Class>(i)))] = scores[i];
  return out;
}

}  // namespace ekyc_cli
