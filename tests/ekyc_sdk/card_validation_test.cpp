/*
 * Follows a card picture from camera frame to callback: the frame is converted, turned upright
 * where needed, cropped and scored, and the highest score picks a class that the requested card
 * side can overrule. Most models here are built in memory with zero weights, so a test chooses the
 * class through the scores and the picture has no influence. A recording callback keeps the
 * reports for comparison afterwards. detect takes a raw camera frame, while detectImage takes a
 * ready image. Platform and model root are process-wide settings, so tests that change them set
 * them again before ending.
 */
#include "ekyc_sdk/card_validation.h"
#include "ekyc_sdk/ai_service/model_assets.h"
#include "ekyc_sdk/utils/image_utils.h"
#include "ekyc_sdk/utils/platform.h"
#include "log_capture.h"
#include "model_builder.h"

#include <gtest/gtest.h>

#include <optional>

namespace ekyc_sdk {
namespace {

struct Call {
  RgbaImage image;
  CardValidationClass result;
  bool isValid;
};

// Copies each report, so the image stays available after the reference passed to takePicture has
// ended. Tests declare it before the CardValidation that reports to it, so it is destroyed later.
class RecordingCallBack : public CardValidationCallBack {
 public:
  void takePicture(const RgbaImage& image, CardValidationClass result, bool isValid) override {
    calls.push_back({image, result, isValid});
  }
  std::vector<Call> calls;
};

// A card model whose scores are fixed: zero weights, the scores as the bias.
std::shared_ptr<Interpreter> fixedScores(const std::vector<float>& scores) {
  // The classifier takes three weights per score, for mean red, green and blue, so 26 scores need
  // 78 zeros.
  return std::make_shared<Interpreter>(
      Model::fromBytes(testing::meanColourClassifier(8, 8, std::vector<float>(scores.size() * 3, 0.0F), scores)));
}

// Gives class index a clear lead of 0.9 over 0.1. The index must lie in 0 to 25, because
// operator[] does not check it.
std::vector<float> scoresPeakingAt(int index) {
  std::vector<float> scores(26, 0.1F);
  scores[static_cast<std::size_t>(index)] = 0.9F;
  return scores;
}

// Builds a new config on each call, so a camera change in one test cannot reach another. The guide
// frame starts at x = 16 and is 368 wide, which leaves 16 on both sides of the 400-wide screen.
std::shared_ptr<SdkConfig> screenConfig(ValidationStep step) {
  return std::make_shared<SdkConfig>(
      SdkConfig{{400, 800}, {16, 210, 368, 228}, step, {"back", CameraLensDirection::back, 90}});
}

const RgbaImage kImage(20, 10, std::vector<std::uint32_t>(200, rgbaPixel(1, 2, 3)));

// Indices 3 and 7 tie at 0.5 and the lower one must win. A search that replaced its maximum on
// equality would report class 7 instead.
TEST(SdkCardValidation, TheFirstOfEqualMaximaWins) {
  std::vector<float> scores(26, 0.0F);
  scores[3] = 0.5F;
  scores[7] = 0.5F;
  RecordingCallBack callback;
  CardValidation validation(screenConfig(ValidationStep::CARDFRONT), callback, fixedScores(scores));
  validation.detectImage(kImage);
  // Ends the test when nothing was reported, since calls[0] would then read from an empty vector.
  ASSERT_EQ(callback.calls.size(), 1u);
  EXPECT_EQ(callback.calls[0].result, CardValidationClass::valid_front_CMND);
  EXPECT_TRUE(callback.calls[0].isValid);
}

// classified is where the model's scores peak and reported is what the callback must receive. They
// differ only when a valid card shows the wrong side.
struct SideCase {
  ValidationStep step;
  CardValidationClass classified;
  CardValidationClass reported;
  bool isValid;
};

// GoogleTest finds this overload by argument-dependent lookup and uses it to label failing cases
// readably.
void PrintTo(const SideCase& c, std::ostream* os) {
  *os << (c.step == ValidationStep::CARDFRONT ? "front " : "back ") << name(c.classified);
}

class SdkCardSideCheck : public ::testing::TestWithParam<SideCase> {};

TEST_P(SdkCardSideCheck, ReportsTheClassAndVerdict) {
  const SideCase& c = GetParam();
  RecordingCallBack callback;
  // The enum value doubles as the score index, so the enum order must match the model's output
  // order.
  CardValidation validation(screenConfig(c.step), callback, fixedScores(scoresPeakingAt(static_cast<int>(c.classified))));
  validation.detectImage(kImage);
  ASSERT_EQ(callback.calls.size(), 1u);
  EXPECT_EQ(callback.calls[0].result, c.reported) << name(callback.calls[0].result);
  EXPECT_EQ(callback.calls[0].isValid, c.isValid);
}

using C = CardValidationClass;
using S = ValidationStep;
// A valid class of the other side becomes invalid_SIDE, while a passport passes in both steps.
// Invalid classes keep their own reason even when they name the other side:
// invalid_spotlight_CHIP_back stays unchanged in the front step.
INSTANTIATE_TEST_SUITE_P(
    Cases, SdkCardSideCheck,
    ::testing::Values(SideCase{S::CARDBACK, C::valid_front_chip, C::invalid_SIDE, false},
                      SideCase{S::CARDFRONT, C::valid_front_chip, C::valid_front_chip, true},
                      SideCase{S::CARDFRONT, C::valid_back_CCCD, C::invalid_SIDE, false},
                      SideCase{S::CARDBACK, C::valid_back_CMND, C::valid_back_CMND, true},
                      SideCase{S::CARDFRONT, C::valid_PASSPORT, C::valid_PASSPORT, true},
                      SideCase{S::CARDBACK, C::valid_PASSPORT, C::valid_PASSPORT, true},
                      SideCase{S::CARDBACK, C::invalid_cut_edge_CMND_back, C::invalid_cut_edge_CMND_back, false},
                      SideCase{S::CARDFRONT, C::invalid_spotlight_CHIP_back, C::invalid_spotlight_CHIP_back, false},
                      SideCase{S::CARDFRONT, C::invalid_background, C::invalid_background, false}));

// A BGRA frame (iOS) whose pixel values encode their position.
CameraFrame positionFrame(int width, int height) {
  // Rows are packed without padding: a width of 240 gives a stride of 960 bytes.
  Plane plane{std::vector<std::uint8_t>(static_cast<std::size_t>(width * height * 4)), width * 4, 4, width, height};
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      std::uint8_t* bgra = plane.bytes.data() + (y * width + x) * 4;
      bgra[0] = static_cast<std::uint8_t>(x);
      bgra[1] = static_cast<std::uint8_t>(y);
      // The sum can pass 255 and wrap: 239 + 159 = 398 is stored as 142. Blue and green still
      // identify the pixel, as both sides of the test frame are below 256.
      bgra[2] = static_cast<std::uint8_t>(x + y);
      bgra[3] = 255;
    }
  }
  return {ImageFormatGroup::bgra8888, width, height, {plane}};
}

