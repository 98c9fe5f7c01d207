// ekyc_backend_flow_load: clients that each walk whole applications through the reference
// backend (registration and OTP, number, both card sides, a liveness video, step 4, the final
// OTP) at the same time, in rounds; prints requests, errors, throughput, latencies and the
// backend's resident memory after each round, which must stay flat from one round to the next.
// The backend runs as its own process (the executable), so its memory is its own.
#include "card_image.h"
#include "mp4_probe.h"
#include "sample_bodies.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using nlohmann::json;

constexpr const char* kOtp = "123456";
const std::string kPrivate = "/user-api/lead-auth/private/api/";

int argument(int argc, char** argv, std::string_view name, int fallback) {
  for (int i = 1; i + 1 < argc; ++i) {
    if (name == argv[i]) return std::atoi(argv[i + 1]);
  }
  return fallback;
}

struct Backend {
  pid_t pid = -1;
  int port = 0;
};

Backend launch(const std::string& stateDir) {
  int out[2];
  if (pipe(out) != 0) return {};
  Backend backend;
  backend.pid = fork();
  if (backend.pid == 0) {
    dup2(out[1], STDOUT_FILENO);
    close(out[0]);
    close(out[1]);
    const char* argv[] = {EKYC_REFERENCE_BACKEND_EXE, "--port", "0", "--state-dir", stateDir.c_str(), "--dev",
                          "--fixed-otp", kOtp, "--otp-issue-limit", "1000000", "--exit-with-parent", nullptr};
    execv(argv[0], const_cast<char* const*>(argv));
    _exit(127);
  }
  close(out[1]);
  FILE* stream = fdopen(out[0], "r");
  char line[512];
  while (fgets(line, sizeof line, stream) != nullptr) {
    const std::string text = line;
    const auto at = text.find("REFERENCE_BACKEND_LISTENING port=");
    if (at != std::string::npos) {
      backend.port = std::atoi(text.c_str() + at + 33);
      break;
    }
  }
  fclose(stream);
  return backend;
}

// Resident and peak resident memory of a process, in MiB.
std::pair<double, double> memoryOf(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  double rss = -1, peak = -1;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) rss = std::atof(line.c_str() + 6) / 1024;
    if (line.rfind("VmHWM:", 0) == 0) peak = std::atof(line.c_str() + 6) / 1024;
  }
  return {rss, peak};
}

struct Tally {
  std::mutex mutex;
  std::vector<double> latenciesMs;
  long requests = 0;
  long errors = 0;
  std::string firstError;
};

// One applicant from registration to the opened account; every reply must be what the module expects.
class Applicant {
 public:
  Applicant(int port, Tally& tally, const std::string& picture, const std::string& video)
      : client_("127.0.0.1", port), tally_(tally), picture_(picture), video_(video) {
    client_.set_read_timeout(std::chrono::seconds(60));
    client_.set_write_timeout(std::chrono::seconds(60));
  }

  void walk(const std::string& pid, const std::string& phone) {
    const json applicant = {{"phone", phone}, {"pid", pid}, {"channel", "MOBILE_XRM/android"}, {"partnerCode", ""}};
    const auto registered = post("/user-api/lead-auth/public/api/register", applicant, "LEAD-01");
    auto confirmation = applicant;
    confirmation["sessionToConfirmed"] = registered.value("data", json::object()).value("sessionToConfirmed", "");
    confirmation["otp"] = kOtp;
    const auto confirmed = post("//user-api/lead-auth/public/api/confirmOTP", confirmation, "OTP-00");
    token_ = confirmed.value("data", json::object()).value("jwt", "");
    if (token_.empty()) return;
    post(kPrivate + "un-selected/special-account", nullptr, "ACC-00");
    upload("pid/front", picture_, "front.jpeg", "file/jpeg", "OCR-00");
    upload("pid/back", picture_, "back.jpeg", "file/jpeg", "OCR-00");
    upload("pid/liveness", video_, "liveness.mp4", "file/mp4", "LIV-00");
    get(kPrivate + "get-lead");
    get("/user-api/static/province/find-all?hasBranch=false");
    post(kPrivate + "additional/information", ekyc::backend::test::sampleFourPointOneBody(), "INF-00");
    get(kPrivate + "leadInfo");
    get(kPrivate + "cardInfo");
    get("/user-api/static/province/find-all?hasBranch=true");
    post(kPrivate + "stepFourSubmit", ekyc::backend::test::sampleFourPointTwoBody(), "SVC-00");
    const auto otp = post(kPrivate + "registerOTP", nullptr, "OTP-05");
    post("//user-api/lead-auth/private/api/confirmOTP",
         {{"sessionToConfirmed", otp.value("data", json::object()).value("sessionToConfirmed", "")}, {"otp", kOtp}},
         "FIN-00");
  }

