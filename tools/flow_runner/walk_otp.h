#pragma once

#include "screen_walk.h"

namespace ekyc::flow {

// The OTP screen: moves the lead first when the scenario resumes at a step (reference
// backend only), types the code from the scenario's source and confirms. A confirmation
// that failed leaves "Tiếp tục" busy until "Quay lại", and a refused one leaves its digits in
// the boxes: a second visit then goes back ("Quay lại": to step 1, which registers again, or to
// the terms, which ask again) for a fresh code.
QString walkOtpScreen(WalkContext& context);

}  // namespace ekyc::flow
