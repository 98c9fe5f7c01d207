#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace ekyc_sdk {

// What the camera's image stream delivers: YUV 4:2:0 in three planes on Android, BGRA 8888
// in one plane on iOS. Anything else is unsupported.
enum class ImageFormatGroup { unknown, yuv420, bgra8888, jpeg, nv21 };

struct Plane {
  std::vector<std::uint8_t> bytes;
  int bytesPerRow = 0;
  std::optional<int> bytesPerPixel;
  std::optional<int> width;   // set for the BGRA plane
  std::optional<int> height;  // set for the BGRA plane
};

struct CameraFrame {
  ImageFormatGroup format = ImageFormatGroup::unknown;
  int width = 0;
  int height = 0;
  std::vector<Plane> planes;
  // Where the camera says: clockwise degrees to stand upright (its sensor orientation),
  // and the capture time on its clock (microseconds; -1 when it gives none). The library
  // turns frames by the camera description, not by these.
  int rotation = 0;
  std::int64_t timestampUs = -1;
};

}  // namespace ekyc_sdk
