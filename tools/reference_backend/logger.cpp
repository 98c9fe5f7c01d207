#include "logger.h"

#include "private_files.h"

#include <iostream>
#include <stdexcept>

namespace ekyc::backend {

Logger::Logger(const std::filesystem::path& file, bool alsoStderr, std::uintmax_t maxBytes)
    : path_(file), alsoStderr_(alsoStderr), maxBytes_(maxBytes) {
  open();
}

void Logger::open() {
  makePrivateFile(path_);
  file_.open(path_, std::ios::app);
  if (!file_) throw std::runtime_error("cannot open the log file " + path_.string());
  std::error_code error;
  written_ = std::filesystem::file_size(path_, error);
}

std::string Logger::escaped(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  auto hexByte = [&](unsigned value) {
    out += kHex[(value >> 4) & 0xF];
    out += kHex[value & 0xF];
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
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
      hexByte(byte);
      continue;
    }
    // Some readers also break lines at the C1 controls (U+0085 NEL among them) and at
    // U+2028 and U+2029, written in UTF-8 as C2 80..9F and E2 80 A8/A9.
    const auto next = [&](std::size_t k) { return i + k < text.size() ? static_cast<unsigned char>(text[i + k]) : 0u; };
    if (byte == 0xC2 && next(1) >= 0x80 && next(1) <= 0x9F) {
      out += "\\u00";
      hexByte(next(1));
      i += 1;
      continue;
    }
    if (byte == 0xE2 && next(1) == 0x80 && (next(2) == 0xA8 || next(2) == 0xA9)) {
      out += next(2) == 0xA8 ? "\\u2028" : "\\u2029";
      i += 2;
      continue;
    }
    // A byte outside a well-formed UTF-8 sequence (a lone 0x85 is NEL to a Latin-1 reader).
    const std::size_t length = byte < 0x80 ? 1 : byte >= 0xC2 && byte <= 0xDF ? 2 : byte >= 0xE0 && byte <= 0xEF ? 3
                             : byte >= 0xF0 && byte <= 0xF4 ? 4 : 0;
    bool wellFormed = length > 0 && i + length <= text.size();
    for (std::size_t k = 1; wellFormed && k < length; ++k) wellFormed = (next(k) & 0xC0) == 0x80;
    if (!wellFormed) {
      out += "\\x";
      hexByte(byte);
      continue;
    }
    out.append(text.substr(i, length));
    i += length - 1;
  }
  return out;
}

void Logger::write(std::string_view prefix, std::string_view text) {
  const auto line = std::string(prefix) + ": " + escaped(text) + '\n';
  std::lock_guard lock(mutex_);
  if (written_ + line.size() > maxBytes_ && written_ > 0) {
    file_.close();
    std::error_code error;
    std::filesystem::rename(path_, path_.string() + ".1", error);
    open();
  }
  file_ << line;
  file_.flush();
  written_ += line.size();
  if (alsoStderr_) std::cerr << line;
}

}  // namespace ekyc::backend
