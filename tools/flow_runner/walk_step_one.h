#pragma once

#include "screen_walk.h"

namespace ekyc::flow {

// Step 1: types the scenario's phone and ID number (unless the fields hold them) and taps
// "Tiếp tục".
QString walkStepOneScreen(WalkContext& context);

// Waits (briefly) until a tap has started its work: the notifier busy, a request running or
// another entry on top. False when nothing happened.
bool waitForTapToTakeEffect(WalkContext& context, const std::function<bool()>& busy);

}  // namespace ekyc::flow
