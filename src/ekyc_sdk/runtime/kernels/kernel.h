#pragma once

#include "ekyc_sdk/runtime/graph.h"

#include <pthreadpool.h>

#include <memory>
#include <vector>

namespace ekyc_sdk::runtime {

// One operator bound to its interpreter's buffers; run() computes its output in place.
class Kernel {
 public:
  virtual ~Kernel() = default;
  virtual void run() = 0;
};

// What a kernel is built from: the checked operator and where every tensor's floats live.
struct KernelArgs {
  const Graph& graph;
  const GraphOp& op;
  const std::vector<const float*>& readable;  // every float tensor
  const std::vector<float*>& writable;        // activations only; null for constants
  pthreadpool_t threadpool;

  const float* input(std::size_t i) const {
    const int index = op.inputs[i];
    return index < 0 ? nullptr : readable[static_cast<std::size_t>(index)];
  }
  float* output() const { return writable[static_cast<std::size_t>(op.outputs[0])]; }
  const Shape& inputShape(std::size_t i) const { return graph.tensors[static_cast<std::size_t>(op.inputs[i])].info.shape; }
  const Shape& outputShape() const { return graph.tensors[static_cast<std::size_t>(op.outputs[0])].info.shape; }
  bool hasInput(std::size_t i) const { return i < op.inputs.size() && op.inputs[i] >= 0; }
};

std::unique_ptr<Kernel> createKernel(const KernelArgs& args);

}  // namespace ekyc_sdk::runtime
