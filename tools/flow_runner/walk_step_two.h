#pragma once

#include "screen_walk.h"
#include "ui_driver.h"

#include <QString>

#include <functional>

namespace ekyc::flow {

struct WalkOptions;

// How the walk settles the account number on the step 2 screen.
enum class StepTwoWay {
  PhoneNumber,  // the phone number as account number
  TailSearch,   // a tail search, both length tabs, the fee table, then a free number
  Ordinary,     // no special number: the bank assigns an ordinary one
};

// From the step 2 screen to the screen the step code leads to, one screenshot per state.
// Returns an empty text when it got there, otherwise what went wrong.
QString walkStepTwo(testing::UiDriver& driver, const WalkOptions& options, const Shoot& shoot);

// The step 2 screen in the walk loop: settles the account number the scenario's way.
QString walkStepTwoScreen(WalkContext& context);

}  // namespace ekyc::flow
