/*
 * Binds the generic image classifier to the face liveness asset and a single interpreter thread;
 * loading and prediction are inherited.
 */
#include "ekyc_sdk/ai_service/face_liveness.h"

#include "ekyc_sdk/ai_service/model_assets.h"

namespace ekyc_sdk {

FaceLiveness::FaceLiveness(std::shared_ptr<Interpreter> interpreter)
    : ImageClassifier(std::move(interpreter), std::string(kFaceLivenessAsset), InterpreterOptions{.threads = kThreads}) {}

}  // namespace ekyc_sdk
