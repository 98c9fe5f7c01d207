#pragma once

#include "ui_driver.h"

#include <QString>

#include <functional>

namespace ekyc::flow {

struct WalkOptions;

// How the walk settles the account number on the step 2 screen.
enum class StepTwoWay {
  PhoneNumber,  // the phone number as account number
  TailSearch,   // a tail search, both length tabs, the fee table, then a free number
};

// Saves a screenshot under the given name.
using Shoot = std::function<bool(const QString& name)>;

// From the step 2 screen to the screen the step code leads to, one screenshot per state.
// Returns an empty text when it got there, otherwise what went wrong.
QString walkStepTwo(testing::UiDriver& driver, const WalkOptions& options, const Shoot& shoot);

}  // namespace ekyc::flow
