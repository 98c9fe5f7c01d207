#pragma once

#include "ekyc_sdk/runtime/graph.h"

#include <cstddef>

namespace ekyc_sdk::runtime {

// Operators other than `reader` that read tensor `index`, plus one if the model outputs it:
// a fused kernel may keep a tensor to itself only when this is 0.
inline int otherReaders(const Graph& graph, int index, std::size_t reader) {
  int readers = 0;
  for (std::size_t i = 0; i < graph.ops.size(); ++i) {
    if (i == reader) continue;
    for (int input : graph.ops[i].inputs) readers += input == index ? 1 : 0;
  }
  for (int output : graph.outputs) readers += output == index ? 1 : 0;
  return readers;
}

}  // namespace ekyc_sdk::runtime
