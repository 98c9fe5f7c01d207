#include "special_numbers.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>

namespace ekyc::backend {

namespace {

// Offline fee by number length (index = length); lengths 10 to 12 are free unless patterned.
constexpr std::array<long long, 13> kOfflineFee{
    0, 0, 0, 50'000'000, 20'000'000, 10'000'000, 5'000'000, 2'000'000, 1'000'000, 500'000, 0, 0, 0};
constexpr long long kPatternFee = 100'000;
constexpr int kOnlineDiscountPercent = 20;
constexpr int kVatPercent = 10;

std::uint64_t fnv1a(std::string_view text) {
  std::uint64_t hash = 1469598103934665603ULL;
  for (const char c : text) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 1099511628211ULL;
  }
  return hash;
}

// Three equal last digits, or four ascending ones ("6789"), make a long number worth a fee.
bool hasPatternTail(std::string_view account) {
  if (account.size() < 4) return false;
  const auto tail = account.substr(account.size() - 4);
  if (tail[1] == tail[2] && tail[2] == tail[3]) return true;
  for (std::size_t i = 1; i < tail.size(); ++i) {
    if (tail[i] != tail[i - 1] + 1) return false;
  }
  return true;
}

std::string prefixFor(std::string_view suffix, int length, int variant, int prefixLength) {
  std::string prefix;
  std::uint64_t state = fnv1a(std::string(suffix) + "/" + std::to_string(length) + "/" + std::to_string(variant));
  for (int i = 0; i < prefixLength; ++i) {
    const auto digit = static_cast<int>(state % (i == 0 ? 9 : 10)) + (i == 0 ? 1 : 0);
    prefix.push_back(static_cast<char>('0' + digit));
    state = state / 10 ^ (state * 6364136223846793005ULL + 1442695040888963407ULL);
  }
  return prefix;
}

}  // namespace

std::optional<std::pair<int, int>> SpecialNumberCatalogue::parseRange(std::string_view range) {
  const auto dash = range.find('-');
  if (dash == std::string_view::npos) return std::nullopt;
  auto number = [](std::string_view text) -> std::optional<int> {
    int value = 0;
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || ptr != text.data() + text.size()) return std::nullopt;
    return value;
  };
  const auto low = number(range.substr(0, dash));
  const auto high = number(range.substr(dash + 1));
  if (!low || !high || *low < 1 || *low > *high || *high > 20) return std::nullopt;
  return std::pair{*low, *high};
}

bool SpecialNumberCatalogue::isValidSuffix(std::string_view suffix) {
  return !suffix.empty() && suffix.size() <= 15 &&
         std::all_of(suffix.begin(), suffix.end(), [](char c) { return c >= '0' && c <= '9'; });
}

SpecialNumber SpecialNumberCatalogue::priced(std::string account) {
  SpecialNumber n;
  n.length = static_cast<int>(account.size());
  const auto index = static_cast<std::size_t>(std::clamp(n.length, 0, kLongest));
  long long offline = kOfflineFee[index];
  if (offline == 0 && hasPatternTail(account)) offline = kPatternFee;
  const long long online = offline * (100 - kOnlineDiscountPercent) / 100;
  n.offlineFeeAmount = std::to_string(offline);
  n.onlineFeeAmount = std::to_string(online);
  n.vatAmount = static_cast<double>(online) * kVatPercent / 100.0;
  n.vipCode = offline == 0 ? "FREE" : "VIP" + std::to_string(n.length);
  n.account = std::move(account);
  return n;
}

std::vector<SpecialNumber> SpecialNumberCatalogue::search(std::pair<int, int> lengths, std::string_view suffix,
                                                          const std::set<std::string>& unavailable) const {
  std::vector<SpecialNumber> found;
  const int tail = static_cast<int>(suffix.size());
  for (int length = std::max({lengths.first, kShortest, tail}); length <= std::min(lengths.second, kLongest);
       ++length) {
    std::set<std::string> seen;
    if (length == tail) {
      if (suffix.front() != '0') seen.insert(std::string(suffix));
    } else {
      // A one-digit prefix has only nine choices; a few extra tries keep three distinct.
      for (int variant = 0; variant < 4 * kPerLength && static_cast<int>(seen.size()) < kPerLength; ++variant) {
        seen.insert(prefixFor(suffix, length, variant, length - tail) + std::string(suffix));
      }
    }
    for (const auto& account : seen) {
      if (!unavailable.contains(account)) found.push_back(priced(account));
    }
  }
  return found;
}

}  // namespace ekyc::backend
