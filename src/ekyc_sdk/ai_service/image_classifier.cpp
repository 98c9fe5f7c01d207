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
  std::vector<float> scores(interpreter->outputTensor(0).elementCount());
  interpreter->run(_processor->process(image), {{0, scores}});
  return scores;
}

}  // namespace ekyc_sdk
