#include "face_models.h"

#include "ekyc_sdk/utils/detector_decoding.h"
#include "model_builder.h"

namespace ekyc_sdk::testing {

std::array<float, 16> rawBoxFor(int anchor, const Detection& face) {
  static const std::vector<Anchor> grid = getAnchors(anchors());
  const Anchor& a = grid.at(static_cast<std::size_t>(anchor));
  const auto raw = [](double value, double centre) { return static_cast<float>((value - centre) * 256); };
  std::array<float, 16> row{raw(face.xMin + face.width / 2, a.xCenter), raw(face.yMin + face.height / 2, a.yCenter),
                            static_cast<float>(face.width * 256), static_cast<float>(face.height * 256)};
  for (std::size_t k = 0; k < face.landmarks.size() && k < 6; ++k) {
    row[4 + 2 * k] = raw(face.landmarks[k].x, a.xCenter);
    row[5 + 2 * k] = raw(face.landmarks[k].y, a.yCenter);
  }
  return row;
}

std::vector<Landmark> frontalLandmarks(double x, double y, double w, double h) {
  return {{x + 0.3 * w, y + 0.35 * h}, {x + 0.7 * w, y + 0.35 * h}, {x + 0.5 * w, y + 0.55 * h},
          {x + 0.5 * w, y + 0.75 * h}, {x + 0.05 * w, y + 0.45 * h}, {x + 0.95 * w, y + 0.45 * h}};
}

std::vector<std::uint8_t> meanColourDetector(const std::vector<AnchorFace>& faces) {
  constexpr int kBoxes = 896;
  std::vector<float> boxBias(kBoxes * 16, 0.0F);
  std::vector<float> scoreBias(kBoxes, -100.0F);
  std::vector<float> scoreWeights(kBoxes * 3, 0.0F);
  for (const AnchorFace& f : faces) {
    const auto i = static_cast<std::size_t>(f.anchor);
    const std::array<float, 16> row = rawBoxFor(f.anchor, f.face);
    std::copy(row.begin(), row.end(), boxBias.begin() + static_cast<std::ptrdiff_t>(i * 16));
    scoreBias[i] = f.score;
    std::copy(f.scoreColourWeights.begin(), f.scoreColourWeights.end(),
              scoreWeights.begin() + static_cast<std::ptrdiff_t>(i * 3));
  }
  ModelSpec spec;
  const int input = spec.addTensor("image", {1, 256, 256, 3});
  const int axes = spec.addIntConstant("axes", {2}, {1, 2});
  const int colour = spec.addTensor("mean_colour", {1, 3});
  spec.addOperator(tfl::BuiltinOperator_MEAN, {input, axes}, {colour}, reducerOptions(false));
  const int boxWeights = spec.addConstant("box_weights", {kBoxes * 16, 3}, std::vector<float>(kBoxes * 16 * 3, 0.0F));
  const int boxBiasTensor = spec.addConstant("box_bias", {kBoxes * 16}, boxBias);
  const int flatBoxes = spec.addTensor("flat_boxes", {1, kBoxes * 16});
  spec.addOperator(tfl::BuiltinOperator_FULLY_CONNECTED, {colour, boxWeights, boxBiasTensor}, {flatBoxes},
                   fullyConnectedOptions());
  const int boxes = spec.addTensor("regressors", {1, kBoxes, 16});
  spec.addOperator(tfl::BuiltinOperator_RESHAPE, {flatBoxes}, {boxes}, reshapeOptions({1, kBoxes, 16}));
  const int scoreWeightTensor = spec.addConstant("score_weights", {kBoxes, 3}, scoreWeights);
  const int scoreBiasTensor = spec.addConstant("score_bias", {kBoxes}, scoreBias);
  const int flatScores = spec.addTensor("flat_scores", {1, kBoxes});
  spec.addOperator(tfl::BuiltinOperator_FULLY_CONNECTED, {colour, scoreWeightTensor, scoreBiasTensor}, {flatScores},
                   fullyConnectedOptions());
  const int scores = spec.addTensor("classificators", {1, kBoxes, 1});
  spec.addOperator(tfl::BuiltinOperator_RESHAPE, {flatScores}, {scores}, reshapeOptions({1, kBoxes, 1}));
  spec.inputs = {input};
  spec.outputs = {boxes, scores};
  return buildModel(spec);
}

}  // namespace ekyc_sdk::testing
