#include "logger.h"

#include <iostream>
#include <stdexcept>

namespace ekyc::backend {

Logger::Logger(const std::filesystem::path& file, bool alsoStderr) : alsoStderr_(alsoStderr) {
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path());
  file_.open(file, std::ios::app);
  if (!file_) throw std::runtime_error("cannot open the log file " + file.string());
}

std::string Logger::escaped(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    switch (c) {
      case '\n': out += "\\n"; continue;
      case '\r': out += "\\r"; continue;
      case '\t': out += "\\t"; continue;
      case '\\': out += "\\\\"; continue;
      default: break;
    }
    if (byte < 0x20 || byte == 0x7F) {
      out += "\\x";
      out += kHex[byte >> 4];
      out += kHex[byte & 0xF];
    } else {
      out += c;
    }
  }
  return out;
}

void Logger::write(std::string_view prefix, std::string_view text) {
  const auto line = std::string(prefix) + ": " + escaped(text) + '\n';
  std::lock_guard lock(mutex_);
  file_ << line;
  file_.flush();
  if (alsoStderr_) std::cerr << line;
}

}  // namespace ekyc::backend
