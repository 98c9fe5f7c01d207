#pragma once

#include "admin_control.h"
#include "flow_walk.h"
#include "screen_walk.h"

#include <QString>

namespace ekyc::flow {

// Reaches step 4.1 the way a resumed applicant does (a separate applicant, registered, moved
// to the step code that leads to 4.1, registered again) and fills it in: an empty submit
// first, a province found by search, both addresses, a purpose, then "Tiếp tục". Ends on
// the next screen. Returns an empty text when it got through, otherwise what went wrong.
QString walkStepFourPointOne(testing::UiDriver& driver, const QString& backendUrl, WalkOptions options);

// The step 4.1 screen in the walk loop: a blank form gets the scenario's answers (after an
// empty submit on the first visit), one the lead's earlier answers filled stays as it is; then
// "Tiếp tục". A failed load is met with "Thử lại".
QString walkStepFourPointOneScreen(WalkContext& context);

}  // namespace ekyc::flow
