#pragma once

#include "ekyc_sdk/runtime/graph.h"

namespace ekyc_sdk::runtime {

// Checks an operator's inputs against what its kernel needs and its declared output shape
// against the one it computes, so no kernel reads or writes outside a tensor.
void checkOp(const Graph& graph, const GraphOp& op);

}  // namespace ekyc_sdk::runtime
