#pragma once

#include <string_view>

namespace ekyc_sdk {

// Members 0 to 25 are the card model's output indices; invalid_SIDE comes only from the
// side check.
enum class CardValidationClass {
  invalid_background,
  valid_front_CCCD,
  valid_back_CCCD,
  valid_front_CMND,
  valid_back_CMND,
  invalid_hand_cover_CCCD_front,
  invalid_hand_cover_CCCD_back,
  invalid_cut_edge_CCCD_front,
  invalid_cut_edge_CCCD_back,
  invalid_spotlight_CCCD_front,
  invalid_spotlight_CCCD_back,
  invalid_hand_cover_CMND_front,
  invalid_hand_cover_CMND_back,
  invalid_cut_edge_CMND_front,
  invalid_cut_edge_CMND_back,
  invalid_spotlight_CMND_front,
  invalid_spotlight_CMND_back,
  valid_front_chip,
  valid_back_chip,
  invalid_spotlight_CHIP_front,
  invalid_spotlight_CHIP_back,
  invalid_hand_cover_CHIP_front,
  invalid_hand_cover_CHIP_back,
  invalid_cut_edge_CHIP_front,
  invalid_cut_edge_CHIP_back,
  valid_PASSPORT,
  invalid_SIDE,
};

inline constexpr int kCardModelClassCount = 26;

std::string_view name(CardValidationClass value);     // the member's identifier
std::string_view message(CardValidationClass value);  // the Vietnamese guidance text

}  // namespace ekyc_sdk
