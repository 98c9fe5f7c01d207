#include "ekyc_sdk/utils/rgba_image.h"

#include <gtest/gtest.h>

namespace ekyc_sdk {
namespace {

// 3 x 2, pixel value = 10 * y + x.
RgbaImage numbered() { return RgbaImage(3, 2, {0, 1, 2, 10, 11, 12}); }

TEST(SdkRgbaImage, RotatesClockwiseByQuarterTurns) {
  EXPECT_EQ(numbered().rotatedClockwise(90), RgbaImage(2, 3, {10, 0, 11, 1, 12, 2}));
  EXPECT_EQ(numbered().rotatedClockwise(180), RgbaImage(3, 2, {12, 11, 10, 2, 1, 0}));
  EXPECT_EQ(numbered().rotatedClockwise(270), RgbaImage(2, 3, {2, 12, 1, 11, 0, 10}));
  EXPECT_EQ(numbered().rotatedClockwise(-90), numbered().rotatedClockwise(270));
  EXPECT_EQ(numbered().rotatedClockwise(360), numbered());
}

TEST(SdkRgbaImage, ResizesByNearestNeighbour) {
  EXPECT_EQ(numbered().resizedNearest(2, 1), RgbaImage(2, 1, {0, 1}));
  EXPECT_EQ(numbered().resizedNearest(6, 2), RgbaImage(6, 2, {0, 0, 1, 1, 2, 2, 10, 10, 11, 11, 12, 12}));
}

TEST(SdkRgbaImage, CropIsClampedToTheImage) {
  EXPECT_EQ(numbered().cropped(1, 0, 2, 2), RgbaImage(2, 2, {1, 2, 11, 12}));
  EXPECT_EQ(numbered().cropped(2, 1, 5, 5), RgbaImage(1, 1, {12}));
  EXPECT_EQ(numbered().cropped(-4, -4, 1, 1), RgbaImage(1, 1, {0}));
  EXPECT_TRUE(RgbaImage().cropped(0, 0, 4, 4).empty());
}

TEST(SdkRgbaImage, PixelBytesAreRgbaInMemory) {
  const std::uint32_t pixel = rgbaPixel(1, 2, 3, 4);
  EXPECT_EQ(pixel, 0x04030201u);
  EXPECT_EQ(redOf(pixel), 1);
  EXPECT_EQ(greenOf(pixel), 2);
  EXPECT_EQ(blueOf(pixel), 3);
}

}  // namespace
}  // namespace ekyc_sdk
