// The three shipped models on sample images that none of them was trained on: tensor
// layouts, the detector on a real photo and on faceless ones, the card classifier on one
// generated card of every class, the liveness classifier on a clean and a covered face.

#include "ekyc_sdk/ai_service/card_liveness.h"
#include "ekyc_sdk/ai_service/detector.h"
#include "ekyc_sdk/ai_service/face_liveness.h"
#include "ekyc_sdk/ai_service/model_assets.h"
#include "ekyc_sdk/utils/card_validation_class.h"
#include "ekyc_sdk/utils/max_index.h"
#include "ppm_image.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace ekyc_sdk {
namespace {

using namespace std::chrono_literals;

const std::filesystem::path kSamples = EKYC_MODEL_SAMPLES;

class ShippedModels : public ::testing::Test {
 protected:
  void SetUp() override {
    _previousRoot = modelRoot();
    setModelRoot(EKYC_SDK_ASSET_ROOT);
  }
  void TearDown() override { setModelRoot(_previousRoot); }

  template <typename Owner>
  static void waitLoaded(Owner& owner) {
    ASSERT_TRUE(owner.waitForLoad(30s));
    ASSERT_TRUE(owner.interpreter()) << "the shipped model did not load";
  }

 private:
  std::filesystem::path _previousRoot;
};

// What the library reads: input [1, H, W, 3] float32, outputs of the stated shapes.
TEST_F(ShippedModels, HaveTheTensorLayoutsTheLibraryReads) {
  struct Case {
    std::string_view asset;
    Shape input;
    std::vector<Shape> outputs;
  };
  const Case cases[] = {
      {kCardClassifierAsset, {1, 96, 160, 3}, {{1, 26}}},
      {kFaceDetectorAsset, {1, 256, 256, 3}, {{1, 896, 16}, {1, 896, 1}}},
      {kFaceLivenessAsset, {1, 112, 96, 3}, {{1, 5}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.asset));
    const auto model = Model::fromFile(assetPath(c.asset));
    ASSERT_EQ(model->inputs().size(), 1U);
    EXPECT_EQ(model->inputs()[0].shape, c.input);
    EXPECT_EQ(model->inputs()[0].type, TensorType::float32);
    ASSERT_EQ(model->outputs().size(), c.outputs.size());
    for (std::size_t i = 0; i < c.outputs.size(); ++i) {
      EXPECT_EQ(model->outputs()[i].shape, c.outputs[i]) << "output " << i;
      EXPECT_EQ(model->outputs()[i].type, TensorType::float32);
    }
  }
}

TEST_F(ShippedModels, DetectorFindsTheOneFaceOfARealPhotoAndNoneWithoutFaces) {
  Detector detector;
  waitLoaded(detector);

  const auto faces = detector.predict(testing::readPpm(kSamples / "astronaut.ppm"));
  ASSERT_TRUE(faces);
  ASSERT_EQ(faces->size(), 1U);
  const Detection& face = faces->front();
  // The astronaut's face lies at about x 0.34 to 0.54, y 0.15 to 0.35 of the photo.
  EXPECT_NEAR(face.xMin + face.width / 2, 0.44, 0.04);
  EXPECT_NEAR(face.yMin + face.height / 2, 0.25, 0.04);
  EXPECT_NEAR(face.width, 0.2, 0.05);

  const RgbaImage grey(64, 64, std::vector<std::uint32_t>(64 * 64, rgbaPixel(128, 128, 128)));
  for (const auto& [label, image] : {std::pair{"coffee photo", testing::readPpm(kSamples / "coffee.ppm")},
                                     std::pair{"flat grey", grey},
                                     std::pair{"a card", testing::readPpm(kSamples / "cards/03_valid_front_CMND.ppm")}}) {
    const auto none = detector.predict(image);
    ASSERT_TRUE(none) << label;
    EXPECT_TRUE(none->empty()) << label << ": " << none->size() << " faces";
  }
}

// The card model's held-out accuracy is 0.99, its weakest classes (glare on a CCCD) at
// 0.94 (its model card): on one sample per class at most two may be wrong, while a broken
// export, input scaling or class order gets most of them wrong.
TEST_F(ShippedModels, CardClassifierIsRightOnGeneratedCardsOfEveryClass) {
  CardLiveness classifier;
  waitLoaded(classifier);
  int right = 0;
  std::vector<std::string> wrong;
  for (int index = 0; index < kCardModelClassCount; ++index) {
    const auto expected = static_cast<CardValidationClass>(index);
    char prefix[4];
    std::snprintf(prefix, sizeof prefix, "%02d_", index);
    const auto path = kSamples / "cards" / (prefix + std::string(name(expected)) + ".ppm");
    const auto scores = classifier.predict(testing::readPpm(path));
    ASSERT_TRUE(scores);
    ASSERT_EQ(scores->size(), 26U);
    const auto got = static_cast<CardValidationClass>(maxIndex(*scores));
    if (got == expected) {
      ++right;
    } else {
      wrong.push_back(std::string(name(expected)) + " as " + std::string(name(got)));
    }
  }
  std::string list;
  for (const auto& w : wrong) list += "\n  " + w;
  EXPECT_GE(right, 24) << "misclassified:" << list;
}

TEST_F(ShippedModels, LivenessTellsACleanFaceFromTheSameFaceCovered) {
  FaceLiveness liveness;
  waitLoaded(liveness);
  const std::pair<const char*, int> cases[] = {{"face_clean.ppm", 0}, {"face_hand.ppm", 1}, {"face_mask.ppm", 2}};
  for (const auto& [file, expected] : cases) {
    const auto scores = liveness.predict(testing::readPpm(kSamples / file));
    ASSERT_TRUE(scores);
    ASSERT_EQ(scores->size(), 5U);
    EXPECT_EQ(maxIndex(*scores), expected) << file;
  }
}

}  // namespace
}  // namespace ekyc_sdk
