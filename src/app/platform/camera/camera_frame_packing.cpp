#include "camera_frame_packing.h"

#include <cstring>

namespace ekyc {

using ekyc_sdk::CameraFrame;
using ekyc_sdk::ImageFormatGroup;
using ekyc_sdk::Plane;

std::size_t planeExtent(int columns, int rows, int rowStride, int pixelStride) {
  if (columns <= 0 || rows <= 0) return 0;
  return static_cast<std::size_t>(rowStride) * static_cast<std::size_t>(rows - 1) +
         static_cast<std::size_t>(pixelStride) * static_cast<std::size_t>(columns - 1) + 1;
}

bool packYuv420FrameInto(CameraFrame& frame, int width, int height, const CameraPlaneView& y, const CameraPlaneView& u,
                         const CameraPlaneView& v) {
  frame.format = ImageFormatGroup::unknown;
  const int chromaWidth = (width + 1) / 2;
  const int chromaHeight = (height + 1) / 2;
  const std::size_t chromaBytes = planeExtent(chromaWidth, chromaHeight, u.rowStride, u.pixelStride);
  if (width <= 0 || height <= 0 || y.rowStride < width || !y.data || !u.data || !v.data ||
      y.size < planeExtent(width, height, y.rowStride, 1) || u.size < chromaBytes ||
      v.size < planeExtent(chromaWidth, chromaHeight, v.rowStride, v.pixelStride) ||
      u.rowStride != v.rowStride || u.pixelStride != v.pixelStride) {
    return false;
  }
  frame.width = width;
  frame.height = height;
  frame.planes.resize(3);

  Plane& luma = frame.planes[0];
  luma.bytes.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  if (y.rowStride == width) {
    std::memcpy(luma.bytes.data(), y.data, luma.bytes.size());
  } else {
    for (int row = 0; row < height; ++row) {
      std::memcpy(luma.bytes.data() + static_cast<std::size_t>(row) * width,
                  y.data + static_cast<std::size_t>(row) * y.rowStride, static_cast<std::size_t>(width));
    }
  }
  luma.bytesPerRow = width;
  luma.bytesPerPixel = 1;
  luma.width.reset();
  luma.height.reset();

  for (int index : {1, 2}) {
    const CameraPlaneView& view = index == 1 ? u : v;
    Plane& plane = frame.planes[static_cast<std::size_t>(index)];
    plane.bytes.resize(chromaBytes);
    std::memcpy(plane.bytes.data(), view.data, chromaBytes);
    plane.bytesPerRow = view.rowStride;
    plane.bytesPerPixel = view.pixelStride;
    plane.width.reset();
    plane.height.reset();
  }
  frame.format = ImageFormatGroup::yuv420;
  return true;
}

CameraFrame packYuv420Frame(int width, int height, const CameraPlaneView& y, const CameraPlaneView& u,
                            const CameraPlaneView& v) {
  CameraFrame frame;
  if (!packYuv420FrameInto(frame, width, height, y, u, v)) return {};
  return frame;
}

bool packBgraFrameInto(CameraFrame& frame, int width, int height, const std::uint8_t* data, std::size_t size,
                       int rowStride) {
  frame.format = ImageFormatGroup::unknown;
  const std::size_t rowBytes = static_cast<std::size_t>(width) * 4;
  if (width <= 0 || height <= 0 || !data || static_cast<std::size_t>(rowStride) < rowBytes ||
      size < static_cast<std::size_t>(rowStride) * static_cast<std::size_t>(height - 1) + rowBytes) {
    return false;
  }
  frame.width = width;
  frame.height = height;
  frame.planes.resize(1);
  Plane& plane = frame.planes[0];
  plane.bytes.resize(rowBytes * static_cast<std::size_t>(height));
  if (static_cast<std::size_t>(rowStride) == rowBytes) {
    std::memcpy(plane.bytes.data(), data, plane.bytes.size());
  } else {
    for (int row = 0; row < height; ++row) {
      std::memcpy(plane.bytes.data() + rowBytes * row, data + static_cast<std::size_t>(rowStride) * row, rowBytes);
    }
  }
  plane.bytesPerRow = static_cast<int>(rowBytes);
  plane.bytesPerPixel = 4;
  plane.width = width;
  plane.height = height;
  frame.format = ImageFormatGroup::bgra8888;
  return true;
}

CameraFrame packBgraFrame(int width, int height, const std::uint8_t* data, std::size_t size, int rowStride) {
  CameraFrame frame;
  if (!packBgraFrameInto(frame, width, height, data, size, rowStride)) return {};
  return frame;
}

}  // namespace ekyc
