#pragma once

#include "scenarios.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#ifndef EKYC_BACKEND_OTP_ISSUE_LIMIT
#define EKYC_BACKEND_OTP_ISSUE_LIMIT 5
#endif
#ifndef EKYC_BACKEND_OTP_ISSUE_WINDOW_SECONDS
#define EKYC_BACKEND_OTP_ISSUE_WINDOW_SECONDS 3600
#endif

namespace ekyc::backend {

using Clock = std::function<std::chrono::system_clock::time_point()>;

struct BackendConfig {
  std::string bindAddress = "127.0.0.1";
  int port = 0;  // 0 picks a free port
  // HTTPS when both are given: the server's certificate chain and its private key (PEM files).
  std::filesystem::path tlsCertFile;
  std::filesystem::path tlsKeyFile;
  std::filesystem::path stateDir;      // holds the database, the log, the uploads and a generated key
  std::filesystem::path databasePath;  // empty: <stateDir>/reference_backend.sqlite
  std::filesystem::path logPath;       // empty: <stateDir>/reference_backend.log
  std::filesystem::path dataDir;       // empty: the data folder shipped with the sources
  std::filesystem::path tokenKeyFile;  // empty: <stateDir>/token.key, created when missing
  std::string tokenKey;                // takes precedence over the key file
  bool developmentMode = false;
  std::string fixedOtp;  // development mode only
  bool adminEnabled = false;
  bool logToStderr = false;
  bool exitWithParent = false;  // the executable ends when the process that started it does
  std::chrono::seconds tokenTtl{1800};
  std::chrono::milliseconds otpTtl{180000};
  int otpMaxAttempts = 5;
  // Codes sent per ID number and per phone for each purpose (registration, final confirmation)
  // within the window; the build sets the defaults.
  int otpIssueLimit = EKYC_BACKEND_OTP_ISSUE_LIMIT;
  std::chrono::seconds otpIssueWindow{EKYC_BACKEND_OTP_ISSUE_WINDOW_SECONDS};
  // Connections the kernel queues before they are accepted; a burst of clients beyond it waits
  // for the SYN retry (a second or more).
  int listenBacklog = 512;
  int cardsOnOffer = 3;
  // Workers answering requests; a slow client holds one for a request's time limits at most.
  int workers = 64;
  std::chrono::seconds ioTimeout{5};                   // each wait for the peer to send or take data
  std::chrono::milliseconds requestHeaderTime{10000};  // the request line and headers, once a worker has the connection
  std::size_t maxJsonBodyBytes = 16 * 1024;
  std::size_t minImageBytes = 1024;
  std::size_t maxImageBytes = 5 * 1024 * 1024;
  // The smallest card picture that can be read: the module's card window on a small phone
  // at the medium camera preset is about 271 x 173 pixels.
  int minCardWidth = 256;
  int minCardHeight = 160;
  // The state folder's bound (uploads, database, log): uploads beyond it are refused.
  std::uintmax_t maxStateBytes = 4ULL * 1024 * 1024 * 1024;
  // An unfinished lead untouched this long starts again and its pictures and video go.
  std::chrono::seconds leadTtl{7 * 24 * 3600};
  std::size_t minVideoBytes = 4 * 1024;
  std::size_t maxVideoBytes = 30 * 1024 * 1024;
  std::vector<ScenarioRule> scenarios;
  Clock clock;  // empty: the system clock
};

// Fills the derived paths and checks the combination; returns an error text or "".
std::string finaliseConfig(BackendConfig& config);

struct ParsedCommandLine {
  BackendConfig config;
  std::string error;
  bool showHelp = false;
};

ParsedCommandLine parseCommandLine(int argc, const char* const* argv);
std::string commandLineHelp();

}  // namespace ekyc::backend
