#pragma once

#include "flow_walk.h"
#include "screen_walk.h"

#include <QString>

namespace ekyc::flow {

// From the step 4.2 screen to the host's "success" call: services with a debit card (the
// second card on offer, delivered to the current address), the terms with the contract page
// read in its web view, the final OTP, the success summary and its button. One screenshot
// per screen and state. Returns an empty text when it got through, otherwise what went wrong.
QString walkStepFourPointTwoToSuccess(testing::UiDriver& driver, const WalkOptions& options);

// The same steps one screen at a time, for the walk loop: step 4.2 filled in and submitted; the
// terms (the contract read first, then "Xác nhận"); the contract page read back and "Đồng ý"; the
// success screen's button, which hands the finish record to the host.
QString walkStepFourPointTwoScreen(WalkContext& context);
QString walkStepFourConfirmScreen(WalkContext& context);
QString walkContractScreen(WalkContext& context);
QString finishOnSuccessScreen(WalkContext& context);

// Taps the link `key` of a rich-text paragraph where the text lays it out.
bool tapLink(testing::UiDriver& driver, const QString& paragraph, const QString& key);

// The step 4.2 walk's screenshots in their own folder under the main walk's, cleared first.
QString walkStepFourPointTwoToSuccessFrom(testing::UiDriver& driver, const WalkOptions& mainWalk);

}  // namespace ekyc::flow
