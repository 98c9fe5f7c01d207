#include "ekyc_sdk/ai_service/detector.h"

#include "ekyc_sdk/ai_service/model_assets.h"
#include "ekyc_sdk/utils/detector_decoding.h"
#include "ekyc_sdk/utils/log.h"

namespace ekyc_sdk {
namespace {

constexpr float kMean = 127.5F;
constexpr float kStddev = 127.5F;

bool hasDetectorOutputs(const Interpreter& interpreter) {
  const OptionsFace& o = options();
  return interpreter.outputCount() >= 2 &&
         interpreter.outputTensor(0).elementCount() == static_cast<std::size_t>(o.numBoxes * o.numCoords) &&
         interpreter.outputTensor(1).elementCount() == static_cast<std::size_t>(o.numBoxes * o.numClasses);
}

}  // namespace

Detector::Detector(std::shared_ptr<Interpreter> interpreter)
    : ModelOwner(std::move(interpreter), std::string(kFaceDetectorAsset), InterpreterOptions{.threads = 2}) {}

std::vector<float> Detector::getProcessedImage(const RgbaImage& image, const Shape& inputShape) {
  if (!_processor) _processor = ImageProcessor(inputShape.at(1), inputShape.at(2), kMean, kStddev);
  return _processor->process(image);
}

std::optional<std::vector<Detection>> Detector::predict(const RgbaImage& image) {
  const std::shared_ptr<Interpreter> interpreter = interpreterOrLog();
  if (!interpreter) return std::nullopt;
  const TensorInfo& input = interpreter->inputTensor(0);
  // A wrong model would make the decoder read past its outputs.
  if (!ImageProcessor::forInput(input) || !hasDetectorOutputs(*interpreter)) {
    logLine("Detector: the model's tensors are not [1, H, W, 3] in, 896 x 16 and 896 out");
    return std::nullopt;
  }
  if (_anchors.empty()) _anchors = getAnchors(anchors());

  std::vector<float> rawBoxes(interpreter->outputTensor(0).elementCount());
  std::vector<float> rawScores(interpreter->outputTensor(1).elementCount());
  interpreter->run(getProcessedImage(image, input.shape), {{0, rawBoxes}, {1, rawScores}});

  const std::vector<Detection> detections = process(options(), rawScores, rawBoxes, _anchors);
  return dropFixedBox(origNms(detections, image.width(), image.height()));
}

}  // namespace ekyc_sdk
