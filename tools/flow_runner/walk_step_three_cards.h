#pragma once

#include "ui_driver.h"
#include "walk_step_two.h"

#include <QString>

namespace ekyc::flow {

struct WalkOptions;

// From the step 3 introduction through both ID card sides: the camera films a generated
// card; the first front capture shows the wrong side (the red message), then the front is
// accepted, uploaded and reviewed, "Chụp lại" once returns to the live preview, and both
// sides are confirmed. One screenshot per state. Empty when it got through.
QString walkStepThreeCards(testing::UiDriver& driver, const WalkOptions& options, const Shoot& shoot);

}  // namespace ekyc::flow
