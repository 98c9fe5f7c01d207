#include "backend_config.h"

#include <charconv>
#include <cstdlib>
#include <map>
#include <optional>
#include <type_traits>

#ifndef EKYC_BACKEND_DEFAULT_DATA_DIR
#define EKYC_BACKEND_DEFAULT_DATA_DIR "data"
#endif

#define EKYC_BACKEND_STRINGIFY_VALUE(x) #x
#define EKYC_BACKEND_STRINGIFY(x) EKYC_BACKEND_STRINGIFY_VALUE(x)

namespace ekyc::backend {

namespace {

std::filesystem::path defaultStateDir() {
  if (const char* xdg = std::getenv("XDG_STATE_HOME"); xdg != nullptr && *xdg != '\0') {
    return std::filesystem::path(xdg) / "ekyc_reference_backend";
  }
  if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
    return std::filesystem::path(home) / ".local" / "state" / "ekyc_reference_backend";
  }
  return std::filesystem::temp_directory_path() / "ekyc_reference_backend";
}

template <typename T>
std::optional<T> parseNumber(const std::string& text) {
  T value{};
  const auto* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (ec != std::errc() || ptr != end) return std::nullopt;
  return value;
}

bool isSixDigits(const std::string& text) {
  if (text.size() != 6) return false;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

}  // namespace

std::string finaliseConfig(BackendConfig& config) {
  if (config.stateDir.empty()) config.stateDir = defaultStateDir();
  if (config.databasePath.empty()) config.databasePath = config.stateDir / "reference_backend.sqlite";
  if (config.logPath.empty()) config.logPath = config.stateDir / "reference_backend.log";
  if (config.dataDir.empty()) config.dataDir = EKYC_BACKEND_DEFAULT_DATA_DIR;
  if (config.tokenKeyFile.empty()) config.tokenKeyFile = config.stateDir / "token.key";
  if (!config.clock) config.clock = [] { return std::chrono::system_clock::now(); };
  if (!config.fixedOtp.empty() && !config.developmentMode) {
    return "--fixed-otp needs --dev: a fixed code is for local tests only";
  }
  if (!config.fixedOtp.empty() && !isSixDigits(config.fixedOtp)) return "--fixed-otp takes six digits";
  if (config.port < 0 || config.port > 65535) return "--port takes 0 to 65535";
  if (config.cardsOnOffer < 1 || config.cardsOnOffer > 3) return "--cards takes 1 to 3";
  if (config.otpMaxAttempts < 1) return "--otp-attempts takes a positive number";
  if (config.otpIssueLimit < 1) return "--otp-issue-limit takes a positive number";
  if (config.otpIssueWindow.count() <= 0) return "--otp-issue-window takes seconds";
  if (config.listenBacklog < 1) return "--listen-backlog takes a positive number";
  if (config.workers < 1 || config.workers > 1024) return "--workers takes 1 to 1024";
  if (config.maxStateBytes == 0) return "--max-state-bytes takes a positive number";
  if (config.otpTtl.count() <= 0 || config.tokenTtl.count() <= 0) return "lifetimes must be positive";
  if (config.tlsCertFile.empty() != config.tlsKeyFile.empty()) return "--tls-cert and --tls-key go together";
  return "";
}

ParsedCommandLine parseCommandLine(int argc, const char* const* argv) {
  ParsedCommandLine parsed;
  BackendConfig& c = parsed.config;
  if (const char* key = std::getenv("REFERENCE_BACKEND_TOKEN_KEY"); key != nullptr) c.tokenKey = key;

  using Setter = std::function<std::string(const std::string&)>;
  auto number = [](auto& target, const char* name) {
    return [&target, name](const std::string& v) -> std::string {
      using T = std::remove_reference_t<decltype(target)>;
      const auto n = parseNumber<long long>(v);
      if (!n || *n < 0) return std::string(name) + " takes a whole number";
      target = static_cast<T>(*n);
      return "";
    };
  };
  // A positive count of seconds into a duration of any unit.
  auto seconds = [](auto& target, const char* name) {
    return [&target, name](const std::string& v) -> std::string {
      const auto n = parseNumber<long long>(v);
      if (!n || *n <= 0) return std::string(name) + " takes seconds";
      target = std::chrono::seconds(*n);
      return "";
    };
  };
  const std::map<std::string, Setter> withValue = {
      {"--port", number(c.port, "--port")},
      {"--bind", [&](const std::string& v) { c.bindAddress = v; return std::string(); }},
      {"--tls-cert", [&](const std::string& v) { c.tlsCertFile = v; return std::string(); }},
      {"--tls-key", [&](const std::string& v) { c.tlsKeyFile = v; return std::string(); }},
      {"--state-dir", [&](const std::string& v) { c.stateDir = v; return std::string(); }},
      {"--database", [&](const std::string& v) { c.databasePath = v; return std::string(); }},
      {"--log", [&](const std::string& v) { c.logPath = v; return std::string(); }},
      {"--data-dir", [&](const std::string& v) { c.dataDir = v; return std::string(); }},
      {"--token-key-file", [&](const std::string& v) { c.tokenKeyFile = v; return std::string(); }},
      {"--fixed-otp", [&](const std::string& v) { c.fixedOtp = v; return std::string(); }},
      {"--cards", number(c.cardsOnOffer, "--cards")},
      {"--otp-attempts", number(c.otpMaxAttempts, "--otp-attempts")},
      {"--otp-issue-limit", number(c.otpIssueLimit, "--otp-issue-limit")},
      {"--listen-backlog", number(c.listenBacklog, "--listen-backlog")},
      {"--workers", number(c.workers, "--workers")},
      {"--max-state-bytes", number(c.maxStateBytes, "--max-state-bytes")},
      {"--lead-ttl", seconds(c.leadTtl, "--lead-ttl")},
      {"--max-image-bytes", number(c.maxImageBytes, "--max-image-bytes")},
      {"--max-video-bytes", number(c.maxVideoBytes, "--max-video-bytes")},
      {"--otp-ttl", seconds(c.otpTtl, "--otp-ttl")},
      {"--otp-issue-window", seconds(c.otpIssueWindow, "--otp-issue-window")},
      {"--token-ttl", seconds(c.tokenTtl, "--token-ttl")},
      {"--scenario", [&](const std::string& v) {
         auto parsedRule = parseScenarioRule(v);
         if (!parsedRule.rule) return "--scenario: " + parsedRule.error;
         c.scenarios.push_back(*parsedRule.rule);
         return std::string();
       }},
  };
  const std::map<std::string, bool*> flags = {
      {"--dev", &c.developmentMode}, {"--admin", &c.adminEnabled}, {"--log-stderr", &c.logToStderr},
      {"--exit-with-parent", &c.exitWithParent}};

  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    std::string value;
    bool hasInlineValue = false;
    if (const auto eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
      value = arg.substr(eq + 1);
      arg = arg.substr(0, eq);
      hasInlineValue = true;
    }
    if (arg == "--help" || arg == "-h") {
      parsed.showHelp = true;
      return parsed;
    }
    if (const auto flag = flags.find(arg); flag != flags.end() && !hasInlineValue) {
      *flag->second = true;
      continue;
    }
    const auto setter = withValue.find(arg);
    if (setter == withValue.end()) {
      parsed.error = "unknown option " + arg;
      return parsed;
    }
    if (!hasInlineValue) {
      if (i + 1 >= argc) {
        parsed.error = arg + " needs a value";
        return parsed;
      }
      value = argv[++i];
    }
    if (auto error = setter->second(value); !error.empty()) {
      parsed.error = error;
      return parsed;
    }
  }
  parsed.error = finaliseConfig(c);
  return parsed;
}

