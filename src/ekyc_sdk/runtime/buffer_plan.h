#pragma once

#include "ekyc_sdk/runtime/graph.h"

#include <vector>

namespace ekyc_sdk::runtime {

// Where each activation lives during an invoke. Activations whose lifetimes do not overlap
// share one slot, so a run touches a few buffers that stay in cache instead of one fresh
// buffer per tensor. The model's inputs and outputs keep slots of their own, so what a
// caller writes before and reads after a run is never overwritten inside it.
struct BufferPlan {
  std::vector<std::vector<float>> slots;  // each with XNNPACK's read slack
  std::vector<int> slotOf;                // per tensor; -1 for constants and non-float tensors
};

BufferPlan planActivationBuffers(const Graph& graph);

}  // namespace ekyc_sdk::runtime
