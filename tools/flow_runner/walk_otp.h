#pragma once

#include "screen_walk.h"

namespace ekyc::flow {

// The OTP screen: moves the lead first when the scenario resumes at a step (reference
// backend only), types the code from the scenario's source and confirms. A confirmation
// that failed leaves "Tiếp tục" busy until "Quay lại", so a second visit goes back to
// step 1, which registers again and brings a fresh code.
QString walkOtpScreen(WalkContext& context);

}  // namespace ekyc::flow
