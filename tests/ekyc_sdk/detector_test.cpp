/*
 * Runs the detector from image to final face list, mostly on models built in memory and once on a
 * model file with a real photo. A built model places chosen faces at chosen anchors with chosen
 * raw scores, so the expected boxes are known beforehand. predict separates two outcomes: an empty
 * list means that the model ran and found nobody, while no value means that it could not run.
 */
#include "ekyc_sdk/ai_service/detector.h"
#include "ekyc_sdk/ai_service/model_assets.h"
#include "face_models.h"
#include "log_capture.h"
#include "model_builder.h"
#include "ppm_image.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

namespace ekyc_sdk {
namespace {

using namespace std::chrono_literals;

std::shared_ptr<Interpreter> detectorWith(const std::vector<testing::AnchorFace>& faces) {
  return std::make_shared<Interpreter>(Model::fromBytes(testing::meanColourDetector(faces)));
}

// The score stays 0 because the raw score is given separately, next to the anchor index.
Detection faceAt(double x, double y, double w, double h) {
  return {0, x, y, w, h, testing::frontalLandmarks(x, y, w, h)};
}

const RgbaImage kGrey(64, 48, std::vector<std::uint32_t>(64 * 48, rgbaPixel(90, 90, 90)));

TEST(SdkDetector, NoFaceGivesAnEmptyListAndAnUnsetInterpreterNothing) {
  Detector detector(detectorWith({}));
  const auto faces = detector.predict(kGrey);
  ASSERT_TRUE(faces);
  EXPECT_TRUE(faces->empty());

  // Set before the Detector below is created, since without an interpreter it looks for its model
  // under this root.
  setModelRoot(std::filesystem::temp_directory_path() / "ekyc_sdk_no_models_here");
  testing::LogCapture log;
  Detector unloaded;
  // Returns true once loading is over, even though it failed; only then is the missing interpreter
  // a settled result.
  ASSERT_TRUE(unloaded.waitForLoad(10s));
  EXPECT_FALSE(unloaded.predict(kGrey));
  EXPECT_TRUE(log.contains("Interpreter not initialized"));
  setModelRoot(".");
}

TEST(SdkDetector, KeepsTheBestOfOverlappingFacesAndDropsTheFixedBox) {
  const Detection face = faceAt(0.25, 0.2, 0.5, 0.6);
  // Each entry is an anchor index, a face and a raw score. The second face overlaps the first by
  // about 0.87 and loses with 4 against 6. The third has the highest score, 8, but rounds to the
  // fixed box at 89, 2, 9, 9 percent and is dropped regardless.
  Detector detector(detectorWith({{300, face, 6},
                                  {302, faceAt(0.27, 0.22, 0.5, 0.6), 4},  // the same face, weaker
                                  {600, faceAt(0.888, 0.021, 0.09, 0.092), 8}}));
  const auto faces = detector.predict(kGrey);
  ASSERT_TRUE(faces);
  ASSERT_EQ(faces->size(), 1u);
  const Detection& found = faces->front();
  // The reported score is the sigmoid of the raw 6, about 0.9975.
  EXPECT_NEAR(found.score, 1 / (1 + std::exp(-6.0)), 1e-6);
  EXPECT_NEAR(found.xMin, face.xMin, 1e-5);
  EXPECT_NEAR(found.yMin, face.yMin, 1e-5);
  EXPECT_NEAR(found.width, face.width, 1e-5);
  EXPECT_NEAR(found.height, face.height, 1e-5);
  for (std::size_t k = 0; k < 6; ++k) {
    EXPECT_NEAR(found.landmarks[k].x, face.landmarks[k].x, 1e-5);
    EXPECT_NEAR(found.landmarks[k].y, face.landmarks[k].y, 1e-5);
  }
}

// A classifier's tensors do not fit what the detector reads, so predict must refuse and log, not
// return an empty list that would pass for a picture without faces.
TEST(SdkDetector, AModelWithOtherTensorsGivesNothing) {
  testing::LogCapture log;
  Detector detector(std::make_shared<Interpreter>(Model::fromBytes(testing::meanColourClassifier(4, 4, {1, 1, 1}, {0}))));
  EXPECT_FALSE(detector.predict(kGrey));
  EXPECT_TRUE(log.contains("Detector: the model's tensors"));
}

// The shipped detector on a real photo: NASA's portrait of Eileen Collins (public domain),
// kept with the tests at 256 x 256 (models/data/astronaut.NOTICE.txt).
TEST(SdkDetectorShippedModel, FindsTheAstronautsFaceWithItsLandmarksOnIt) {
  const std::filesystem::path model = std::filesystem::path(EKYC_SDK_ASSET_ROOT) / kFaceDetectorAsset;
  // Stops with the path in the message before the model is opened.
  ASSERT_TRUE(std::filesystem::exists(model)) << "no shipped detector at " << model;
  const RgbaImage image = testing::readPpm(std::filesystem::path(EKYC_MODEL_SAMPLES) / "astronaut.ppm");

  Detector detector(std::make_shared<Interpreter>(Model::fromFile(model), InterpreterOptions{.threads = 2}));
  const auto faces = detector.predict(image);
  ASSERT_TRUE(faces);
  ASSERT_EQ(faces->size(), 1u);
  const Detection& face = faces->front();
  // The face lies in the upper middle of the portrait.
  EXPECT_GT(face.xMin, 0.25);
  EXPECT_LT(face.xMin + face.width, 0.7);
  EXPECT_GT(face.yMin, 0.0);
  EXPECT_LT(face.yMin + face.height, 0.55);
  EXPECT_GT(face.width, 0.1);
  // Eyes, nose and mouth inside the box, eyes above the nose above the mouth.
  for (std::size_t k = 0; k < 4; ++k) {
    // The loop ends before landmarks 4 and 5, the ears, so they are not required to lie inside the
    // box.
    EXPECT_GT(face.landmarks[k].x, face.xMin) << k;
    EXPECT_LT(face.landmarks[k].x, face.xMin + face.width) << k;
    EXPECT_GT(face.landmarks[k].y, face.yMin) << k;
    EXPECT_LT(face.landmarks[k].y, face.yMin + face.height) << k;
  }
  // y grows downwards, so the larger eye value belongs to the lower eye; if that one is above the
  // nose, both are.
  EXPECT_LT(std::max(face.landmarks[0].y, face.landmarks[1].y), face.landmarks[2].y);
  EXPECT_LT(face.landmarks[2].y, face.landmarks[3].y);
}

}  // namespace
}  // namespace ekyc_sdk
