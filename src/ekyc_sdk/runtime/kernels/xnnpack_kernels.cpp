/*
 * Builds kernels that run convolutions, max pooling, fully connected layers, elementwise
 * arithmetic and unary activations through XNNPACK. Each create function makes sure the library is
 * initialised, creates an operator from the shapes and options, then sets it up with the input and
 * output pointers. A PendingOperator holds the operator between those steps and hands it to an
 * XnnpackKernel, whose run only executes it. The pointers are fixed at setup, so the buffers must
 * neither move nor be freed while the kernel is in use.
 */
#include "ekyc_sdk/runtime/kernels/xnnpack_kernels.h"

#include "ekyc_sdk/runtime/kernels/activation.h"
#include "ekyc_sdk/runtime/model_error.h"

#include <xnnpack.h>

#include <mutex>
#include <string>

namespace ekyc_sdk::runtime {
namespace {

// The status is kept beside the flag, so after a failed initialisation each later call throws
// again instead of going on with an uninitialised library. call_once makes concurrent first calls
// wait for the one that initialises.
void initializeXnnpackOnce() {
  static std::once_flag once;
  static xnn_status status = xnn_status_success;
  std::call_once(once, [] { status = xnn_initialize(nullptr); });
  if (status != xnn_status_success) throw ModelError("XNNPACK could not be initialised on this CPU");
}

// Turns a failing status into a ModelError that names the operator by its index and kind and the
// step that failed. When it throws, the caller's PendingOperator releases what was created.
void check(xnn_status status, const KernelArgs& args, const char* step) {
  if (status != xnn_status_success) {
    throw ModelError("operator " + std::to_string(args.op.index) + " (" + opKindName(args.op.kind) + "): XNNPACK " +
                     step + " failed with status " + std::to_string(static_cast<int>(status)));
  }
}

// An XNNPACK operator created and set up once for fixed buffers; each run just executes it.
class XnnpackKernel : public Kernel {
 public:
  XnnpackKernel(xnn_operator_t op, pthreadpool_t threadpool) : _op(op), _threadpool(threadpool) {}
  ~XnnpackKernel() override { xnn_delete_operator(_op); }
  // The kernel owns its operator; a copy would delete the same one a second time.
  XnnpackKernel(const XnnpackKernel&) = delete;
  XnnpackKernel& operator=(const XnnpackKernel&) = delete;

  void run() override {
    if (xnn_run_operator(_op, _threadpool) != xnn_status_success) throw ModelError("XNNPACK failed to run an operator");
  }

