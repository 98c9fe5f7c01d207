#pragma once

#include "ekyc_sdk/runtime/graph.h"

#include <cstdint>
#include <span>

namespace ekyc_sdk::runtime {

// The flatbuffer to a checked Graph; throws ModelError with the reason it refuses.
Graph readGraph(std::span<const std::uint8_t> bytes);

}  // namespace ekyc_sdk::runtime
