#pragma once

#include "cli_args.h"

#include "ekyc_sdk/ai_service/model_assets.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

namespace ekyc_cli {

// Each subcommand takes its arguments (after the subcommand's name) and returns the JSON
// record to print; it throws UsageError or InputError for bad input.
nlohmann::ordered_json runCard(const std::vector<std::string>& args);
nlohmann::ordered_json runDetect(const std::vector<std::string>& args);
nlohmann::ordered_json runFace(const std::vector<std::string>& args);
nlohmann::ordered_json runConvert(const std::vector<std::string>& args);

// Waits for a model owner's load; InputError naming the file when it failed.
template <typename Owner>
void requireLoaded(const Owner& owner, std::string_view asset) {
  using namespace std::chrono_literals;
  if (!owner.waitForLoad(60s) || !owner.interpreter()) {
    throw InputError("cannot load the model " + ekyc_sdk::assetPath(asset).string());
  }
}

}  // namespace ekyc_cli