TEST(SdkCardValidation, TheCallbackReceivesTheCropNotTheFrame) {
  const CameraFrame frame = positionFrame(240, 160);
  for (Platform platform : {Platform::iOS, Platform::Android}) {
    setPlatform(platform);
    RecordingCallBack callback;
    const auto config = screenConfig(ValidationStep::CARDFRONT);
    CardValidation validation(config, callback, fixedScores(scoresPeakingAt(1)));
    validation.detect(frame);
    ASSERT_EQ(callback.calls.size(), 1u);
    RgbaImage upright = *ImageUtils::convertCameraImage(frame);
    if (platform == Platform::Android) upright = upright.rotatedClockwise(90);  // the camera's sensor orientation
    // The expected crop comes from the same helpers, so this shows which image is handed over, not
    // that the crop's geometry is right. The width check below rules out a crop as wide as the
    // frame.
    EXPECT_EQ(callback.calls[0].image, ImageUtils::cropImage(upright, *config));
    EXPECT_LT(callback.calls[0].image.width(), upright.width());
  }
  setPlatform(Platform::Android);
}

TEST(SdkCardValidation, NoCallbackForAnUnsupportedFrameOrAnUnloadedModel) {
  RecordingCallBack callback;
  CardValidation loaded(screenConfig(ValidationStep::CARDFRONT), callback, fixedScores(scoresPeakingAt(1)));
  loaded.detect(CameraFrame{ImageFormatGroup::jpeg, 10, 10, {Plane{std::vector<std::uint8_t>(400), 40}}});

  const auto previousRoot = modelRoot();
  // Must precede the constructor below, which gets no interpreter and therefore loads its model
  // from this root.
  setModelRoot("/nonexistent");
  testing::LogCapture log;
  CardValidation unloaded(screenConfig(ValidationStep::CARDFRONT), callback);
  // True means that loading has ended, not that it succeeded. Without the wait, the log checks
  // would race with the load.
  ASSERT_TRUE(unloaded.cardLiveness().waitForLoad(std::chrono::seconds(10)));
  unloaded.detect(positionFrame(240, 160));
  setModelRoot(previousRoot);
  EXPECT_TRUE(callback.calls.empty());
  EXPECT_TRUE(log.contains("Error while creating interpreter: "));
  EXPECT_TRUE(log.contains("Interpreter not initialized"));
}

