#pragma once

#include <array>

namespace ekyc {

// The account's purposes of use, in the order step 4.1 offers them.
struct AccountPurpose {
  const char* code;
  const char* label;  // UTF-8
};

inline constexpr std::array<AccountPurpose, 5> kAccountPurposes{{
    {"OTHER", "Các mục đích khác phục vụ đời sống"},
    {"SALARY", "Nhận lương"},
    {"NATIONAL_PAYMENT", "Thanh toán, chuyển tiền, kinh doanh trong nước"},
    {"INTERNATIONAL_PAYMENT", "Thanh toán, chuyển tiền, kinh doanh\tquốc tế"},
    {"CASH_FLOW", "Quản lý dòng tiền"},
}};

}  // namespace ekyc
