/*
 * Checks the rules that turn detected faces into a verdict, using plain values without a model or
 * camera. Areas of two landmark triangles give a head-turn percentage, whose sign depends on
 * camera and platform. The two judge functions receive the faces of the whole frame and those
 * inside the guide area as separate lists, and the cases vary them independently. Liveness
 * additionally weighs the box area and the model's scores.
 */
#include "ekyc_sdk/utils/face_judgement.h"

#include <gtest/gtest.h>

namespace ekyc_sdk {
namespace {

const CameraDescription kFront{"front", CameraLensDirection::front, 270};
const CameraDescription kBack{"back", CameraLensDirection::back, 90};

// Landmarks 0, 1 eyes, 3 mouth, 4 and 5 ears; the nose does not count.
Detection faceWithLandmarks(Landmark ear4, Landmark ear5 = {0.70, 0.45}) {
  // The default ear5 mirrors an ear4 at {0.30, 0.45} about x = 0.50, so that pair is a straight
  // head. Moving ear4 outwards enlarges only the first triangle.
  return {0.9, 0.2, 0.2, 0.6, 0.6, {{0.40, 0.40}, {0.60, 0.40}, {0.50, 0.55}, {0.50, 0.70}, ear4, ear5}};
}

// Without landmarks this suits only checks of count and size, where the area is width * height.
Detection faceOfSize(double width, double height) { return {0.9, 0.1, 0.1, width, height, {}}; }

// The share is the first area over the sum of both. 0.5 gives 0, 0.65 gives 50 and 0.8 gives 100;
// a larger share such as 0.9 is held at 100, and the other side mirrors this down to -100.
TEST(SdkFaceHeadTurn, PercentFromTheShareOfTheFirstTriangle) {
  EXPECT_DOUBLE_EQ(_computePercent(0.3, 0.3), 0);
  EXPECT_DOUBLE_EQ(_computePercent(0.4, 0.1), 100);  // share 0.8: r exactly 1
  EXPECT_NEAR(_computePercent(0.65, 0.35), 50, 1e-9);
  EXPECT_DOUBLE_EQ(_computePercent(0.2, 0.8), -100);
  EXPECT_DOUBLE_EQ(_computePercent(0.9, 0.1), 100);
  EXPECT_DOUBLE_EQ(_computePercent(0, 0), 0);  // collapsed landmarks: no NaN
}

TEST(SdkFaceHeadTurn, TrianglesOfTheLandmarkExamples) {
  const Detection straight = faceWithLandmarks({0.30, 0.45});
  EXPECT_NEAR(_triangle_area(straight.landmarks[4], straight.landmarks[0], straight.landmarks[3]), 0.0175, 1e-12);
  EXPECT_NEAR(_triangle_area(straight.landmarks[5], straight.landmarks[1], straight.landmarks[3]), 0.0175, 1e-12);
  EXPECT_NEAR(headTurnPercent(straight, kFront, Platform::iOS), 0, 1e-9);

  const Detection turned = faceWithLandmarks({0.20, 0.45});
  // The second triangle stays at 0.0175, so the share is 0.0325 / 0.05 = 0.65, which is a turn of
  // 50.
  EXPECT_NEAR(_triangle_area(turned.landmarks[4], turned.landmarks[0], turned.landmarks[3]), 0.0325, 1e-12);
  EXPECT_NEAR(headTurnPercent(turned, kFront, Platform::iOS), 50, 1e-9);
}

TEST(SdkFaceHeadTurn, ATiltedEarAtTheOppositeCornerFromTheMouthStillGivesTheTriangleArea) {
  // Ear above the eye and left of it, mouth lower right: ear and mouth span the bounding
  // box's diagonal. The true area is 0.01; box minus corner triangles would say 0.02.
  EXPECT_NEAR(_triangle_area({0.30, 0.30}, {0.40, 0.40}, {0.50, 0.70}), 0.01, 1e-12);
  // These points run in the opposite direction, so their cross product is negative, 0.2 - 0.5 =
  // -0.3; the area must still come out positive.
  EXPECT_NEAR(_triangle_area({0.0, 0.0}, {1.0, 1.0}, {0.5, 0.2}), 0.15, 1e-12);
}

// name also becomes part of the GoogleTest name, so it may hold only letters, digits and
// underscores and must be unique in the suite.
struct SignCase {
  const char* name;
  CameraDescription camera;
  Platform platform;
  double percent;
};

void PrintTo(const SignCase& c, std::ostream* os) { *os << c.name; }

class SdkFaceHeadTurnSign : public ::testing::TestWithParam<SignCase> {};

// The same face is used throughout. Back camera and Android together still give -50, since two
// separate negations would cancel out to 50.
TEST_P(SdkFaceHeadTurnSign, NegatedOnceOnTheBackCameraOrAndroid) {
  EXPECT_NEAR(headTurnPercent(faceWithLandmarks({0.20, 0.45}), GetParam().camera, GetParam().platform),
              GetParam().percent, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(Cameras, SdkFaceHeadTurnSign,
                         ::testing::Values(SignCase{"front_ios", kFront, Platform::iOS, 50},
                                           SignCase{"back_ios", kBack, Platform::iOS, -50},
                                           SignCase{"front_android", kFront, Platform::Android, -50},
                                           SignCase{"back_android", kBack, Platform::Android, -50}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SdkFaceDetectionJudgement, TwoFacesOutweighTheOneInsideAndNoneInsideIsNoFace) {
  const Detection inside = faceWithLandmarks({0.20, 0.45});
  // The frame's count is decisive here: a second face outside the guide area makes the verdict
  // TWO_FACE and leaves the percentage at 0, although the face inside would give 50.
  const FaceDetectionVerdict two = judgeFaceDetection({inside, faceOfSize(0.1, 0.1)}, {inside}, kFront, Platform::iOS);
  EXPECT_EQ(two.result, FaceValidationClass::TWO_FACE);
  EXPECT_FALSE(two.isValid);
  EXPECT_EQ(two.percent, 0);

  const FaceDetectionVerdict one = judgeFaceDetection({inside}, {inside}, kFront, Platform::iOS);
  EXPECT_EQ(one.result, FaceValidationClass::VALID);
  EXPECT_TRUE(one.isValid);
  EXPECT_NEAR(one.percent, 50, 1e-9);

  const FaceDetectionVerdict outside = judgeFaceDetection({inside}, {}, kFront, Platform::iOS);
  EXPECT_EQ(outside.result, FaceValidationClass::NO_FACE);
  EXPECT_FALSE(outside.isValid);
}

// scores without a value and an empty score list are different inputs, and the cases cover both.
struct LivenessCase {
  const char* name;
  std::vector<Detection> faces;
  std::vector<Detection> inside;
  std::optional<std::vector<float>> scores;
  FaceValidationClass expected;
};

void PrintTo(const LivenessCase& c, std::ostream* os) { *os << c.name; }

class SdkFaceLivenessJudgement : public ::testing::TestWithParam<LivenessCase> {};

TEST_P(SdkFaceLivenessJudgement, Verdict) {
  const LivenessCase& c = GetParam();
  // 0.25 is the smallest accepted area. kBig has exactly 0.5 * 0.5 = 0.25 and passes, while 0.49 *
  // 0.5 = 0.245 is SMALL_FACE.
  EXPECT_EQ(judgeFaceLiveness(c.faces, c.inside, c.scores, 0.25), c.expected) << name(c.expected);
}

const Detection kBig = faceOfSize(0.5, 0.5);
const std::vector<float> kLive{0.9F, 0.02F, 0.02F, 0.03F, 0.03F};

// With scores present, the faces inside are counted first, then the size is checked, and only then
// does the highest score decide. So a small face over a mask is SMALL_FACE, and a second face
// outside does no harm. Without scores, two faces in the frame give TWO_FACE. On a tie the lower
// index wins, and an index of 5 or an empty list ends as NO_FACE.
INSTANTIATE_TEST_SUITE_P(
    Cases, SdkFaceLivenessJudgement,
    ::testing::Values(
        LivenessCase{"live", {kBig}, {kBig}, kLive, FaceValidationClass::VALID},
        LivenessCase{"small_even_when_live", {kBig}, {faceOfSize(0.49, 0.5)}, kLive, FaceValidationClass::SMALL_FACE},
        LivenessCase{"small_over_a_mask", {kBig}, {faceOfSize(0.2, 0.2)}, std::vector<float>{0, 0, 1, 0, 0},
                     FaceValidationClass::SMALL_FACE},
        LivenessCase{"tie_of_0_and_3", {kBig}, {kBig}, std::vector<float>{0.4F, 0.1F, 0.05F, 0.4F, 0.05F},
                     FaceValidationClass::VALID},
        LivenessCase{"mask", {kBig}, {kBig}, std::vector<float>{0.1F, 0.1F, 0.6F, 0.1F, 0.1F},
                     FaceValidationClass::MASK},
        LivenessCase{"cover", {kBig}, {kBig}, std::vector<float>{0, 0, 0, 0, 1}, FaceValidationClass::COVER},
        LivenessCase{"index_beyond_the_classes", {kBig}, {kBig}, std::vector<float>{0, 0, 0, 0, 0, 1},
                     FaceValidationClass::NO_FACE},
        LivenessCase{"two_in_frame_one_inside", {kBig, kBig}, {kBig}, kLive, FaceValidationClass::VALID},
        LivenessCase{"no_scores_two_faces", {kBig, kBig}, {kBig}, std::nullopt, FaceValidationClass::TWO_FACE},
        LivenessCase{"two_inside", {kBig, kBig}, {kBig, kBig}, kLive, FaceValidationClass::TWO_FACE},
        LivenessCase{"none_inside", {kBig}, {}, kLive, FaceValidationClass::NO_FACE},
        LivenessCase{"empty_scores", {kBig}, {kBig}, std::vector<float>{}, FaceValidationClass::NO_FACE}),
    [](const auto& info) { return std::string(info.param.name); });

// Texts are compared exactly, including the space that ends the SUNGLASSES message, so any edit to
// them has to be made here too.
TEST(SdkFaceValidationClass, NamesAndTexts) {
  EXPECT_EQ(name(FaceValidationClass::SMALL_FACE), "SMALL_FACE");
  EXPECT_EQ(name(FaceValidationClass::CLOSE_EYES), "CLOSE_EYES");
  EXPECT_EQ(enMessage(FaceValidationClass::VALID), "Valid Face");
  EXPECT_EQ(vnMessage(FaceValidationClass::SUNGLASSES), "Đảm bảo khuôn mặt không bị che khuất ");
  EXPECT_EQ(enMessage(FaceValidationClass::NO_FACE_FRONT), "Keep your face traight");
  EXPECT_EQ(vnMessage(FaceValidationClass::TWO_FACE), "Đảm bảo chỉ có 1 khuôn mặt trong khung hình");
  EXPECT_EQ(vnMessage(FaceValidationClass::DEEPFAKE), "Khuôn mặt không hợp lệ");
}

}  // namespace
}  // namespace ekyc_sdk
