#include "field_limits.h"

#include <utility>

namespace ekyc::backend {

namespace {

constexpr std::size_t kDefaultLimit = 200;

// Members with a check of their own (the phone, the ID number, the code) get some room, so
// that check gives its own answer to a near miss.
constexpr std::pair<std::string_view, std::size_t> kLimits[] = {
    // Registration and OTP.
    {"phone", 20},
    {"pid", 20},
    {"channel", 40},
    {"partnerCode", 40},
    {"sessionToConfirmed", 64},
    {"otp", 20},
    // Step 2.
    {"range", 10},
    {"suffix", 20},
    {"accountNumber", 20},
    // Step 4.1.
    {"gender", 1},
    {"residentialProvince", 100},
    {"residentialProvinceCode", 20},
    {"residentialDistrict", 100},
    {"residentialDistrictCode", 20},
    {"residentialWard", 100},
    {"residentialWardCode", 20},
    {"residentialAddress", 200},
    {"currentProvince", 100},
    {"currentDistrict", 100},
    {"currentWard", 100},
    {"currentProvinceCode", 20},
    {"currentDistrictCode", 20},
    {"currentWardCode", 20},
    {"currentAddress", 200},
    {"uses", 30},
    // Step 4.2.
    {"answerQuestion", 100},
    {"cardRegister", 30},
    {"daoCode", 20},
    {"email", 254},
    {"emailRegisterIxo", 254},
    {"receiveAtHomeDetail", 200},
    {"receiveAtHomeProvince", 100},
    {"receiveAtHomeProvinceCode", 20},
    {"receiveAtHomeDistrict", 100},
    {"receiveAtHomeDistrictCode", 20},
    {"receiveAtHomeWards", 100},
    {"receiveAtHomeWardsCode", 20},
    {"receiveCardBranchProvince", 100},
    {"receiveCardBranchProvinceCode", 20},
    {"receiveCardBranchDistrict", 100},
    {"receiveCardBranchDistrictCode", 20},
    {"receiveCardBranchCode", 20},
    {"secretQuestion", 10},
    {"userNameRegisterIxo", 50},
    {"receiveCardBranchAddress", 250},
    {"receiveCardBranchName", 150},
    // Admin control.
    {"lastStep", 10},
};

}  // namespace

std::size_t fieldLimit(std::string_view key) {
  for (const auto& [name, limit] : kLimits) {
    if (name == key) return limit;
  }
  return kDefaultLimit;
}

}  // namespace ekyc::backend
