#include "ekyc_sdk/ai_service/detector.h"

#include "ekyc_sdk/ai_service/model_assets.h"

namespace ekyc_sdk {

Detector::Detector(std::shared_ptr<Interpreter> interpreter)
    : ModelOwner(std::move(interpreter), std::string(kFaceDetectorAsset), InterpreterOptions{.threads = 2}) {}

}  // namespace ekyc_sdk
