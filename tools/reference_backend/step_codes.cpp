#include "step_codes.h"

#include <array>

namespace ekyc::backend {

namespace {

struct StepInfo {
  std::string_view code;
  std::string_view name;
};

constexpr std::array<StepInfo, 9> kSteps{{
    {"", ""},
    {"1", "Đăng ký thông tin"},
    {"2", "Chọn số tài khoản"},
    {"3-0", "Xác thực giấy tờ"},
    {"3-1", "Chụp mặt trước giấy tờ"},
    {"3-2", "Chụp mặt sau giấy tờ"},
    {"3-3", "Xác thực khuôn mặt"},
    {"4-1", "Thông tin bổ sung"},
    {"4-2", "Đăng ký dịch vụ"},
}};

}  // namespace

int stepRank(std::string_view code) {
  for (std::size_t i = 0; i < kSteps.size(); ++i) {
    if (kSteps[i].code == code) return static_cast<int>(i);
  }
  return -1;
}

bool hasReached(std::string_view current, std::string_view required) {
  return stepRank(current) >= stepRank(required);
}

std::string laterStep(const std::string& current, const std::string& reached) {
  return stepRank(reached) > stepRank(current) ? reached : current;
}

std::string stepName(std::string_view code) {
  const int rank = stepRank(code);
  return rank < 0 ? std::string() : std::string(kSteps[static_cast<std::size_t>(rank)].name);
}

}  // namespace ekyc::backend