 private:
  httplib::Headers headers() const {
    httplib::Headers h = {{"clientId", "MOBILE_XRM/android"}, {"lang", "vi"}, {"channel", "SDK"}};
    if (!token_.empty()) h.emplace("Authorization", "Bearer " + token_);
    return h;
  }

  json check(const httplib::Result& result, Clock::time_point start, const std::string& what, const char* code) {
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    json body = result ? json::parse(result->body, nullptr, false) : json();
    const bool ok = result && result->status == 200 && body.is_object() &&
                    (code == nullptr || body.value("code", "") == code);
    std::lock_guard lock(tally_.mutex);
    ++tally_.requests;
    tally_.latenciesMs.push_back(ms);
    if (!ok) {
      ++tally_.errors;
      if (tally_.firstError.empty()) {
        tally_.firstError = what + ": " + (result ? std::to_string(result->status) + " " + result->body.substr(0, 200)
                                                  : httplib::to_string(result.error()));
      }
    }
    return body.is_object() ? body : json::object();
  }

  json post(const std::string& path, const json& body, const char* code) {
    const auto start = Clock::now();
    return check(client_.Post(path, headers(), body.is_null() ? std::string() : body.dump(),
                              "application/json; charset=utf-8"),
                 start, path, code);
  }
  json get(const std::string& path) {
    const auto start = Clock::now();
    return check(client_.Get(path, headers()), start, path, nullptr);
  }
  void upload(const std::string& path, const std::string& content, const std::string& name, const std::string& type,
              const char* code) {
    const auto start = Clock::now();
    const httplib::MultipartFormDataItems items = {{"file", content, name, type}};
    check(client_.Post(kPrivate + path, headers(), items), start, path, code);
  }

  httplib::Client client_;
  Tally& tally_;
  const std::string& picture_;
  const std::string& video_;
  std::string token_;
};

double percentile(std::vector<double> values, double p) {
  if (values.empty()) return -1;
  std::sort(values.begin(), values.end());
  return values[static_cast<std::size_t>(p * static_cast<double>(values.size() - 1) + 0.5)];
}

}  // namespace

int main(int argc, char** argv) {
  const int clients = argument(argc, argv, "--clients", 32);
  const int flows = argument(argc, argv, "--flows", 4);  // per client and round
  const int rounds = argument(argc, argv, "--rounds", 2);
  const int videoKiB = argument(argc, argv, "--video-kib", 2048);
  char pattern[] = "/tmp/ekyc_flow_load_XXXXXX";
  if (mkdtemp(pattern) == nullptr) return 1;
  const auto backend = launch(pattern);
  if (backend.port <= 0) {
    std::fprintf(stderr, "the backend did not start\n");
    return 1;
  }
  const std::string picture = ekyc::backend::encodeGreyJpeg(1280, 800, 90);
  const std::string video = ekyc::backend::sampleMp4(static_cast<std::size_t>(videoKiB) * 1024, 7.0);
  std::printf("backend pid %d port %d; %d clients x %d whole flows a round, picture %zu bytes, video %zu bytes\n",
              backend.pid, backend.port, clients, flows, picture.size(), video.size());
  long totalErrors = 0;
  std::atomic<int> next{0};
  for (int round = 1; round <= rounds; ++round) {
    Tally tally;
    const auto start = Clock::now();
    std::vector<std::thread> threads;
    for (int c = 0; c < clients; ++c) {
      threads.emplace_back([&] {
        for (int f = 0; f < flows; ++f) {
          const int n = next++;
          char pid[16], phone[16];
          std::snprintf(pid, sizeof pid, "0792%08d", n);
          std::snprintf(phone, sizeof phone, "098%07d", n);
          // A fresh connection for each application, as a new run of the app.
          Applicant(backend.port, tally, picture, video).walk(pid, phone);
        }
      });
    }
    for (auto& t : threads) t.join();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    const auto [rss, peak] = memoryOf(backend.pid);
    std::printf("round %d: %ld requests in %.1f s (%.0f req/s), errors %ld, latency p50 %.1f ms p99 %.1f ms "
                "max %.1f ms; backend RSS %.1f MiB (peak %.1f MiB)\n",
                round, tally.requests, seconds, static_cast<double>(tally.requests) / seconds, tally.errors,
                percentile(tally.latenciesMs, 0.5), percentile(tally.latenciesMs, 0.99),
                percentile(tally.latenciesMs, 1.0), rss, peak);
    if (!tally.firstError.empty()) std::printf("  first error: %s\n", tally.firstError.c_str());
    totalErrors += tally.errors;
  }
  kill(backend.pid, SIGTERM);
  waitpid(backend.pid, nullptr, 0);
  std::filesystem::remove_all(pattern);
  return totalErrors == 0 ? 0 : 1;
}
