// A C host's frames in the library's layout: what is refused, with which message.
#include "app/c_api/c_frame.h"
#include "app/c_api/c_host_bridge.h"

#include <QVariantMap>

#include <gtest/gtest.h>

#include <vector>

namespace ekyc::c_api {
namespace {

constexpr int kWidth = 8;
constexpr int kHeight = 4;

struct Buffers {
  std::vector<std::uint8_t> luma = std::vector<std::uint8_t>(16 * kHeight, 100);
  std::vector<std::uint8_t> chroma = std::vector<std::uint8_t>(16 * kHeight / 2, 128);
  std::vector<std::uint8_t> bgra = std::vector<std::uint8_t>(kWidth * 4 * kHeight, 50);
};

// NV21 with rows padded to 16 bytes.
ekyc_frame nv21(Buffers& buffers) {
  ekyc_frame frame{};
  frame.format = EKYC_PIXEL_YUV420;
  frame.width = kWidth;
  frame.height = kHeight;
  frame.plane_count = 3;
  frame.planes[0] = {buffers.luma.data(), buffers.luma.size(), 16, 1};
  frame.planes[1] = {buffers.chroma.data() + 1, buffers.chroma.size() - 1, 16, 2};
  frame.planes[2] = {buffers.chroma.data(), buffers.chroma.size(), 16, 2};
  frame.rotation = 90;
  frame.timestamp_us = 1000;
  return frame;
}

ekyc_frame bgra(Buffers& buffers) {
  ekyc_frame frame{};
  frame.format = EKYC_PIXEL_BGRA8888;
  frame.width = kWidth;
  frame.height = kHeight;
  frame.plane_count = 1;
  frame.planes[0] = {buffers.bgra.data(), buffers.bgra.size(), kWidth * 4, 4};
  return frame;
}

TEST(CFrameTest, PacksPaddedNv21AndBgra) {
  Buffers buffers;
  std::string error;
  const auto yuv = frameFromC(nv21(buffers), &error);
  ASSERT_TRUE(yuv) << error;
  EXPECT_EQ(yuv->format, ekyc_sdk::ImageFormatGroup::yuv420);
  EXPECT_EQ(yuv->planes[0].bytesPerRow, kWidth);  // the row padding is dropped
  EXPECT_EQ(yuv->planes[1].bytesPerPixel, 2);
  EXPECT_EQ(yuv->rotation, 90);
  EXPECT_EQ(yuv->timestampUs, 1000);

  const auto flat = frameFromC(bgra(buffers), &error);
  ASSERT_TRUE(flat) << error;
  EXPECT_EQ(flat->planes[0].width, kWidth);
  EXPECT_EQ(flat->planes[0].height, kHeight);
}

TEST(CFrameTest, RefusesFramesThatDoNotMatchTheirFormat) {
  struct Case {
    const char* name;
    void (*spoil)(ekyc_frame&);
    const char* message;
  };
  const Case cases[] = {
      {"two planes", [](ekyc_frame& f) { f.plane_count = 2; }, "YUV 4:2:0 needs 3 planes, the frame has 2"},
      {"short chroma", [](ekyc_frame& f) { f.planes[2].size = 20; }, "plane 2 holds 20 bytes, its layout needs 23"},
      {"luma stride", [](ekyc_frame& f) { f.planes[0].row_stride = 6; },
       "plane 0 has row stride 6, less than its 8 bytes per row"},
      {"chroma strides differ", [](ekyc_frame& f) { f.planes[1].pixel_stride = 1; },
       "planes 1 and 2 (chroma) must share their row and pixel strides"},
      {"no data", [](ekyc_frame& f) { f.planes[0].data = nullptr; }, "plane 0 has no data"},
      {"rotation", [](ekyc_frame& f) { f.rotation = 45; }, "rotation 45 is not 0, 90, 180 or 270"},
      {"empty", [](ekyc_frame& f) { f.width = 0; }, "frame size 0x4 is out of range"},
      {"huge", [](ekyc_frame& f) { f.height = 1 << 20; }, "frame size 8x1048576 is out of range"},
      {"format", [](ekyc_frame& f) { f.format = 7; },
       "pixel format 7 is not supported"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Buffers buffers;
    ekyc_frame frame = nv21(buffers);
    c.spoil(frame);
    std::string error;
    EXPECT_FALSE(frameFromC(frame, &error));
    EXPECT_EQ(error, c.message);
  }
  Buffers buffers;
  ekyc_frame frame = bgra(buffers);
  frame.planes[0].size = 100;
  std::string error;
  EXPECT_FALSE(frameFromC(frame, &error));
  EXPECT_EQ(error, "plane 0 holds 100 bytes, its layout needs 128");
}

TEST(CHostBridgeTest, ArgumentsArriveAsJson) {
  EXPECT_EQ(CHostBridge::argumentJson(QVariant()), "null");
  EXPECT_EQ(CHostBridge::argumentJson(QStringLiteral("{\"dataArray\": []}")), "\"{\\\"dataArray\\\": []}\"");
  EXPECT_EQ(CHostBridge::argumentJson(QVariantMap{{QStringLiteral("data"), QStringLiteral("EKyc Closing")}}),
            "{\"data\":\"EKyc Closing\"}");
}

}  // namespace
}  // namespace ekyc::c_api
