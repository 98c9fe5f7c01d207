#include "uploads.h"

#include "crypto.h"
#include "private_files.h"
#include "state_budget.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace ekyc::backend {

namespace {

constexpr std::string_view kStagedSuffix = ".part";
constexpr std::string_view kSetAsidePrefix = ".discarded-";

unsigned byteAt(std::string_view bytes, std::size_t i) { return static_cast<unsigned char>(bytes[i]); }

std::runtime_error fileError(const std::string& what, const std::filesystem::path& path) {
  return std::runtime_error(what + " " + path.string() + ": " + std::strerror(errno));
}

void writeWhole(int fd, std::string_view bytes, const std::filesystem::path& path) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) throw fileError("cannot write", path);
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

void syncDirectory(const std::filesystem::path& dir) {
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

bool looksLikeJpeg(std::string_view bytes) {
  const std::size_t n = bytes.size();
  return n >= 4 && byteAt(bytes, 0) == 0xFF && byteAt(bytes, 1) == 0xD8 && byteAt(bytes, 2) == 0xFF &&
         byteAt(bytes, n - 2) == 0xFF && byteAt(bytes, n - 1) == 0xD9;
}

bool looksLikeMp4(std::string_view bytes) {
  if (bytes.size() < 16 || bytes.substr(4, 4) != "ftyp") return false;
  const std::size_t boxSize =
      (byteAt(bytes, 0) << 24) | (byteAt(bytes, 1) << 16) | (byteAt(bytes, 2) << 8) | byteAt(bytes, 3);
  return boxSize >= 16 && boxSize <= bytes.size();
}

StagedUpload::StagedUpload(const std::filesystem::path& dir, std::int64_t leadId, const std::string& name,
                           std::string_view bytes, StateBudget& budget)
    : size_(bytes.size()), budget_(&budget) {
  budget.take(size_);
  struct GiveBackOnThrow {
    StateBudget* budget;
    std::size_t size;
    ~GiveBackOnThrow() {
      if (budget) budget->give(size);
    }
  } giveBack{&budget, size_};
  const auto folder = dir / std::to_string(leadId);
  makePrivateDirectory(folder);
  final_ = folder / name;
  staged_ = folder / ("." + name + "." + randomHex(6) + std::string(kStagedSuffix));
  const int fd = ::open(staged_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) throw fileError("cannot create", staged_);
  try {
    writeWhole(fd, bytes, staged_);
    if (::fsync(fd) != 0) throw fileError("cannot flush", staged_);
  } catch (...) {
    ::close(fd);
    ::unlink(staged_.c_str());
    throw;
  }
  ::close(fd);
  giveBack.budget = nullptr;
}

StagedUpload::StagedUpload(StagedUpload&& other) noexcept
    : staged_(std::move(other.staged_)), final_(std::move(other.final_)), size_(other.size_), budget_(other.budget_) {
  other.staged_.clear();
}

StagedUpload::~StagedUpload() {
  if (staged_.empty()) return;
  ::unlink(staged_.c_str());
  budget_->give(size_);
}

void StagedUpload::commit() {
  std::error_code error;
  const auto replaced = std::filesystem::file_size(final_, error);
  if (::rename(staged_.c_str(), final_.c_str()) != 0) throw fileError("cannot rename", staged_);
  if (!error) budget_->give(replaced);
  staged_.clear();
  syncDirectory(final_.parent_path());
}

std::filesystem::path setAsideUploads(const std::filesystem::path& dir, std::int64_t leadId, StateBudget& budget) {
  const auto folder = dir / std::to_string(leadId);
  const auto bytes = bytesUnder(folder);
  const auto setAside = dir / (std::string(kSetAsidePrefix) + std::to_string(leadId) + "-" + randomHex(6));
  if (::rename(folder.c_str(), setAside.c_str()) != 0) {
    if (errno == ENOENT) return {};
    throw fileError("cannot set aside", folder);
  }
  budget.give(bytes);
  return setAside;
}

void removeSetAside(const std::filesystem::path& setAside) {
  std::error_code error;
  std::filesystem::remove_all(setAside, error);
}

void removeStagedLeftovers(const std::filesystem::path& dir) {
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(dir, error)) {
    if (entry.path().filename().string().starts_with(kSetAsidePrefix)) removeSetAside(entry.path());
  }
  for (auto it = std::filesystem::recursive_directory_iterator(dir, error);
       !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
    const auto name = it->path().filename().string();
    if (it->is_regular_file(error) && name.size() > kStagedSuffix.size() && name.front() == '.' &&
        name.ends_with(kStagedSuffix)) {
      std::filesystem::remove(it->path(), error);
    }
  }
}

}  // namespace ekyc::backend
