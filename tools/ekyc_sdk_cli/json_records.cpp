#include "json_records.h"

namespace ekyc_cli {

nlohmann::ordered_json detectionJson(const ekyc_sdk::Detection& detection) {
  nlohmann::ordered_json landmarks = nlohmann::ordered_json::array();
  for (const auto& landmark : detection.landmarks) landmarks.push_back({landmark.x, landmark.y});
  return {{"score", detection.score},   {"xMin", detection.xMin},     {"yMin", detection.yMin},
          {"width", detection.width},   {"height", detection.height}, {"landmarks", landmarks}};
}

nlohmann::ordered_json detectionsJson(const std::vector<ekyc_sdk::Detection>& detections) {
  nlohmann::ordered_json out = nlohmann::ordered_json::array();
  for (const auto& detection : detections) out.push_back(detectionJson(detection));
  return out;
}

}  // namespace ekyc_cli
