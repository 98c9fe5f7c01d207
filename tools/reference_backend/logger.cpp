#include "logger.h"

#include <iostream>
#include <stdexcept>

namespace ekyc::backend {

Logger::Logger(const std::filesystem::path& file, bool alsoStderr) : alsoStderr_(alsoStderr) {
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path());
  file_.open(file, std::ios::app);
  if (!file_) throw std::runtime_error("cannot open the log file " + file.string());
}

void Logger::write(std::string_view prefix, std::string_view text) {
  std::lock_guard lock(mutex_);
  file_ << prefix << ": " << text << '\n';
  file_.flush();
  if (alsoStderr_) std::cerr << prefix << ": " << text << '\n';
}

}  // namespace ekyc::backend
