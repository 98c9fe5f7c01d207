#include "frame_checks.h"

#include "../camera/camera_frame_packing.h"
#include "../camera/frame_rotation.h"
#include "ekyc_sdk/utils/image_utils.h"

namespace ekyc::conformance {
namespace {

using ekyc_sdk::ImageFormatGroup;

std::string number(long long value) { return std::to_string(value); }

void checkYuv(const ekyc_sdk::CameraFrame& frame, std::vector<std::string>& problems) {
  if (frame.planes.size() != 3) {
    problems.push_back("a YUV 4:2:0 frame has " + number(static_cast<long long>(frame.planes.size())) + " planes, it needs 3");
    return;
  }
  const auto& luma = frame.planes[0];
  if (luma.bytesPerRow != frame.width) {
    problems.push_back("plane 0 (luma) has " + number(luma.bytesPerRow) + " bytes per row; the library reads luma rows at the width, " +
                       number(frame.width) + " (drop the row padding when packing)");
  }
  const long long lumaBytes = static_cast<long long>(frame.width) * frame.height;
  if (static_cast<long long>(luma.bytes.size()) < lumaBytes) {
    problems.push_back("plane 0 (luma) holds " + number(static_cast<long long>(luma.bytes.size())) + " bytes, " +
                       number(frame.width) + "x" + number(frame.height) + " needs " + number(lumaBytes));
  }
  const auto& u = frame.planes[1];
  const auto& v = frame.planes[2];
  if (!u.bytesPerPixel || !v.bytesPerPixel) {
    problems.push_back("the chroma planes give no bytes per pixel (1 planar, 2 interleaved)");
    return;
  }
  if (*u.bytesPerPixel != *v.bytesPerPixel || u.bytesPerRow != v.bytesPerRow) {
    problems.push_back("planes 1 and 2 (chroma) have different strides");
    return;
  }
  const int pixelStride = *u.bytesPerPixel;
  if (pixelStride != 1 && pixelStride != 2) {
    problems.push_back("the chroma pixel stride is " + number(pixelStride) + ", it must be 1 or 2");
    return;
  }
  const int chromaWidth = (frame.width + 1) / 2;
  const int chromaHeight = (frame.height + 1) / 2;
  const long long rowBytes = static_cast<long long>(chromaWidth - 1) * pixelStride + 1;
  if (u.bytesPerRow < rowBytes) {
    problems.push_back("the chroma row stride " + number(u.bytesPerRow) + " is shorter than a chroma row, " + number(rowBytes) + " bytes");
    return;
  }
  const auto needed = static_cast<long long>(planeExtent(chromaWidth, chromaHeight, u.bytesPerRow, pixelStride));
  for (int index : {1, 2}) {
    const auto size = static_cast<long long>(frame.planes[index].bytes.size());
    if (size < needed) {
      problems.push_back("plane " + number(index) + " (chroma) holds " + number(size) + " bytes, its strides need " + number(needed));
    }
  }
}

void checkBgra(const ekyc_sdk::CameraFrame& frame, std::vector<std::string>& problems) {
  if (frame.planes.size() != 1) {
    problems.push_back("a BGRA frame has " + number(static_cast<long long>(frame.planes.size())) + " planes, it needs 1");
    return;
  }
  const auto& plane = frame.planes[0];
  if (!plane.width || !plane.height) {
    problems.push_back("plane 0 has no width and height (the library reads a BGRA plane's own size)");
  } else if (*plane.width != frame.width || *plane.height != frame.height) {
    problems.push_back("plane 0 is " + number(*plane.width) + "x" + number(*plane.height) + ", the frame " + number(frame.width) +
                       "x" + number(frame.height));
  }
  if (plane.bytesPerRow < frame.width * 4) {
    problems.push_back("plane 0 has " + number(plane.bytesPerRow) + " bytes per row, less than 4 x width");
  }
  const long long needed = static_cast<long long>(frame.width) * frame.height * 4;
  if (static_cast<long long>(plane.bytes.size()) < needed) {
    problems.push_back("plane 0 holds " + number(static_cast<long long>(plane.bytes.size())) + " bytes, " + number(frame.width) + "x" +
                       number(frame.height) + " BGRA needs " + number(needed));
  }
}

}  // namespace

std::vector<std::string> frameProblems(const ekyc_sdk::CameraFrame& frame, const CameraDescription& camera) {
  std::vector<std::string> problems;
  if (frame.width <= 0 || frame.height <= 0) {
    problems.push_back("the frame size " + number(frame.width) + "x" + number(frame.height) + " is empty");
    return problems;
  }
  if (frame.format == ImageFormatGroup::yuv420) {
    checkYuv(frame, problems);
  } else if (frame.format == ImageFormatGroup::bgra8888) {
    checkBgra(frame, problems);
  } else {
    problems.push_back("the format is neither YUV 4:2:0 nor BGRA 8888, which the library does not convert");
    return problems;
  }
  const int expected = expectedFrameRotation(frame.format, camera.sensorOrientation);
  if (frame.rotation != expected) {
    problems.push_back("the rotation is " + number(frame.rotation) + ", this camera's " +
                       (frame.format == ImageFormatGroup::bgra8888 ? "upright BGRA frames need 0"
                                                                   : "sensor frames need its sensor orientation, " + number(expected)));
  }
  if (problems.empty()) {
    const auto converted = ekyc_sdk::ImageUtils::convertCameraImage(frame);
    if (!converted || converted->width() != frame.width || converted->height() != frame.height) {
      problems.push_back("the library's conversion does not take the frame at its size");
    }
  }
  return problems;
}

}  // namespace ekyc::conformance
