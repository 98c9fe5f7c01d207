#include "c_frame.h"

#include "../platform/camera/camera_frame_packing.h"

namespace ekyc::c_api {
namespace {

constexpr int kLargestSide = 16384;

bool refuse(std::string* error, std::string why) {
  if (error) *error = std::move(why);
  return false;
}

bool planeFits(const ekyc_plane& plane, int index, int columns, int rows, int bytesPerSample, std::string* error) {
  const std::string name = "plane " + std::to_string(index);
  if (!plane.data) return refuse(error, name + " has no data");
  if (plane.pixel_stride < bytesPerSample) {
    return refuse(error, name + " has pixel stride " + std::to_string(plane.pixel_stride) + ", less than " +
                             std::to_string(bytesPerSample));
  }
  const long long rowBytes = static_cast<long long>(columns - 1) * plane.pixel_stride + bytesPerSample;
  if (plane.row_stride < rowBytes) {
    return refuse(error, name + " has row stride " + std::to_string(plane.row_stride) + ", less than its " +
                             std::to_string(rowBytes) + " bytes per row");
  }
  const std::size_t needed = static_cast<std::size_t>(plane.row_stride) * static_cast<std::size_t>(rows - 1) +
                             static_cast<std::size_t>(rowBytes);
  if (plane.size < needed) {
    return refuse(error, name + " holds " + std::to_string(plane.size) + " bytes, its layout needs " +
                             std::to_string(needed));
  }
  return true;
}

bool layoutFits(const ekyc_frame& frame, std::string* error) {
  if (frame.width <= 0 || frame.height <= 0 || frame.width > kLargestSide || frame.height > kLargestSide) {
    return refuse(error, "frame size " + std::to_string(frame.width) + "x" + std::to_string(frame.height) +
                             " is out of range");
  }
  if (frame.rotation != 0 && frame.rotation != 90 && frame.rotation != 180 && frame.rotation != 270) {
    return refuse(error, "rotation " + std::to_string(frame.rotation) + " is not 0, 90, 180 or 270");
  }
  if (frame.timestamp_us < 0) return refuse(error, "the timestamp is negative");
  if (frame.format == EKYC_PIXEL_YUV420) {
    if (frame.plane_count != 3) {
      return refuse(error, "YUV 4:2:0 needs 3 planes, the frame has " + std::to_string(frame.plane_count));
    }
    const int chromaWidth = (frame.width + 1) / 2;
    const int chromaHeight = (frame.height + 1) / 2;
    if (frame.planes[0].pixel_stride != 1) return refuse(error, "plane 0 (luma) must have pixel stride 1");
    if (frame.planes[1].pixel_stride != frame.planes[2].pixel_stride ||
        frame.planes[1].row_stride != frame.planes[2].row_stride) {
      return refuse(error, "planes 1 and 2 (chroma) must share their row and pixel strides");
    }
    if (frame.planes[1].pixel_stride != 1 && frame.planes[1].pixel_stride != 2) {
      return refuse(error, "the chroma pixel stride must be 1 (planar) or 2 (interleaved)");
    }
    return planeFits(frame.planes[0], 0, frame.width, frame.height, 1, error) &&
           planeFits(frame.planes[1], 1, chromaWidth, chromaHeight, 1, error) &&
           planeFits(frame.planes[2], 2, chromaWidth, chromaHeight, 1, error);
  }
  if (frame.format == EKYC_PIXEL_BGRA8888) {
    if (frame.plane_count != 1) {
      return refuse(error, "BGRA needs 1 plane, the frame has " + std::to_string(frame.plane_count));
    }
    if (frame.planes[0].pixel_stride != 4) return refuse(error, "a BGRA plane must have pixel stride 4");
    return planeFits(frame.planes[0], 0, frame.width, frame.height, 4, error);
  }
  return refuse(error, "pixel format " + std::to_string(static_cast<int>(frame.format)) + " is not supported");
}

CameraPlaneView viewOf(const ekyc_plane& plane) {
  return {plane.data, plane.size, plane.row_stride, plane.pixel_stride};
}

}  // namespace

std::optional<ekyc_sdk::CameraFrame> frameFromC(const ekyc_frame& frame, std::string* error) {
  if (!layoutFits(frame, error)) return std::nullopt;
  ekyc_sdk::CameraFrame packed =
      frame.format == EKYC_PIXEL_YUV420
          ? packYuv420Frame(frame.width, frame.height, viewOf(frame.planes[0]), viewOf(frame.planes[1]),
                            viewOf(frame.planes[2]))
          : packBgraFrame(frame.width, frame.height, frame.planes[0].data, frame.planes[0].size,
                          frame.planes[0].row_stride);
  if (packed.format == ekyc_sdk::ImageFormatGroup::unknown) {
    refuse(error, "the planes do not hold the frame");
    return std::nullopt;
  }
  packed.rotation = frame.rotation;
  packed.timestampUs = frame.timestamp_us;
  return packed;
}

}  // namespace ekyc::c_api
