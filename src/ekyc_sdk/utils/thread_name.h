#pragma once

#include <string>
#include <string_view>

namespace ekyc_sdk {

// Both background workers bear this name.
inline constexpr std::string_view kWorkerThreadName = "InferenceIsolate";

// Names the calling thread for debuggers and the system's thread lists. Linux keeps 15
// bytes of a name and refuses longer ones, so a longer name is cut to what fits.
void setCurrentThreadName(std::string_view name);
std::string currentThreadName();

}  // namespace ekyc_sdk
