#pragma once

#include <string>

namespace ekyc_sdk::runtime {

// The published name of a builtin operator code, for load errors ("TANH (28)").
std::string builtinOperatorLabel(int code);

}  // namespace ekyc_sdk::runtime
