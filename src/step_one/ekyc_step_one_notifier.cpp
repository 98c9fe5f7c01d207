#include "ekyc_step_one_notifier.h"

#include <stdexcept>

namespace ekyc {

const std::vector<CameraDescription>& EKycStepOneNotifier::cameras() const {
  if (!_cameras) throw std::logic_error("EKycStepOneNotifier: cameras read before the step 1 screen set them");
  return *_cameras;
}

}  // namespace ekyc
