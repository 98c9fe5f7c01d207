#pragma once

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <stdexcept>
#include <vector>

namespace ekyc::backend {

// Refusal to store a file that would take the state folder beyond its bound.
class StateFolderFull : public std::runtime_error {
 public:
  StateFolderFull() : std::runtime_error("the state folder is full") {}
};

// The bound on what the state folder holds: the uploads (counted as they are written and
// removed) and the database and log files (measured when asked).
class StateBudget {
 public:
  StateBudget(std::uintmax_t limit, const std::filesystem::path& uploadsDir,
              std::vector<std::filesystem::path> measuredFiles);

  // Counts `bytes` more of uploads, or throws StateFolderFull when they do not fit.
  void take(std::uintmax_t bytes);
  void give(std::uintmax_t bytes);
  std::uintmax_t used();
  std::uintmax_t limit() const { return limit_; }

 private:
  std::uintmax_t measured() const;

  std::uintmax_t limit_;
  std::vector<std::filesystem::path> measuredFiles_;
  std::mutex mutex_;
  std::uintmax_t uploads_ = 0;
};

// The bytes of the regular files under `dir`.
std::uintmax_t bytesUnder(const std::filesystem::path& dir);

}  // namespace ekyc::backend