std::string commandLineHelp() {
  return R"(ekyc_reference_backend [options]
  --port N              port to listen on (0, the default, picks a free one)
  --bind ADDRESS        address to bind (default 127.0.0.1)
  --tls-cert FILE       serve HTTPS with this certificate chain (PEM); needs --tls-key
  --tls-key FILE        the certificate's private key (PEM)
  --state-dir DIR       folder for database, log, uploads and generated key
                        (default $XDG_STATE_HOME or ~/.local/state, /ekyc_reference_backend)
  --database FILE       SQLite file (default STATE_DIR/reference_backend.sqlite)
  --log FILE            log file (default STATE_DIR/reference_backend.log)
  --log-stderr          also write the log lines to standard error
  --data-dir DIR        reference data (applicants, card fixtures, provinces, cards, DAO codes)
  --token-key-file FILE signing key for bearer tokens; created with a random key when missing
                        (default STATE_DIR/token.key); REFERENCE_BACKEND_TOKEN_KEY overrides it
  --token-ttl SECONDS   bearer token lifetime (default 1800)
  --otp-ttl SECONDS     OTP lifetime (default 180)
  --otp-attempts N      wrong codes accepted per OTP before it is locked (default 5)
  --otp-issue-limit N   codes sent per ID number and per phone for each purpose within the
                        window; more are refused (default )" EKYC_BACKEND_STRINGIFY(EKYC_BACKEND_OTP_ISSUE_LIMIT) R"()
  --otp-issue-window SECONDS
                        that window (default )" EKYC_BACKEND_STRINGIFY(EKYC_BACKEND_OTP_ISSUE_WINDOW_SECONDS) R"()
  --cards N             card types on offer, 1 to 3 (default 3)
  --max-image-bytes N   largest ID card picture (default 5 MiB)
  --max-video-bytes N   largest liveness video (default 30 MiB)
  --dev                 development mode: OTP codes are written to the log
  --fixed-otp DIGITS    with --dev: every OTP is this six-digit code
  --listen-backlog N    connections queued before they are accepted (default 512)
  --workers N           requests answered at once (default 64)
  --max-state-bytes N   bound on the state folder (uploads, database, log); uploads beyond it
                        are refused (default 4 GiB)
  --lead-ttl SECONDS    an unfinished lead untouched this long starts again, its uploads
                        removed (default 7 days)
  --admin               serve the loopback-only admin paths under /__admin/
  --exit-with-parent    end when the process that started this one ends (also when it is killed)
  --scenario PATH=ACTION[:MS][@TIMES]
                        force a fault on PATH (or * for every path); ACTION is fail, http500,
                        html, empty, drop or delay; MS delays first; TIMES limits the uses
)";
}

}  // namespace ekyc::backend
