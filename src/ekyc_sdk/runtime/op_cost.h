#pragma once

#include "ekyc_sdk/runtime/graph.h"

#include <string>

namespace ekyc_sdk::runtime {

// Floating-point operations one run of `op` does, counting a multiply-add as two (the
// usual way achieved GFLOP/s are quoted); zero for operators that only move data.
double opFlops(const Graph& graph, const GraphOp& op);

// All of the graph's operators together.
double graphFlops(const Graph& graph);

// "CONV_2D 3x3/2 256x256x3>128x128x24": the kind, the window and stride where it has
// them, and the first input's and the output's shapes.
std::string opSummary(const Graph& graph, const GraphOp& op);

}  // namespace ekyc_sdk::runtime
