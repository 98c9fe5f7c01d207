#pragma once

#include "screen_walk.h"

namespace ekyc::flow {

// Step 1: types the scenario's phone and ID number (unless the fields hold them) and taps
// "Tiếp tục". With a phone on record, it first registers the ID with that phone.
QString walkStepOneScreen(WalkContext& context);

// The question whether the phone on record is to be replaced (the ID is registered with
// another phone): "Sử dụng SĐT mới", which sends the typed phone to update-phone.
QString walkPhoneOnRecordDialog(WalkContext& context);

// Waits (briefly) until a tap has started its work: the notifier busy, a request running or
// another entry on top. False when nothing happened.
bool waitForTapToTakeEffect(WalkContext& context, const std::function<bool()>& busy);

}  // namespace ekyc::flow
