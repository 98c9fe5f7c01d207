#pragma once

#include "ui_driver.h"
#include "walk_step_two.h"

#include <QString>

namespace ekyc::flow {

struct WalkOptions;

// From the step 3 screen through the liveness instruction and the video screen: the front
// camera films the face photo, the record button comes on, the 7-second video is recorded
// in real time, uploaded and accepted, and the flow lands on step 4.1's route. One
// screenshot per state. Returns an empty text when it got there, otherwise what went wrong.
QString walkLiveness(testing::UiDriver& driver, const WalkOptions& options, const Shoot& shoot);

}  // namespace ekyc::flow
