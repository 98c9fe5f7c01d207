#include "text_checks.h"

#include <algorithm>

namespace ekyc::backend {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

constexpr std::size_t kLongestEmail = 254;

}  // namespace

bool isAsciiDigits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), isDigit);
}

bool isPhoneNumber(std::string_view text) {
  return text.size() == 10 && text[0] == '0' && text[1] != '0' && isAsciiDigits(text);
}

bool isIdNumber(std::string_view text) { return (text.size() == 9 || text.size() == 12) && isAsciiDigits(text); }

bool isUserName(std::string_view text) {
  if (text.size() < 6 || text.size() > 50) return false;
  return std::all_of(text.begin(), text.end(), [](char c) {
    return isLetter(c) || isDigit(c) || c == '@' || c == '_' || c == '.' || c == '-';
  });
}

bool isEmailAddress(std::string_view text) {
  if (text.size() > kLongestEmail) return false;
  const auto at = text.find('@');
  if (at == 0 || at == std::string_view::npos) return false;
  const auto local = text.substr(0, at);
  if (std::any_of(local.begin(), local.end(), isSpace)) return false;
  const auto domain = text.substr(at + 1);
  std::size_t labels = 0;
  std::size_t labelLength = 0;
  for (const char c : domain) {
    if (c == '.') {
      if (labelLength == 0) return false;
      ++labels;
      labelLength = 0;
    } else if (isLetter(c) || isDigit(c) || c == '-') {
      ++labelLength;
    } else {
      return false;  // a second "@", a space or anything else
    }
  }
  if (labelLength == 0) return false;
  return labels + 1 >= 2;
}

std::optional<std::size_t> utf8Length(std::string_view text) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < text.size(); ++count) {
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t extra = 0;
    if (lead < 0x80) {
      extra = 0;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
      extra = 1;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      extra = 2;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      extra = 3;
    } else {
      return std::nullopt;
    }
    if (text.size() - i <= extra) return std::nullopt;
    for (std::size_t k = 1; k <= extra; ++k) {
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return std::nullopt;
    }
    i += extra + 1;
  }
  return count;
}

}  // namespace ekyc::backend
