#include "ekyc_sdk/utils/face_validation_class.h"

#include <array>

namespace ekyc_sdk {
namespace {

constexpr std::string_view kObstructedEn = "Make sure your face is unobstructed";
constexpr std::string_view kObstructedVn = "Đảm bảo khuôn mặt không bị che khuất ";
constexpr std::string_view kInvalidEn = "Invalid Face";
constexpr std::string_view kInvalidVn = "Khuôn mặt không hợp lệ";

struct Entry {
  std::string_view name;
  std::string_view en;
  std::string_view vn;
};

constexpr std::array<Entry, 15> kEntries = {{
    {"VALID", "Valid Face", "Khuôn mặt hợp lệ"},
    {"HAND", kObstructedEn, kObstructedVn},
    {"MASK", kObstructedEn, kObstructedVn},
    {"SUNGLASSES", kObstructedEn, kObstructedVn},
    {"COVER", kObstructedEn, kObstructedVn},
    {"NO_FACE", "No face detected", "Không xác định được khuôn mặt"},
    {"SMALL_FACE", "Please move your face closer to the oval", "Đưa mặt lại gần khung chụp"},
    {"BIG_FACE", "Please move your face further from the oval", "Đưa mặt ra xa khung chụp"},
    {"TWO_FACE", "Make sure there is only 1 face in the frame", "Đảm bảo chỉ có 1 khuôn mặt trong khung hình"},
    {"NO_FACE_FRONT", "Keep your face traight", "Giữ thẳng khuôn mặt"},
    {"NO_FACE_RIGHT", "Turn right", "Quay phải"},
    {"NO_FACE_LEFT", "Turn left", "Quay trái"},
    {"MISS_TRACKING_FACE", "Please keep your face within the oval", "Giữ khuôn mặt trong khung chụp"},
    {"DEEPFAKE", kInvalidEn, kInvalidVn},
    {"CLOSE_EYES", kInvalidEn, kInvalidVn},
}};

const Entry& entry(FaceValidationClass value) { return kEntries[static_cast<std::size_t>(value)]; }

}  // namespace

std::string_view name(FaceValidationClass value) { return entry(value).name; }
std::string_view enMessage(FaceValidationClass value) { return entry(value).en; }
std::string_view vnMessage(FaceValidationClass value) { return entry(value).vn; }

}  // namespace ekyc_sdk
