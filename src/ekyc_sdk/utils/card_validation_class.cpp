#include "ekyc_sdk/utils/card_validation_class.h"

#include <array>

namespace ekyc_sdk {
namespace {

constexpr std::string_view kPlaceInFrame = "Hãy đặt thẻ bên trong khung chụp";
constexpr std::string_view kGlareOrCover = "Tránh để thẻ bị chói sáng hoặc che khuất thông tin";

struct Entry {
  std::string_view name;
  std::string_view message;
};

constexpr std::array<Entry, 27> kEntries = {{
    {"invalid_background", kPlaceInFrame},
    {"valid_front_CCCD", "Mặt trước CCCD hợp lệ"},
    {"valid_back_CCCD", "Mặt sau CCCD hợp lệ"},
    {"valid_front_CMND", "Mặt trước CMND hợp lệ"},
    {"valid_back_CMND", "Mặt sau CMND hợp lệ"},
    {"invalid_hand_cover_CCCD_front", kGlareOrCover},
    {"invalid_hand_cover_CCCD_back", kGlareOrCover},
    {"invalid_cut_edge_CCCD_front", kPlaceInFrame},
    {"invalid_cut_edge_CCCD_back", kPlaceInFrame},
    {"invalid_spotlight_CCCD_front", kGlareOrCover},
    {"invalid_spotlight_CCCD_back", kGlareOrCover},
    {"invalid_hand_cover_CMND_front", kGlareOrCover},
    {"invalid_hand_cover_CMND_back", kGlareOrCover},
    {"invalid_cut_edge_CMND_front", kPlaceInFrame},
    {"invalid_cut_edge_CMND_back", kPlaceInFrame},
    {"invalid_spotlight_CMND_front", kGlareOrCover},
    {"invalid_spotlight_CMND_back", kGlareOrCover},
    {"valid_front_chip", "Mặt trước CCCD găn chíp hợp lệ"},
    {"valid_back_chip", "Mặt sau CCCD găn chíp hợp lệ"},
    {"invalid_spotlight_CHIP_front", kGlareOrCover},
    {"invalid_spotlight_CHIP_back", kGlareOrCover},
    {"invalid_hand_cover_CHIP_front", kGlareOrCover},
    {"invalid_hand_cover_CHIP_back", kGlareOrCover},
    {"invalid_cut_edge_CHIP_front", kPlaceInFrame},
    {"invalid_cut_edge_CHIP_back", kPlaceInFrame},
    {"valid_PASSPORT", "Hộ chiếu hợp lệ"},
    {"invalid_SIDE", "Hãy sử dụng đúng mặt thẻ"},
}};

const Entry& entryOf(CardValidationClass value) { return kEntries.at(static_cast<std::size_t>(value)); }

}  // namespace

std::string_view name(CardValidationClass value) { return entryOf(value).name; }

std::string_view message(CardValidationClass value) { return entryOf(value).message; }

}  // namespace ekyc_sdk
