// The three shipped models on sample images that none of them was trained on or chosen on
// (the final test set of their model cards): tensor layouts, the detector on real photos and
// on faceless ones and on test faces of the sizes the liveness screen sees, the card
// classifier on one generated card of every class and on real photos without a card, the
// liveness judgement on test faces clean and covered.

#include "ekyc_sdk/ai_service/card_liveness.h"
#include "ekyc_sdk/ai_service/detector.h"
#include "ekyc_sdk/ai_service/face_liveness.h"
#include "ekyc_sdk/ai_service/model_assets.h"
#include "ekyc_sdk/utils/card_validation_class.h"
#include "ekyc_sdk/utils/face_judgement.h"
#include "ekyc_sdk/utils/face_validation_class.h"
#include "ekyc_sdk/utils/max_index.h"
#include "ppm_image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace ekyc_sdk {
namespace {

using namespace std::chrono_literals;

const std::filesystem::path kSamples = EKYC_MODEL_SAMPLES;
const std::filesystem::path kHeldOut = kSamples / "heldout";
constexpr int kTestFaces = 12;  // the final test set's largest faces, heldout/face_*_<k>.ppm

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
      {kFaceLivenessAsset, {1, 384, 384, 3}, {{1, 5}}},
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

// Crops of the default screen's oval shape of test faces whose box spans 25, 50 and 85 % of
// the crop's width (the range the liveness screen needs): each is found no narrower than
// 0.9 of that width, so the size rule does not see a face smaller than it is. (The detector's
// box is calibrated for this crop shape; on these samples it is 1.06 to 1.21 times the
// reference box, which is the median of the model's boxes over windows of the whole photo.)
TEST_F(ShippedModels, DetectorFindsHeldOutFacesFromAQuarterToMostOfTheCropWidth) {
  Detector detector;
  waitLoaded(detector);
  for (const int percent : {25, 50, 85}) {
    for (const int k : {0, 1}) {
      const std::string file = "size_" + std::to_string(percent) + "_" + std::to_string(k) + ".ppm";
      const auto faces = detector.predict(testing::readPpm(kHeldOut / file));
      ASSERT_TRUE(faces) << file;
      const double expected = percent / 100.0;
      const bool found = std::any_of(faces->begin(), faces->end(), [&](const Detection& face) {
        return face.width > expected * 0.9 && face.width < expected * 1.3;
      });
      EXPECT_TRUE(found) << file << ": " << faces->size() << " faces, none about " << expected << " wide";
    }
  }
}

// Windows of real photos without a card, from the card model's test photos: the honest
// answer is the background class (its model card: 0.95 or more of such windows).
TEST_F(ShippedModels, CardClassifierCallsRealPhotosWithoutACardBackground) {
  CardLiveness classifier;
  waitLoaded(classifier);
  int background = 0;
  std::string wrong;
  constexpr int kPhotos = 13;
  for (int k = 0; k < kPhotos; ++k) {
    const std::string file = "photo_" + std::to_string(k) + ".ppm";
    const auto scores = classifier.predict(testing::readPpm(kHeldOut / file));
    ASSERT_TRUE(scores) << file;
    const auto got = static_cast<CardValidationClass>(maxIndex(*scores));
    if (got == CardValidationClass::invalid_background) {
      ++background;
    } else {
      wrong += "\n  " + file + " as " + std::string(name(got));
    }
  }
  EXPECT_GE(background, kPhotos - 1) << "not background:" << wrong;
}

// The card model's held-out accuracy is 0.99, its weakest classes (glare on a CCCD back and
// on a chip card front) at 0.97 (its model card): on one sample per class at most two may
// be wrong, while a broken export, input scaling or class order gets most of them wrong.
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

// The twelve largest test faces (colour portraits of people no model was trained or chosen
// on), twice clean and once with each occlusion, judged as the liveness screen judges them
// (detector on the crop, classifier, size rule) and by the classifier alone (a covered face the
// detector misses is rejected by the screen whatever the classifier says). The shipped model
// judges 21 of 24 clean and 48 of 48 covered right, and classifies 22 of 24 and 48 of 48; the
// bars sit one below, so one more miss is tolerated while a broken export, input scaling or
// class order (which gets most of one kind wrong) fails.
TEST_F(ShippedModels, LivenessPassesHeldOutCleanFacesAndRejectsCoveredOnes) {
  Detector detector;
  FaceLiveness liveness;
  waitLoaded(detector);
  waitLoaded(liveness);
  int judgedRight[2] = {0, 0};  // [covered, clean]
  int classifiedRight[2] = {0, 0};
  int samples[2] = {0, 0};
  std::string misses;
  for (const char* kind : {"VALID", "HAND", "MASK", "SUNGLASSES", "COVER"}) {
    const bool clean = std::string_view(kind) == "VALID";
    for (int k = 0; k < kTestFaces; ++k) {
      for (const char* suffix : clean ? std::vector<const char*>{"a", "b"} : std::vector<const char*>{""}) {
        const std::string file = std::string("face_") + kind + "_" + std::to_string(k) + suffix + ".ppm";
        const RgbaImage crop = testing::readPpm(kHeldOut / file);
        const auto inside = detector.predict(crop);
        const auto scores = liveness.predict(crop);
        ASSERT_TRUE(inside && scores) << file;
        ++samples[clean];
        const FaceValidationClass judged =
            judgeFaceLiveness(*inside, *inside, inside->size() == 1 ? scores : std::nullopt, 0.25);
        const auto top = static_cast<FaceValidationClass>(maxIndex(*scores));
        if ((judged == FaceValidationClass::VALID) == clean) {
          ++judgedRight[clean];
        } else {
          misses += "\n  " + file + " judged " + std::string(name(judged));
        }
        if ((top == FaceValidationClass::VALID) == clean) {
          ++classifiedRight[clean];
        } else {
          misses += "\n  " + file + " classified " + std::string(name(top));
        }
      }
    }
  }
  ASSERT_EQ(samples[1], 2 * kTestFaces);
  ASSERT_EQ(samples[0], 4 * kTestFaces);
  EXPECT_GE(judgedRight[1], 20) << misses;
  EXPECT_GE(judgedRight[0], 47) << misses;
  EXPECT_GE(classifiedRight[1], 21) << misses;
  EXPECT_GE(classifiedRight[0], 47) << misses;
}

// The same test person clean, behind a hand and masked.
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
