/*
 * Sets up the base classifier with the card model and a fixed thread count, using the GPU on
 * Android only.
 */
#include "ekyc_sdk/ai_service/card_liveness.h"

#include "ekyc_sdk/ai_service/model_assets.h"
#include "ekyc_sdk/utils/platform.h"

namespace ekyc_sdk {

CardLiveness::CardLiveness(std::shared_ptr<Interpreter> interpreter)
    : ImageClassifier(std::move(interpreter), std::string(kCardClassifierAsset),
                      InterpreterOptions{.threads = kThreads, .useGpu = currentPlatform() == Platform::Android}) {}

}  // namespace ekyc_sdk
