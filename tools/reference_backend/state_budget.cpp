#include "state_budget.h"

namespace ekyc::backend {

std::uintmax_t bytesUnder(const std::filesystem::path& dir) {
  std::uintmax_t total = 0;
  std::error_code error;
  for (auto it = std::filesystem::recursive_directory_iterator(dir, error);
       !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
    std::error_code sizeError;
    if (it->is_regular_file(sizeError)) {
      const auto size = it->file_size(sizeError);
      if (!sizeError) total += size;
    }
  }
  return total;
}

StateBudget::StateBudget(std::uintmax_t limit, const std::filesystem::path& uploadsDir,
                         std::vector<std::filesystem::path> measuredFiles)
    : limit_(limit), measuredFiles_(std::move(measuredFiles)), uploads_(bytesUnder(uploadsDir)) {}

std::uintmax_t StateBudget::measured() const {
  std::uintmax_t total = 0;
  for (const auto& file : measuredFiles_) {
    std::error_code error;
    const auto size = std::filesystem::file_size(file, error);
    if (!error) total += size;
  }
  return total;
}

void StateBudget::take(std::uintmax_t bytes) {
  const auto files = measured();
  std::lock_guard lock(mutex_);
  if (uploads_ + files + bytes > limit_) throw StateFolderFull();
  uploads_ += bytes;
}

void StateBudget::give(std::uintmax_t bytes) {
  std::lock_guard lock(mutex_);
  uploads_ -= std::min(bytes, uploads_);
}

std::uintmax_t StateBudget::used() {
  const auto files = measured();
  std::lock_guard lock(mutex_);
  return uploads_ + files;
}

}  // namespace ekyc::backend
