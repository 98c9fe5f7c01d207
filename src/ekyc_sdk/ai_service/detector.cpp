/*
 * Turns an image into face detections. A prediction checks that the model's tensors fit the
 * decoder, writes the normalised image into input 0, runs the model and decodes both outputs
 * against the anchors; origNms and dropFixedBox then reduce the list. The image processor and the
 * anchors are built on first use and kept without a lock.
 */
#include "ekyc_sdk/ai_service/detector.h"

#include "ekyc_sdk/ai_service/model_assets.h"
#include "ekyc_sdk/utils/detector_decoding.h"
#include "ekyc_sdk/utils/log.h"

namespace ekyc_sdk {
namespace {

constexpr float kMean = 127.5F;
constexpr float kStddev = 127.5F;

// Compares element counts, not shapes: output 0 needs 896 * 16 = 14336 values and output 1 needs
// 896 * 1 = 896. The count of outputs is tested first, so neither tensor is asked for unless both
// exist.
bool hasDetectorOutputs(const Interpreter& interpreter) {
  const OptionsFace& o = options();
  return interpreter.outputCount() >= 2 &&
         interpreter.outputTensor(0).elementCount() == static_cast<std::size_t>(o.numBoxes * o.numCoords) &&
         interpreter.outputTensor(1).elementCount() == static_cast<std::size_t>(o.numBoxes * o.numClasses);
}

}  // namespace

Detector::Detector(std::shared_ptr<Interpreter> interpreter, int threads)
    : ModelOwner(std::move(interpreter), std::string(kFaceDetectorAsset), InterpreterOptions{.threads = threads}) {}

ImageProcessor& Detector::processorFor(const Shape& inputShape) {
  // The first shape fixes the target size for the life of this object; predict and
  // getProcessedImage share the result.
  if (!_processor) _processor = ImageProcessor(inputShape.at(1), inputShape.at(2), kMean, kStddev);
  return *_processor;
}

std::vector<float> Detector::getProcessedImage(const RgbaImage& image, const Shape& inputShape) {
  return processorFor(inputShape).process(image);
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

  // Straight into the input and out of the outputs: nothing per frame is allocated but
  // the few detections.
  processorFor(input.shape).processInto(image, interpreter->input(0));
  interpreter->invoke();
  // The scores in output 1 go before the coordinates in output 0, the reverse of the tensor order.
  const std::vector<Detection> detections = process(options(), interpreter->output(1), interpreter->output(0), _anchors);
  return dropFixedBox(origNms(detections, image.width(), image.height()));
}

}  // namespace ekyc_sdk