// The peak of 0.8 sits at index 1, which is also a legal class index, so only a check of the score
// count can stop a false report.
TEST(SdkCardValidation, AModelWithoutTwentySixScoresIsLoggedNotReported) {
  RecordingCallBack callback;
  testing::LogCapture log;
  CardValidation validation(screenConfig(ValidationStep::CARDFRONT), callback, fixedScores({0.2F, 0.8F, 0.1F}));
  validation.detectImage(kImage);
  EXPECT_TRUE(callback.calls.empty());
  EXPECT_TRUE(log.contains("gave 3 scores, expected 26"));
}

// The test and the validation hold the same config object, so the new camera must be visible
// through the test's own pointer.
TEST(SdkCardValidation, ChangeCameraUpdatesTheSharedConfig) {
  RecordingCallBack callback;
  const auto config = screenConfig(ValidationStep::CARDFRONT);
  CardValidation validation(config, callback, fixedScores(scoresPeakingAt(1)));
  const CameraDescription front{"front", CameraLensDirection::front, 270};
  validation.changeCamera(front);
  EXPECT_EQ(config->cameraDescription, front);
}

TEST(SdkCardLiveness, PredictFeedsNearestResizedRgbValuesUnnormalised) {
  // Scores = mean R, G, B of the model's 2 x 1 input; nearest neighbour keeps columns 0 and 2.
  auto interpreter = std::make_shared<Interpreter>(
      Model::fromBytes(testing::meanColourClassifier(1, 2, {1, 0, 0, 0, 1, 0, 0, 0, 1}, {0, 0, 0})));
  CardLiveness card(interpreter);
  const RgbaImage image(4, 1, {rgbaPixel(10, 0, 250, 7), rgbaPixel(99, 99, 99), rgbaPixel(30, 100, 0, 0),
                               rgbaPixel(99, 99, 99)});
  const auto scores = card.predict(image);
  ASSERT_TRUE(scores);
  // Columns 0 and 2 average to (10 + 30) / 2 = 20, (0 + 100) / 2 = 50 and (250 + 0) / 2 = 125.
  // Blending in a 99 column, scaling to 0..1 or multiplying by the alphas 7 and 0 would change
  // these numbers.
  EXPECT_EQ(*scores, (std::vector<float>{20, 50, 125}));
}

TEST(SdkCardValidationClass, NamesAndMessages) {
  EXPECT_EQ(name(CardValidationClass::invalid_SIDE), "invalid_SIDE");
  EXPECT_EQ(message(CardValidationClass::invalid_SIDE), "Hãy sử dụng đúng mặt thẻ");
  EXPECT_EQ(name(CardValidationClass::valid_PASSPORT), "valid_PASSPORT");
  // Ties the last class to the last of the 26 scores; a value inserted earlier in the enum would
  // shift it.
  EXPECT_EQ(static_cast<int>(CardValidationClass::valid_PASSPORT), 25);
  EXPECT_EQ(message(CardValidationClass::invalid_cut_edge_CHIP_back), "Hãy đặt thẻ bên trong khung chụp");
  EXPECT_EQ(message(CardValidationClass::invalid_hand_cover_CMND_front),
            "Tránh để thẻ bị chói sáng hoặc che khuất thông tin");
  EXPECT_EQ(message(CardValidationClass::valid_front_chip), "Mặt trước CCCD găn chíp hợp lệ");
}

}  // namespace
}  // namespace ekyc_sdk
