/*
 * Maps an operator's kind to the function that builds its kernel, trying a specialised builder
 * first for fully connected, elementwise and max pooling operators and falling through to a
 * general one when that returns null.
 */
#include "ekyc_sdk/runtime/kernels/kernel.h"
#include "ekyc_sdk/runtime/kernels/plain_kernels.h"
#include "ekyc_sdk/runtime/kernels/vector_fully_connected.h"
#include "ekyc_sdk/runtime/kernels/xnnpack_kernels.h"

namespace ekyc_sdk::runtime {

std::unique_ptr<Kernel> createKernel(const KernelArgs& args) {
  switch (args.op.kind) {
    case OpKind::conv2d:
    case OpKind::depthwiseConv2d: return createXnnpackConvolution(args);
    case OpKind::fullyConnected:
      // The `if` is what makes a refusal harmless: a null kernel is dropped and the next builder
      // gets the same untouched arguments.
      if (auto kernel = createVectorFullyConnected(args)) return kernel;
      return createXnnpackFullyConnected(args);
    case OpKind::add:
    case OpKind::mul:
    case OpKind::sub:
      if (auto kernel = createRepeatedOperandBinary(args)) return kernel;
      return createXnnpackBinary(args);
    case OpKind::relu:
    case OpKind::relu6:
    case OpKind::logistic:
    case OpKind::hardSwish: return createXnnpackUnary(args);
    case OpKind::prelu: return createPrelu(args);
    case OpKind::softmax: return createSoftmax(args);
    case OpKind::maxPool2d:
      if (auto kernel = createXnnpackMaxPooling(args)) return kernel;
      return createPooling(args);
    case OpKind::averagePool2d: return createPooling(args);
    case OpKind::mean: return createMean(args);
    case OpKind::pad: return createPad(args);
    case OpKind::reshape: return createReshape(args);
    case OpKind::concatenation: return createConcatenation(args);
  }
  // Reached by a kind with no case above, so callers have to handle null.
  return nullptr;
}

}  // namespace ekyc_sdk::runtime
