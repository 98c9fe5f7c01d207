#include "ekyc_sdk/ai_service/card_liveness.h"
#include "ekyc_sdk/ai_service/detector.h"
#include "ekyc_sdk/ai_service/face_liveness.h"
#include "ekyc_sdk/ai_service/model_assets.h"
#include "ekyc_sdk/utils/platform.h"
#include "log_capture.h"
#include "model_builder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace ekyc_sdk {
namespace {

using namespace std::chrono_literals;

// A model root in a fresh temporary folder; restores the previous root when done.
class SdkModelOwner : public ::testing::Test {
 protected:
  void SetUp() override {
    _previousRoot = modelRoot();
    _root = std::filesystem::temp_directory_path() /
            ("ekyc_sdk_models_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(_root / "models");
    setModelRoot(_root);
  }
  void TearDown() override {
    setModelRoot(_previousRoot);
    std::filesystem::remove_all(_root);
  }
  void writeAsset(std::string_view asset, const std::vector<std::uint8_t>& bytes) {
    std::ofstream file(_root / asset, std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }

  std::filesystem::path _root;
  std::filesystem::path _previousRoot;
};

const RgbaImage kGrey(2, 2, std::vector<std::uint32_t>(4, rgbaPixel(10, 20, 30)));

TEST_F(SdkModelOwner, LoadsFromTheModelsFolderWithoutBlockingAndThenPredicts) {
  writeAsset(kCardClassifierAsset, testing::meanColourClassifier(4, 4, {1, 0, 0, 0, 1, 0, 0, 0, 1}, {0, 0, 0}));
  testing::LogCapture log;
  CardLiveness card;
  ASSERT_TRUE(card.waitForLoad(10s));
  ASSERT_TRUE(card.interpreter());
  const auto scores = card.predict(kGrey);
  ASSERT_TRUE(scores);
  EXPECT_EQ(*scores, (std::vector<float>{10, 20, 30}));
  EXPECT_FALSE(log.contains("Error while creating interpreter"));
}

TEST_F(SdkModelOwner, AFailedLoadIsLoggedAndPredictionsGiveNothing) {
  writeAsset(kFaceLivenessAsset, {'n', 'o', 't', ' ', 'a', ' ', 'm', 'o', 'd', 'e', 'l', '!'});
  testing::LogCapture log;
  FaceLiveness face;  // broken file
  Detector detector;  // no file at all
  ASSERT_TRUE(face.waitForLoad(10s));
  ASSERT_TRUE(detector.waitForLoad(10s));
  EXPECT_FALSE(face.interpreter());
  EXPECT_FALSE(detector.interpreter());
  EXPECT_TRUE(log.contains("Error while creating interpreter: not a TensorFlow Lite model"));
  EXPECT_TRUE(log.contains("Error while creating interpreter: cannot open model file"));
  EXPECT_FALSE(face.predict(kGrey));
  EXPECT_TRUE(log.contains("Interpreter not initialized"));
}

TEST_F(SdkModelOwner, AGivenInterpreterIsSharedNotReloaded) {
  auto shared = std::make_shared<Interpreter>(
      Model::fromBytes(testing::meanColourClassifier(2, 2, {0, 0, 1}, {1})));
  testing::LogCapture log;
  Detector detector(shared);   // no asset in this root: a load would fail and log
  FaceLiveness worker(shared);
  EXPECT_EQ(detector.interpreter().get(), shared.get());
  EXPECT_EQ(worker.interpreter()->address(), shared->address());
  EXPECT_EQ(*worker.predict(kGrey), std::vector<float>{31});
  EXPECT_TRUE(log.lines().empty());
}

TEST_F(SdkModelOwner, TheGpuOptionFallsBackToTheCpuWithALogLine) {
  writeAsset(kCardClassifierAsset, testing::meanColourClassifier(2, 2, {1, 1, 1}, {0}));
  testing::LogCapture log;
  setPlatform(Platform::Android);
  CardLiveness card;
  ASSERT_TRUE(card.waitForLoad(10s));
  EXPECT_TRUE(card.interpreter());
  EXPECT_TRUE(log.contains("no GPU backend"));
}

}  // namespace
}  // namespace ekyc_sdk
