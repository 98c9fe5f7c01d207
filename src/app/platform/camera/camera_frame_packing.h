#pragma once

#include "ekyc_sdk/utils/camera_frame.h"

#include <cstddef>
#include <cstdint>

namespace ekyc {

// One plane as a camera hands it over: its bytes (which may run past the last valid byte
// or end right at it), bytes per row, and bytes from one sample to the next.
struct CameraPlaneView {
  const std::uint8_t* data = nullptr;
  std::size_t size = 0;
  int rowStride = 0;
  int pixelStride = 1;
};

// Copies a camera's YUV 4:2:0 image into the library's frame: the luma rows packed to
// `width` bytes (the library reads luma rows at the width), each chroma plane as
// delivered with its own row and pixel stride, up to and including its last valid byte.
// This is the one copy every adapter makes (the camera's buffer goes back to it after).
// Returns a frame with format unknown when a plane is shorter than its layout needs.
ekyc_sdk::CameraFrame packYuv420Frame(int width, int height, const CameraPlaneView& y, const CameraPlaneView& u,
                                      const CameraPlaneView& v);
// The same into `frame`, reusing its buffers: a frame that held one of the same size
// before needs no allocation (and so takes no page faults). False, and `frame`'s format
// unknown, when a plane is short.
bool packYuv420FrameInto(ekyc_sdk::CameraFrame& frame, int width, int height, const CameraPlaneView& y,
                         const CameraPlaneView& u, const CameraPlaneView& v);

// Copies a BGRA image into one packed plane (4 × width bytes per row; the library ignores
// the row stride). Unknown format when the buffer is too short.
ekyc_sdk::CameraFrame packBgraFrame(int width, int height, const std::uint8_t* data, std::size_t size,
                                    int rowStride);
bool packBgraFrameInto(ekyc_sdk::CameraFrame& frame, int width, int height, const std::uint8_t* data, std::size_t size,
                       int rowStride);

// Bytes a plane needs up to its last valid byte.
std::size_t planeExtent(int columns, int rows, int rowStride, int pixelStride);

}  // namespace ekyc
