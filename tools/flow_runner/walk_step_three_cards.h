#pragma once

#include "ui_driver.h"
#include "screen_walk.h"
#include "walk_step_two.h"

#include <QString>

namespace ekyc::flow {

struct WalkOptions;

// From the step 3 introduction through both ID card sides: the camera films a generated
// card; the first front capture shows the wrong side (the red message), then the front is
// accepted, uploaded and reviewed, "Chụp lại" once returns to the live preview, and both
// sides are confirmed. One screenshot per state. Empty when it got through.
QString walkStepThreeCards(testing::UiDriver& driver, const WalkOptions& options, const Shoot& shoot);
// The same as the walk loop's step for the step 3 introduction: it goes through both card
// sides in one go, up to the liveness instruction.
QString walkStepThreeCardScreens(WalkContext& context);

}  // namespace ekyc::flow
