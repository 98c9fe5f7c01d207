#pragma once

#include "storage.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>

namespace httplib {
struct Request;
struct Response;
}  // namespace httplib

namespace ekyc::backend {

// A request that cannot be served as sent; becomes a "FAIL" reply with this HTTP status, and
// with "data" when the client reads that reply strictly.
class ReplyError : public std::runtime_error {
 public:
  ReplyError(int httpStatus, std::string code, std::string message,
             std::optional<nlohmann::ordered_json> data = std::nullopt)
      : std::runtime_error(message),
        httpStatus(httpStatus),
        code(std::move(code)),
        message(std::move(message)),
        data(std::move(data)) {}
  int httpStatus;
  std::string code;
  std::string message;
  std::optional<nlohmann::ordered_json> data;
};

// A JSON request body whose members are read strictly: a missing member or one of the wrong
// kind is a 400 reply naming it.
class JsonBody {
 public:
  explicit JsonBody(nlohmann::json json) : json_(std::move(json)) {}
  std::string text(const char* key) const;
  bool flag(const char* key) const;

 private:
  const nlohmann::json& member(const char* key) const;
  nlohmann::json json_;
};

// One request being served: its reply helpers and, on private paths, the applicant's lead.
class Exchange {
 public:
  Exchange(const httplib::Request& request, httplib::Response& response,
           std::chrono::system_clock::time_point now);

  const httplib::Request& request;
  httplib::Response& response;
  const std::chrono::system_clock::time_point now;
  std::optional<LeadRecord> lead;
  std::unique_lock<std::mutex>* sharedLock = nullptr;  // held while the handler runs

  // Runs slow work (decoding, writing a file) with the shared lock released; others' requests
  // go on meanwhile, so whatever the handler read under the lock must be read again after.
  template <typename Work>
  auto withoutSharedLock(Work&& work) {
    struct Relock {
      std::unique_lock<std::mutex>* lock;
      ~Relock() {
        if (lock) lock->lock();
      }
    } relock{sharedLock && sharedLock->owns_lock() ? sharedLock : nullptr};
    if (relock.lock) relock.lock->unlock();
    return work();
  }

  std::string path() const;
  std::string requestId() const;
  LeadRecord& currentLead();

  nlohmann::ordered_json envelope(const std::string& status, const std::string& code,
                                  const std::string& message) const;
  void send(const nlohmann::ordered_json& body, int httpStatus = 200);
  // Envelope plus "data" when one is given.
  void success(const std::string& code, const std::string& message,
               std::optional<nlohmann::ordered_json> data = std::nullopt);
  void failure(const std::string& code, const std::string& message,
               std::optional<nlohmann::ordered_json> data = std::nullopt, int httpStatus = 200);

  JsonBody jsonBody(std::size_t maxBytes) const;
  std::string queryValue(const char* key) const;  // 400 when absent
};

}  // namespace ekyc::backend
