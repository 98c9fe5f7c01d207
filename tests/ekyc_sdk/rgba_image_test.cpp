#include "ekyc_sdk/utils/rgba_image.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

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

// Sizes that are not multiples of the 8 x 8 blocks and tiles the turn works in: every
// pixel lands where the definition puts it, in both directions.
TEST(SdkRgbaImage, QuarterTurnsOfOddSizesPlaceEveryPixel) {
  for (const auto& [width, height] : {std::pair{19, 13}, std::pair{70, 9}, std::pair{8, 136}}) {
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width * height));
    for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<std::uint32_t>(i * 2654435761u);
    const RgbaImage image(width, height, pixels);
    const RgbaImage clockwise = image.rotatedClockwise(90);
    const RgbaImage counter = image.rotatedClockwise(270);
    ASSERT_EQ(clockwise.width(), height);
    ASSERT_EQ(counter.height(), width);
    int wrong = 0;
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        wrong += clockwise.pixel(height - 1 - y, x) != image.pixel(x, y) ? 1 : 0;
        wrong += counter.pixel(y, width - 1 - x) != image.pixel(x, y) ? 1 : 0;
      }
    }
    EXPECT_EQ(wrong, 0) << width << " x " << height;
  }
}

// A target kept between frames takes each new size; its buffer is reused.
TEST(SdkRgbaImage, IntoVariantsReuseTheTarget) {
  RgbaImage target(64, 64);
  const std::uint32_t* buffer = target.pixels().data();
  numbered().rotateClockwiseInto(90, target);
  EXPECT_EQ(target, numbered().rotatedClockwise(90));
  numbered().cropInto(1, 0, 2, 2, target);
  EXPECT_EQ(target, numbered().cropped(1, 0, 2, 2));
  numbered().resizeNearestInto(6, 2, target);
  EXPECT_EQ(target, numbered().resizedNearest(6, 2));
  EXPECT_EQ(target.pixels().data(), buffer);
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