 private:
  xnn_operator_t _op;
  pthreadpool_t _threadpool;
};

// Owns a created operator until it is set up, so a failed setup does not leak it.
struct PendingOperator {
  xnn_operator_t op = nullptr;
  ~PendingOperator() {
    if (op != nullptr) xnn_delete_operator(op);
  }
  // Ownership moves only once the kernel exists. If make_unique throws, op is still set and the
  // destructor frees it; after success op is cleared so that it is not deleted twice.
  std::unique_ptr<Kernel> finish(pthreadpool_t threadpool) {
    auto kernel = std::make_unique<XnnpackKernel>(op, threadpool);
    op = nullptr;
    return kernel;
  }
};

std::vector<std::size_t> dims(const Shape& shape) { return {shape.begin(), shape.end()}; }

}  // namespace

// Expects NHWC tensors and a filter with its height and width in dimensions 1 and 2. The same
// XNNPACK call serves both kinds of convolution; only the grouping and one flag differ.
std::unique_ptr<Kernel> createXnnpackConvolution(const KernelArgs& args) {
  initializeXnnpackOnce();
  const GraphOp& op = args.op;
  const bool depthwise = op.kind == OpKind::depthwiseConv2d;
  const Shape& in = args.inputShape(0);
  const Shape& filter = args.inputShape(1);
  const auto inChannels = static_cast<std::size_t>(in[3]);
  const auto outChannels = static_cast<std::size_t>(args.outputShape()[3]);
  const auto [low, high] = activationRange(op.activation);
  // The explicit paddings passed below are all 0. For SAME padding this flag makes XNNPACK work
  // them out from the input size given at setup.
  std::uint32_t flags = op.padding == Padding::same ? XNN_FLAG_TENSORFLOW_SAME_PADDING : 0;
  // Tells XNNPACK that the filter is laid out as a depthwise one, with the output channels in its
  // last dimension rather than its first.
  if (depthwise) flags |= XNN_FLAG_DEPTHWISE_CONVOLUTION;
  PendingOperator pending;
  // A depthwise convolution has one group per input channel: 32 channels in and 64 out give 32
  // groups, each with 1 input and 64 / 32 = 2 outputs. An ordinary one is a single group that
  // joins all channels.
  check(xnn_create_convolution2d_nhwc_f32(
            0, 0, 0, 0, static_cast<std::uint32_t>(filter[1]), static_cast<std::uint32_t>(filter[2]),
            static_cast<std::uint32_t>(op.strideH), static_cast<std::uint32_t>(op.strideW),
            static_cast<std::uint32_t>(op.dilationH), static_cast<std::uint32_t>(op.dilationW),
            depthwise ? static_cast<std::uint32_t>(inChannels) : 1, depthwise ? 1 : inChannels,
            depthwise ? outChannels / inChannels : outChannels, inChannels, outChannels, args.input(1),
            args.hasInput(2) ? args.input(2) : nullptr, low, high, flags, &pending.op),
        args, "convolution creation");
  check(xnn_setup_convolution2d_nhwc_f32(pending.op, static_cast<std::size_t>(in[0]), static_cast<std::size_t>(in[1]),
                                         static_cast<std::size_t>(in[2]), args.input(0), args.output(),
                                         args.threadpool),
        args, "convolution setup");
  return pending.finish(args.threadpool);
}

std::unique_ptr<Kernel> createXnnpackMaxPooling(const KernelArgs& args) {
  const GraphOp& op = args.op;
  if (op.filterH * op.filterW < 2) return nullptr;  // XNNPACK takes windows of two cells or more
  initializeXnnpackOnce();
  const Shape& in = args.inputShape(0);
  const auto channels = static_cast<std::size_t>(in[3]);
  const auto [low, high] = activationRange(op.activation);
  PendingOperator pending;
  // The two 1s are the dilation. The channel count is passed three times, as the count itself and
  // as the input and output pixel strides, since the pixels are densely packed.
  check(xnn_create_max_pooling2d_nhwc_f32(0, 0, 0, 0, static_cast<std::uint32_t>(op.filterH),
                                          static_cast<std::uint32_t>(op.filterW), static_cast<std::uint32_t>(op.strideH),
                                          static_cast<std::uint32_t>(op.strideW), 1, 1, channels, channels, channels, low,
                                          high, op.padding == Padding::same ? XNN_FLAG_TENSORFLOW_SAME_PADDING : 0,
                                          &pending.op),
        args, "max pooling creation");
  check(xnn_setup_max_pooling2d_nhwc_f32(pending.op, static_cast<std::size_t>(in[0]), static_cast<std::size_t>(in[1]),
                                         static_cast<std::size_t>(in[2]), args.input(0), args.output(), args.threadpool),
        args, "max pooling setup");
  return pending.finish(args.threadpool);
}

std::unique_ptr<Kernel> createXnnpackFullyConnected(const KernelArgs& args) {
  initializeXnnpackOnce();
  const Shape& weights = args.inputShape(1);
  const auto units = static_cast<std::size_t>(weights[0]);
  const auto depth = static_cast<std::size_t>(weights[1]);
  // All dimensions of the input are flattened into rows of `depth` values: an input of 2 x 4 x 8
  // with a depth of 8 makes 64 / 8 = 8 rows.
  const std::size_t batch = elementCount(args.inputShape(0)) / depth;
  const auto [low, high] = activationRange(args.op.activation);
  PendingOperator pending;
  check(xnn_create_fully_connected_nc_f32(depth, units, depth, units, args.input(1),
                                          args.hasInput(2) ? args.input(2) : nullptr, low, high, 0, &pending.op),
        args, "fully connected creation");
  check(xnn_setup_fully_connected_nc_f32(pending.op, batch, args.input(0), args.output(), args.threadpool), args,
        "fully connected setup");
  return pending.finish(args.threadpool);
}

std::unique_ptr<Kernel> createXnnpackBinary(const KernelArgs& args) {
  initializeXnnpackOnce();
  using Create = xnn_status (*)(float, float, std::uint32_t, xnn_operator_t*);
  using Setup = xnn_status (*)(xnn_operator_t, std::size_t, const std::size_t*, std::size_t, const std::size_t*,
                               const float*, const float*, float*, pthreadpool_t);
  // Subtraction is the starting choice, so a kind other than add or mul ends up as input 0 minus
  // input 1. The caller must pass only these three kinds.
  Create create = xnn_create_subtract_nd_f32;
  Setup setup = xnn_setup_subtract_nd_f32;
  if (args.op.kind == OpKind::add) {
    create = xnn_create_add_nd_f32;
    setup = xnn_setup_add_nd_f32;
  } else if (args.op.kind == OpKind::mul) {
    create = xnn_create_multiply_nd_f32;
    setup = xnn_setup_multiply_nd_f32;
  }
  const auto [low, high] = activationRange(args.op.activation);
  const auto a = dims(args.inputShape(0));
  const auto b = dims(args.inputShape(1));
  PendingOperator pending;
  check(create(low, high, 0, &pending.op), args, "elementwise creation");
  // Both shapes go in whole, each with its own rank, and XNNPACK broadcasts the smaller operand
  // over the larger.
  check(setup(pending.op, a.size(), a.data(), b.size(), b.data(), args.input(0), args.input(1), args.output(),
              args.threadpool),
        args, "elementwise setup");
  return pending.finish(args.threadpool);
}

std::unique_ptr<Kernel> createXnnpackUnary(const KernelArgs& args) {
  initializeXnnpackOnce();
  const Shape& shape = args.inputShape(0);
  // The last dimension serves as channels and the rest as batch: 1 x 14 x 14 x 96 becomes 196 rows
  // of 96. A scalar has an empty shape and is treated as one row of one value.
  const std::size_t channels = shape.empty() ? 1 : static_cast<std::size_t>(shape.back());
  const std::size_t batch = elementCount(shape) / channels;
  using Setup = xnn_status (*)(xnn_operator_t, std::size_t, const float*, float*, pthreadpool_t);
  PendingOperator pending;
  // The create and setup functions must be of the same operator type. This default matches the
  // clamp branch; the other two branches replace it.
  Setup setup = xnn_setup_clamp_nc_f32;
  if (args.op.kind == OpKind::relu || args.op.kind == OpKind::relu6) {
    const auto [low, high] = activationRange(args.op.kind == OpKind::relu ? Activation::relu : Activation::relu6);
    check(xnn_create_clamp_nc_f32(channels, channels, channels, low, high, 0, &pending.op), args, "clamp creation");
  } else if (args.op.kind == OpKind::logistic) {
    check(xnn_create_sigmoid_nc_f32(channels, channels, channels, 0, &pending.op), args, "sigmoid creation");
    // A kind that is neither RELU, RELU6 nor LOGISTIC falls through to hard swish below, so the
    // caller must not pass others.
    setup = xnn_setup_sigmoid_nc_f32;
  } else {
    check(xnn_create_hardswish_nc_f32(channels, channels, channels, 0, &pending.op), args, "hard swish creation");
    setup = xnn_setup_hardswish_nc_f32;
  }
  check(setup(pending.op, batch, args.input(0), args.output(), args.threadpool), args, "elementwise setup");
  return pending.finish(args.threadpool);
}

}  // namespace ekyc_sdk::runtime
