/*
 * Classifies an image synchronously: the first call with a loaded interpreter builds the processor
 * from the input tensor, and later calls reuse it.
 */
#include "ekyc_sdk/ai_service/image_classifier.h"

#include "ekyc_sdk/utils/log.h"

namespace ekyc_sdk {

std::optional<std::vector<float>> ImageClassifier::predict(const RgbaImage& image) {
  const std::shared_ptr<Interpreter> interpreter = interpreterOrLog();
  if (!interpreter) return std::nullopt;
  if (!_processor) {
    _processor = ImageProcessor::forInput(interpreter->inputTensor(0));
    if (!_processor) {
      logLine("Classifier: the model's input is not [1, H, W, 3] float32");
      return std::nullopt;
    }
  }
  _processor->processInto(image, interpreter->input(0));
  interpreter->invoke();
  const std::span<const float> scores = interpreter->output(0);
  // Copied out because the span only views the interpreter's output and does not own it.
  return std::vector<float>(scores.begin(), scores.end());
}

}  // namespace ekyc_sdk
