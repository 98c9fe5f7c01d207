#pragma once

#include "backend_config.h"
#include "logger.h"
#include "otp_service.h"
#include "reference_data.h"
#include "scenarios.h"
#include "state_budget.h"
#include "number_catalogue.h"
#include "storage.h"
#include "token_service.h"

#include <filesystem>
#include <mutex>
#include <string>

namespace ekyc::backend {

// What the route handlers share; owned by ReferenceBackend.
struct BackendContext {
  const BackendConfig& config;
  Logger& logger;
  Storage& storage;
  TokenService& tokens;
  OtpService& otp;
  const ReferenceData& data;
  const NumberCatalogue& catalogue;
  ScenarioControls& scenarios;
  std::string sealingKey;  // 32 bytes: security answers are kept encrypted with it
  std::filesystem::path uploadsDir;
  StateBudget& budget;  // the bound on the state folder
  // Handlers run one at a time, so a read-check-write of a lead is never interleaved.
  std::mutex stateMutex;
};

}  // namespace ekyc::backend
