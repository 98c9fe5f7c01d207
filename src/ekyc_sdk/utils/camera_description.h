#pragma once

#include <string>

namespace ekyc_sdk {

enum class CameraLensDirection { front, back, external };

// The camera in use, as the camera facility describes it.
struct CameraDescription {
  std::string name;
  CameraLensDirection lensDirection = CameraLensDirection::back;
  int sensorOrientation = 0;  // degrees the image must turn clockwise to stand upright

  bool operator==(const CameraDescription&) const = default;
};

}  // namespace ekyc_sdk
