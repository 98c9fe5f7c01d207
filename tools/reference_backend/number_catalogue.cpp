#include "number_catalogue.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>

namespace ekyc::backend {

namespace {

// Fee at the counter by number length (index = length), within the bands of the bank's fee table:
// 3 to 6 digits 50 to 300 million VND, 7 to 9 digits 12 to 30 million, 10 to 12 digits 1 to 5 million.
constexpr std::array<long long, 13> kOfflineFee{0,           0,          0,          300'000'000, 200'000'000,
                                                100'000'000, 50'000'000, 30'000'000, 20'000'000,  12'000'000,
                                                5'000'000,   2'000'000,  1'000'000};
constexpr int kOnlineDiscountPercent = 20;
constexpr int kVatPercent = 10;
// One number in three (by its digits) is free when opened online.
constexpr std::uint64_t kFreeOnlineOneIn = 3;

std::uint64_t fnv1a(std::string_view text) {
  std::uint64_t hash = 1469598103934665603ULL;
  for (const char c : text) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 1099511628211ULL;
  }
  return hash;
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

std::optional<std::pair<int, int>> NumberCatalogue::parseRange(std::string_view range) {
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

bool NumberCatalogue::isValidSuffix(std::string_view suffix) {
  return !suffix.empty() && suffix.size() <= 15 &&
         std::all_of(suffix.begin(), suffix.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool NumberCatalogue::isFreeOnline(std::string_view account) { return fnv1a(account) % kFreeOnlineOneIn == 0; }

OfferedNumber NumberCatalogue::priced(std::string account) {
  OfferedNumber n;
  n.length = static_cast<int>(account.size());
  const auto index = static_cast<std::size_t>(std::clamp(n.length, 0, kLongest));
  const long long offline = kOfflineFee[index];
  const long long online = isFreeOnline(account) ? 0 : offline * (100 - kOnlineDiscountPercent) / 100;
  n.offlineFeeAmount = std::to_string(offline);
  n.onlineFeeAmount = std::to_string(online);
  n.vatAmount = static_cast<double>(online) * kVatPercent / 100.0;
  n.vipCode = online == 0 ? "FREE" : "VIP" + std::to_string(n.length);
  n.account = std::move(account);
  return n;
}

bool NumberCatalogue::coversAnyLength(std::pair<int, int> lengths) {
  return lengths.first <= kLongest && lengths.second >= kShortest;
}

std::vector<OfferedNumber> NumberCatalogue::search(std::pair<int, int> lengths, std::string_view suffix,
                                                          const std::set<std::string>& unavailable) const {
  std::vector<OfferedNumber> found;
  const int tail = static_cast<int>(suffix.size());
  for (int length = std::max({lengths.first, kShortest, tail}); length <= std::min(lengths.second, kLongest);
       ++length) {
    std::vector<std::string> candidates;
    if (length == tail) {
      if (suffix.front() != '0') candidates.emplace_back(suffix);
    } else {
      // A one-digit prefix has only nine choices; a few extra tries keep three distinct.
      for (int variant = 0; variant < 4 * kPerLength; ++variant) {
        auto account = prefixFor(suffix, length, variant, length - tail) + std::string(suffix);
        if (!unavailable.contains(account) && std::find(candidates.begin(), candidates.end(), account) == candidates.end()) {
          candidates.push_back(std::move(account));
        }
      }
    }
    // Three of them, with a free one and a paid one among them whenever the tries found both.
    std::set<std::string> chosen;
    const auto firstFree = std::find_if(candidates.begin(), candidates.end(), isFreeOnline);
    const auto firstPaid = std::find_if_not(candidates.begin(), candidates.end(), isFreeOnline);
    if (firstFree != candidates.end()) chosen.insert(*firstFree);
    if (firstPaid != candidates.end()) chosen.insert(*firstPaid);
    for (const auto& account : candidates) {
      if (static_cast<int>(chosen.size()) >= kPerLength) break;
      chosen.insert(account);
    }
    for (const auto& account : chosen) {
      if (!unavailable.contains(account)) found.push_back(priced(account));
    }
  }
  return found;
}

}  // namespace ekyc::backend
