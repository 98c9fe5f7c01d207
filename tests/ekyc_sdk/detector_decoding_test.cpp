/*
 * Checks the arithmetic that turns a face model's raw outputs into boxes. Anchors give each raw
 * row its centre, process decodes the rows whose score passes the threshold, origNms thins out
 * overlapping boxes, and dropFixedBox removes one particular box. Each stage is tested alone on
 * small inputs whose results can be worked out by hand. Box coordinates are fractions of the
 * image, which is why origNms also takes a size in pixels.
 */
#include "ekyc_sdk/utils/detector_decoding.h"

#include <gtest/gtest.h>

#include <cmath>

namespace ekyc_sdk {
namespace {

Detection box(double score, double xMin, double yMin, double width, double height) {
  return {score, xMin, yMin, width, height, {}};
}

// The scores serve as identities: boxes within one suppression test have different scores, so the
// list shows both who survived and in what order.
std::vector<double> scoresOf(const std::vector<Detection>& detections) {
  std::vector<double> scores;
  for (const Detection& d : detections) scores.push_back(d.score);
  return scores;
}

TEST(SdkDetectorAnchors, A16By16GridOfTwoThenAn8By8GridOfSix) {
  // The grids give 16 * 16 * 2 = 512 and 8 * 8 * 6 = 384 anchors, 896 together. Centres lie in the
  // middle of a cell, so the first is 0.5 / 16 = 1/32 and, from index 512 on, 0.5 / 8 = 1/16.
  const std::vector<Anchor> grid = getAnchors(anchors());
  ASSERT_EQ(grid.size(), 896u);
  EXPECT_EQ(grid[0], (Anchor{1.0 / 32, 1.0 / 32, 1, 1}));
  EXPECT_EQ(grid[1], grid[0]);
  EXPECT_EQ(grid[2], (Anchor{3.0 / 32, 1.0 / 32, 1, 1}));
  EXPECT_EQ(grid[32], (Anchor{1.0 / 32, 3.0 / 32, 1, 1}));  // second row
  EXPECT_EQ(grid[511], (Anchor{31.0 / 32, 31.0 / 32, 1, 1}));
  EXPECT_EQ(grid[512], (Anchor{1.0 / 16, 1.0 / 16, 1, 1}));
  EXPECT_EQ(grid[517], grid[512]);
  EXPECT_EQ(grid[518], (Anchor{3.0 / 16, 1.0 / 16, 1, 1}));
  EXPECT_EQ(grid[895], (Anchor{15.0 / 16, 15.0 / 16, 1, 1}));
}

TEST(SdkDetectorAnchors, StridesThatDoNotMatchTheLayersGiveNone) {
  AnchorOption option = init_anchors();
  // Three strides do not fit the layers, and the result must be empty rather than a partial grid.
  option.strides = {16, 32, 32};
  EXPECT_TRUE(getAnchors(option).empty());
}

TEST(SdkDetectorDecoding, DecodesCentreSizeAndKeypointsAgainstTheAnchor) {
  const std::vector<Anchor> grid = getAnchors(anchors());
  std::vector<float> raw(896 * 16, 0.0F);
  const std::vector<float> row{25.6F, 12.8F, 51.2F, 76.8F, 0, 0, 25.6F, -12.8F};
  std::copy(row.begin(), row.end(), raw.begin());
  // Raw rows hold x before y, decoded boxes hold top, left, bottom, right. Offsets are divided by
  // 256 and added to the anchor centre: x = 25.6 / 256 + 1/32 = 0.13125, and the width 51.2 / 256
  // = 0.2 puts the left edge 0.1 before it. Values below zero are not clamped.
  const std::array<double, 16> decoded = decodeBox(raw, 0, grid);
  EXPECT_NEAR(decoded[0], -0.06875, 1e-7);  // top: 0.08125 - 0.15
  EXPECT_NEAR(decoded[1], 0.03125, 1e-7);   // left: 0.13125 - 0.1
  EXPECT_NEAR(decoded[2], 0.23125, 1e-7);
  EXPECT_NEAR(decoded[3], 0.23125, 1e-7);
  // A keypoint with zero offset lies on the anchor centre.
  EXPECT_NEAR(decoded[4], 1.0 / 32, 1e-7);
  EXPECT_NEAR(decoded[6], 0.13125, 1e-7);
  EXPECT_NEAR(decoded[7], 1.0 / 32 - 0.05, 1e-7);

  // A raw score of -100 is a probability of practically zero, so only anchor 0 can produce a
  // detection.
  std::vector<float> scores(896, -100.0F);
  scores[0] = 5;
  const std::vector<Detection> detections = process(options(), scores, raw, grid);
  ASSERT_EQ(detections.size(), 1u);
  EXPECT_NEAR(detections[0].xMin, 0.03125, 1e-7);
  EXPECT_NEAR(detections[0].yMin, -0.06875, 1e-7);
  EXPECT_NEAR(detections[0].width, 0.2, 1e-7);
  EXPECT_NEAR(detections[0].height, 0.3, 1e-7);
  ASSERT_EQ(detections[0].landmarks.size(), 6u);
  EXPECT_NEAR(detections[0].landmarks[1].x, 0.13125, 1e-7);
}

// probability is read only for kept cases; the rejected ones carry 0 as filler.
struct ScoreCase {
  float raw;
  bool kept;
  double probability;
};

void PrintTo(const ScoreCase& c, std::ostream* os) { *os << "raw " << c.raw; }

class SdkDetectorScores : public ::testing::TestWithParam<ScoreCase> {};

TEST_P(SdkDetectorScores, ClipsThenKeepsFromPointEight) {
  const std::vector<Anchor> grid = getAnchors(anchors());
  std::vector<float> scores(896, -100.0F);
  scores[700] = GetParam().raw;
  const std::vector<Detection> detections = process(options(), scores, std::vector<float>(896 * 16, 0.0F), grid);
  ASSERT_EQ(detections.size(), GetParam().kept ? 1u : 0u);
  if (GetParam().kept) {
    EXPECT_DOUBLE_EQ(detections[0].score, GetParam().probability);
  }
}

// The sigmoid reaches 0.8 at ln 4, about 1.38629, so 1.3863 is just inside and 1.3862 just
// outside. The expected value widens the same float, because the double 1.3863 would differ
// slightly.
INSTANTIATE_TEST_SUITE_P(Threshold, SdkDetectorScores,
                         ::testing::Values(ScoreCase{200, true, 1 / (1 + std::exp(-100.0))},
                                           ScoreCase{1.3863F, true, 1 / (1 + std::exp(-double{1.3863F}))},
                                           ScoreCase{1.3862F, false, 0}, ScoreCase{-200, false, 0}));

TEST(SdkDetectorDecoding, NoScoreAboveTheThresholdGivesAnEmptyList) {
  const std::vector<Detection> none =
      process(options(), std::vector<float>(896, 1.0F), std::vector<float>(896 * 16, 0.0F), getAnchors(anchors()));
  EXPECT_TRUE(none.empty());
}

TEST(SdkDetectorDecoding, ShortOutputsAreReadOnlyAsFarAsTheyGo) {
  std::vector<float> scores(10, 5.0F);
  // Ten scores meet only four rows of boxes, so the shorter output sets the limit and no row is
  // read past its end.
  EXPECT_EQ(process(options(), scores, std::vector<float>(4 * 16, 0.0F), getAnchors(anchors())).size(), 4u);
}

TEST(SdkDetectorNms, AnIouOfExactlyPointThreeKeepsBoth) {
  // 10 x 10 px and 10 x 3 px inside it: iou 30 / 100.
  const std::vector<Detection> kept = origNms({box(0.9, 0, 0, 1, 1), box(0.8, 0, 0, 1, 0.3)}, 10, 10);
  EXPECT_EQ(scoresOf(kept), (std::vector<double>{0.9, 0.8}));
}

TEST(SdkDetectorNms, AbovePointThreeOnlyTheBetterStays) {
  // The overlap is 31 / 100, just over the limit. The weaker box comes first here, so the result
  // cannot depend on input order.
  EXPECT_EQ(scoresOf(origNms({box(0.8, 0, 0, 1, 0.31), box(0.9, 0, 0, 1, 1)}, 10, 10)), std::vector<double>{0.9});
  EXPECT_EQ(scoresOf(origNms({box(0.95, 0.1, 0.1, 0.4, 0.4), box(0.85, 0.12, 0.1, 0.4, 0.4)}, 256, 256)),
            std::vector<double>{0.95});
}

TEST(SdkDetectorNms, SeparateBoxesAllSurviveBestFirst) {
  // The 0.95 box is the 0.99 box shifted by 0.02; they share 0.036 of a union of 0.044, about
  // 0.82, so it goes. The other three do not touch each other.
  const std::vector<Detection> kept = origNms(
      {box(0.81, 0, 0, 0.2, 0.2), box(0.99, 0.5, 0.5, 0.2, 0.2), box(0.9, 0.0, 0.5, 0.2, 0.2),
       box(0.95, 0.52, 0.5, 0.2, 0.2)},
      640, 480);
  EXPECT_EQ(scoresOf(kept), (std::vector<double>{0.99, 0.9, 0.81}));
  EXPECT_TRUE(origNms({}, 640, 480).empty());
}

TEST(SdkDetectorFixedBox, TheTopRightBoxGoesOnlyWhenItRoundsTo89_2_9_9) {
  // In whole percent this is 89, 2, 9, 9, since 88.8 rounds up. The next box starts at 88.4, which
  // rounds to 88, and is kept.
  const Detection fixed = box(0.9, 0.888, 0.021, 0.09, 0.092);
  const Detection near = box(0.9, 0.884, 0.021, 0.09, 0.092);
  EXPECT_TRUE(dropFixedBox({fixed}).empty());
  EXPECT_EQ(dropFixedBox({near}), std::vector<Detection>{near});
}

// first and last both round to 89, 2, 9, 9, yet only the later one is removed, and the rest keep
// their order.
TEST(SdkDetectorFixedBox, OfSeveralMatchesOnlyTheLastGoes) {
  const Detection first = box(0.95, 0.888, 0.021, 0.09, 0.092);
  const Detection other = box(0.9, 0.2, 0.2, 0.3, 0.3);
  const Detection last = box(0.85, 0.89, 0.02, 0.091, 0.089);
  EXPECT_EQ(dropFixedBox({first, other, last}), (std::vector<Detection>{first, other}));
}

}  // namespace
}  // namespace ekyc_sdk
