#pragma once

#include <cstddef>

namespace ekyc_sdk::runtime {

// The cores this process may run on (its affinity mask where the system has one), at
// least 1. Interpreters never start more threads than this.
std::size_t usableCores();

}  // namespace ekyc_sdk::runtime
