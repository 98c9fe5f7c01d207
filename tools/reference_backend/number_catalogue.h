#pragma once

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ekyc::backend {

struct OfferedNumber {
  std::string account;
  std::string onlineFeeAmount;   // VND, decimal text; "0" when free
  std::string offlineFeeAmount;  // the undiscounted fee
  std::string feeCurrency = "VND";
  double vatAmount = 0.0;
  std::string vipCode;
  int length = 0;
};

// A deterministic catalogue: for a tail T and a length N the numbers on offer are N digits long,
// end in T, never begin with 0, and are the same on every run. Shorter numbers cost more; one
// number in three is free when opened online, and each length offers a free and a paid one.
class NumberCatalogue {
 public:
  static constexpr int kShortest = 3;
  static constexpr int kLongest = 12;
  static constexpr int kPerLength = 3;

  // "3-6" → {3, 6}; lengths outside 3..12 are clipped away later.
  static std::optional<std::pair<int, int>> parseRange(std::string_view range);
  static bool isValidSuffix(std::string_view suffix);

  std::vector<OfferedNumber> search(std::pair<int, int> lengths, std::string_view suffix,
                                    const std::set<std::string>& unavailable) const;
  static OfferedNumber priced(std::string account);
  // Free online (online fee 0, the counter fee shown as the undiscounted one).
  static bool isFreeOnline(std::string_view account);
  // Whether the range holds any length the catalogue offers (3 to 12).
  static bool coversAnyLength(std::pair<int, int> lengths);
};

}  // namespace ekyc::backend
