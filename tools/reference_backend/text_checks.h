#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace ekyc::backend {

// Checks of text that comes from outside. Each is one pass over a text whose length the
// caller has bounded already; none of them backtracks.

bool isAsciiDigits(std::string_view text);
// "0", a digit 1 to 9, then eight digits.
bool isPhoneNumber(std::string_view text);
// 9 digits (old ID card) or 12 (citizen ID card).
bool isIdNumber(std::string_view text);
// 6 to 50 of the letters A-Z a-z, digits and @ _ . -
bool isUserName(std::string_view text);
// local@label.label[.label...]: a local part without "@" or spaces, then at least two labels
// of letters, digits and hyphens; at most 254 characters.
bool isEmailAddress(std::string_view text);

// Characters (code points) in UTF-8 text; nothing when the text is not valid UTF-8.
std::optional<std::size_t> utf8Length(std::string_view text);

}  // namespace ekyc::backend
