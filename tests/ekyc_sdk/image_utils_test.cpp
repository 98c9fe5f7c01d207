#include "ekyc_sdk/utils/image_utils.h"
#include "ekyc_sdk/utils/platform.h"

#include <gtest/gtest.h>

#include <cmath>

namespace ekyc_sdk {
namespace {

// The formula in real arithmetic, rounded half away from zero and clamped.
std::uint32_t referenceYuv2rgb(int y, int u, int v) {
  const auto channel = [](double value) { return static_cast<std::uint32_t>(std::clamp(std::round(value), 0.0, 255.0)); };
  const std::uint32_t r = channel(y + v * 1436.0 / 1024 - 179);
  const std::uint32_t g = channel(y - u * 46549.0 / 131072 + 44 - v * 93604.0 / 131072 + 91);
  const std::uint32_t b = channel(y + u * 1814.0 / 1024 - 227);
  return 0xFF000000u | (b << 16) | (g << 8) | r;
}

TEST(SdkYuv2rgb, MatchesTheWorkedExamples) {
  EXPECT_EQ(ImageUtils::yuv2rgb(128, 128, 128), 0xFF807E81u);
  EXPECT_EQ(ImageUtils::yuv2rgb(0, 0, 0), 0xFF008700u);
}

TEST(SdkYuv2rgb, MatchesTheRealFormulaForEveryChromaPair) {
  for (int u = 0; u < 256; ++u) {
    for (int v = 0; v < 256; ++v) {
      for (int y : {0, 1, 16, 77, 128, 200, 235, 254, 255}) {
        ASSERT_EQ(ImageUtils::yuv2rgb(y, u, v), referenceYuv2rgb(y, u, v)) << y << "," << u << "," << v;
      }
    }
  }
}

// An Android-style frame: interleaved chroma (pixel stride 2), chroma rows padded.
CameraFrame yuvFrame(int width, int height) {
  CameraFrame frame{ImageFormatGroup::yuv420, width, height, {}};
  const int chromaRow = width + 4;
  Plane y{std::vector<std::uint8_t>(static_cast<std::size_t>(width * height)), width, 1};
  Plane u{std::vector<std::uint8_t>(static_cast<std::size_t>(chromaRow * ((height + 1) / 2))), chromaRow, 2};
  Plane v = u;
  for (int i = 0; i < width * height; ++i) y.bytes[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i * 7);
  for (std::size_t i = 0; i < u.bytes.size(); ++i) {
    u.bytes[i] = static_cast<std::uint8_t>(i * 3 + 1);
    v.bytes[i] = static_cast<std::uint8_t>(255 - i * 5);
  }
  frame.planes = {y, u, v};
  return frame;
}

TEST(SdkConvertYuv, EachPixelTakesItsLumaAndTheChromaOfItsTwoByTwoBlock) {
  // Odd sizes, and wider than any vector the row loop uses.
  constexpr int width = 67;
  constexpr int height = 5;
  const CameraFrame frame = yuvFrame(width, height);
  const auto image = ImageUtils::convertCameraImage(frame);
  ASSERT_TRUE(image);
  ASSERT_EQ(image->width(), width);
  ASSERT_EQ(image->height(), height);
  for (int h = 0; h < height; ++h) {
    for (int w = 0; w < width; ++w) {
      const auto chroma = static_cast<std::size_t>(2 * (w / 2) + (width + 4) * (h / 2));
      ASSERT_EQ(image->pixel(w, h), ImageUtils::yuv2rgb(frame.planes[0].bytes[static_cast<std::size_t>(h * width + w)],
                                                        frame.planes[1].bytes[chroma], frame.planes[2].bytes[chroma]))
          << w << "," << h;
    }
  }
}

TEST(SdkConvertBgra, SwapsBlueAndRedAndKeepsAlpha) {
  Plane plane{{1, 2, 3, 4, 10, 20, 30, 40, 0, 0, 0, 0}, 12, 4, 2, 1};  // a padded row
  const CameraFrame frame{ImageFormatGroup::bgra8888, 99, 99, {plane}};
  const auto image = ImageUtils::convertCameraImage(frame);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->width(), 2);  // the plane's size, not the frame's
  EXPECT_EQ(image->height(), 1);
  EXPECT_EQ(image->pixel(0, 0), rgbaPixel(3, 2, 1, 4));
  EXPECT_EQ(image->pixel(1, 0), rgbaPixel(30, 20, 10, 40));
}

TEST(SdkConvertCameraImage, OtherFormatsConvertToNothing) {
  CameraFrame frame = yuvFrame(4, 4);
  for (ImageFormatGroup format : {ImageFormatGroup::unknown, ImageFormatGroup::jpeg, ImageFormatGroup::nv21}) {
    frame.format = format;
    EXPECT_FALSE(ImageUtils::convertCameraImage(frame));
  }
}

struct BrokenFrame {
  const char* what;
  std::function<void(CameraFrame&)> damage;
};

void PrintTo(const BrokenFrame& c, std::ostream* os) { *os << c.what; }

class SdkTruncatedFrame : public ::testing::TestWithParam<BrokenFrame> {};

TEST_P(SdkTruncatedFrame, ConvertsToNothing) {
  CameraFrame frame = yuvFrame(6, 4);
  GetParam().damage(frame);
  EXPECT_FALSE(ImageUtils::convertCameraImage(frame));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SdkTruncatedFrame,
    ::testing::Values(
        BrokenFrame{"luma short by one byte", [](CameraFrame& f) { f.planes[0].bytes.pop_back(); }},
        BrokenFrame{"u plane short of the last chroma sample",
                    [](CameraFrame& f) { f.planes[1].bytes.resize(static_cast<std::size_t>(2 * 2 + 10)); }},
        BrokenFrame{"v plane empty", [](CameraFrame& f) { f.planes[2].bytes.clear(); }},
        BrokenFrame{"frame larger than its planes", [](CameraFrame& f) { f.height = 40; }},
        BrokenFrame{"row stride past the plane", [](CameraFrame& f) { f.planes[1].bytesPerRow = 1000; }},
        BrokenFrame{"no chroma pixel stride", [](CameraFrame& f) { f.planes[1].bytesPerPixel.reset(); }},
        BrokenFrame{"two planes only", [](CameraFrame& f) { f.planes.pop_back(); }},
        BrokenFrame{"BGRA plane shorter than its size",
                    [](CameraFrame& f) {
                      f = {ImageFormatGroup::bgra8888, 2, 2, {Plane{std::vector<std::uint8_t>(15), 8, 4, 2, 2}}};
                    }},
        BrokenFrame{"BGRA plane without a size",
                    [](CameraFrame& f) {
                      f = {ImageFormatGroup::bgra8888, 2, 2, {Plane{std::vector<std::uint8_t>(16), 8, 4}}};
                    }}),
    [](const auto& info) {
      std::string name = info.param.what;
      std::replace_if(name.begin(), name.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
      return name;
    });

SdkConfig cardScreen(double screenW, double screenH) {
  return {{screenW, screenH}, {16, 210, screenW - 32, 228}, ValidationStep::CARDFRONT, {}};
}

TEST(SdkCropImage, MapsTheGuideFrameIntoImagePixels) {
  EXPECT_EQ(guideFrameRect(480, 640, cardScreen(400, 800)), (CropRect{93, 168, 294, 182}));
  // A wide screen: the image fills the width and is cut at the top and bottom.
  EXPECT_EQ(guideFrameRect(480, 640, SdkConfig{{800, 400}, {0, 0, 800, 400}, {}, {}}),
            (CropRect{0, 200, 480, 240}));
}

TEST(SdkCropImage, CopiesTheRectangleOfTheImage) {
  RgbaImage image(480, 640);
  for (int y = 0; y < 640; ++y) {
    for (int x = 0; x < 480; ++x) image.setPixel(x, y, static_cast<std::uint32_t>(y * 1000 + x));
  }
  const RgbaImage crop = ImageUtils::cropImage(image, cardScreen(400, 800));
  ASSERT_EQ(crop.width(), 294);
  ASSERT_EQ(crop.height(), 182);
  EXPECT_EQ(crop.pixel(0, 0), 168u * 1000 + 93);
  EXPECT_EQ(crop.pixel(293, 181), (168u + 181) * 1000 + 93 + 293);
}

TEST(SdkCropImage, AGuideFramePastTheEdgeGivesASmallerCrop) {
  const RgbaImage image(480, 640);
  SdkConfig config = cardScreen(400, 800);
  config.maskView = {300, 700, 300, 300};  // runs past the right and bottom edges
  const CropRect rect = guideFrameRect(480, 640, config);
  const RgbaImage crop = ImageUtils::cropImage(image, config);
  EXPECT_EQ(crop.width(), 480 - rect.x);
  EXPECT_EQ(crop.height(), 640 - rect.y);
  EXPECT_LT(crop.width(), rect.width);

  config.maskView = {-100, -100, 50, 50};  // entirely above and left: clamped to the corner
  EXPECT_NO_THROW(ImageUtils::cropImage(image, config));
  config.screenSize = {0, 0};  // no screen yet: no arithmetic fault, just some crop
  EXPECT_NO_THROW(ImageUtils::cropImage(image, config));
}

TEST(SdkUpright, RotatesOnAndroidOnly) {
  RgbaImage image(3, 2);
  image.setPixel(0, 0, 7);
  const CameraDescription camera{"back", CameraLensDirection::back, 90};
  setPlatform(Platform::Android);
  const RgbaImage rotated = uprightForPlatform(image, camera);
  EXPECT_EQ(rotated.width(), 2);
  EXPECT_EQ(rotated.pixel(1, 0), 7u);  // top-left goes to top-right
  setPlatform(Platform::iOS);
  EXPECT_EQ(uprightForPlatform(image, camera), image);
  setPlatform(Platform::Android);
}

}  // namespace
}  // namespace ekyc_sdk
