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

// `groupEnd[op]`, where given, is the last operator of the fused kernel that runs `op`:
// whatever an operator of the group reads stays live to the group's end, so the group's
// output never takes the buffer of a tensor the group still reads.
BufferPlan planActivationBuffers(const Graph& graph, const std::vector<std::size_t>& groupEnd = {});

}  // namespace ekyc_sdk::runtime
