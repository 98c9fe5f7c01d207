#pragma once

// Arm NN's TfLite parser on this platform reads no PRELU. A model that has one is given to
// it as a twin computing the same values from operators it does read.

#include "model_builder.h"

#include "ekyc_sdk/runtime/graph.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ekyc_sdk::testing {

// PRELU(x, slopes) as RELU, SUB, MUL and ADD: x >= 0 gives x + slope * 0, x < 0 gives
// 0 + slope * x, the same values. Returns the result's tensor, of x's shape, called `name`
// (the steps before it too, with a suffix).
int addDecomposedPrelu(ModelSpec& spec, int x, int slopes, const std::vector<int>& shape, const std::string& name);

bool hasPrelu(const runtime::Graph& graph);

// The loaded graph written back as a model (float16 constants as their float32 values),
// each PRELU decomposed as above.
std::vector<std::uint8_t> armnnReadableTwin(const runtime::Graph& graph);

}  // namespace ekyc_sdk::testing
