#pragma once

#include "ekyc_sdk/utils/camera_frame.h"

#include <string>

namespace ekyc_cli {

// How a raw camera frame file is laid out.
//  yuv420: the Y plane (width x height bytes), then the U plane, then the V plane, each
//          chromaRowStride x ceil(height / 2) bytes, samples chromaPixelStride bytes apart;
//  bgra:   width x height pixels of the bytes B, G, R, A.
struct RawFrameLayout {
  ekyc_sdk::ImageFormatGroup format = ekyc_sdk::ImageFormatGroup::yuv420;
  int width = 0;
  int height = 0;
  int chromaRowStride = 0;   // yuv420 only; 0: ceil(width / 2) x chromaPixelStride
  int chromaPixelStride = 1;  // yuv420 only

  std::size_t requiredBytes() const;
};

// Reads the file as a camera frame of that layout; InputError when it is missing or
// holds fewer bytes than the layout needs.
ekyc_sdk::CameraFrame readRawFrame(const std::string& path, RawFrameLayout layout);

}  // namespace ekyc_cli
