#pragma once

#include "ekyc_sdk/utils/message_port.h"

namespace ekyc {

// Runs the verification library's replies on the screen thread, in the order handed over:
// each task is queued on the application object's event loop. Callable from any thread.
ekyc_sdk::Executor screenThreadExecutor();

// Points the library at the module's model files unless the host has already done so.
void ensureLivenessModelRoot();

}  // namespace ekyc
