#pragma once

#include <nlohmann/json.hpp>

#include <string>

namespace ekyc_cli {

// A text table of face judgement records (the face command's JSON, or {"image", "error"}
// for a file that could not be judged): one row per image, then the count of each
// liveness result.
std::string faceTable(const nlohmann::ordered_json& records);

}  // namespace ekyc_cli
