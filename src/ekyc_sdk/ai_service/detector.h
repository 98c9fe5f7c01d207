#pragma once

#include "ekyc_sdk/ai_service/model_owner.h"

namespace ekyc_sdk {

// The face detector's model side: without an interpreter it loads the detector asset
// without waiting; with one (a worker's) it uses that and loads nothing.
class Detector : public ModelOwner {
 public:
  explicit Detector(std::shared_ptr<Interpreter> interpreter = nullptr);
};

}  // namespace ekyc_sdk
