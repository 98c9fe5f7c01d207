#pragma once

#include "../camera_facility.h"
#include "ekyc_sdk/utils/camera_description.h"

namespace ekyc {

// The verification library's description of the same camera (its SdkConfig and
// changeCamera take it): lens direction and sensor orientation decide how it turns frames.
inline ekyc_sdk::CameraDescription toSdkCamera(const CameraDescription& camera) {
  ekyc_sdk::CameraLensDirection direction = ekyc_sdk::CameraLensDirection::external;
  if (camera.lensDirection == CameraLensDirection::Front) direction = ekyc_sdk::CameraLensDirection::front;
  if (camera.lensDirection == CameraLensDirection::Back) direction = ekyc_sdk::CameraLensDirection::back;
  return {camera.name.toStdString(), direction, camera.sensorOrientation};
}

}  // namespace ekyc
