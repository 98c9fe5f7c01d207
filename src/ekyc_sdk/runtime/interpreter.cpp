#include "ekyc_sdk/runtime/interpreter.h"

#include "ekyc_sdk/runtime/buffer_plan.h"
#include "ekyc_sdk/runtime/denormal_guard.h"
#include "ekyc_sdk/runtime/kernels/fused_block.h"
#include "ekyc_sdk/runtime/kernels/halving_pool.h"
#include "ekyc_sdk/runtime/kernels/image_convolution.h"
#include "ekyc_sdk/runtime/kernels/kernel.h"
#include "ekyc_sdk/runtime/kernels/pointwise_chain.h"
#include "ekyc_sdk/runtime/thread_pool.h"
#include "ekyc_sdk/utils/log.h"

#include <pthreadpool.h>

#include <algorithm>
#include <ctime>
#include <mutex>
#include <unordered_set>
#include <stdexcept>
#include <string>

namespace ekyc_sdk {

namespace {

// Every interpreter alive, so an address can be checked before it is used. Never
// destroyed: a worker may still look an address up while the process exits.
struct LiveInterpreters {
  std::mutex mutex;
  std::unordered_set<const Interpreter*> all;
};

LiveInterpreters& liveInterpreters() {
  static auto* live = new LiveInterpreters;
  return *live;
}

}  // namespace

struct Interpreter::State {
  std::shared_ptr<const Model> model;
  int threads = 1;
  pthreadpool_t threadpool = nullptr;
  runtime::BufferPlan buffers;  // activations share slots once their values are dead
  std::vector<const float*> readable;
  std::vector<float*> writable;
  std::vector<std::unique_ptr<runtime::Kernel>> kernels;
  std::vector<KernelTime> spans;  // the operators behind each kernel

  ~State() {
    kernels.clear();
    if (threadpool != nullptr) pthreadpool_destroy(threadpool);
  }

  const runtime::Graph& graph() const { return model->graph(); }
  int tensorIndex(const std::vector<int>& list, std::size_t index) const {
    if (index >= list.size()) throw std::out_of_range("tensor index " + std::to_string(index) + " out of range");
    return list[index];
  }
};

Interpreter::Interpreter(std::shared_ptr<const Model> model, InterpreterOptions options)
    : _state(std::make_unique<State>()) {
  if (!model) throw std::invalid_argument("Interpreter needs a model");
  State& s = *_state;
  s.model = std::move(model);
  // More threads than cores the process may use would only take turns on them.
  s.threads = std::clamp(options.threads, 1, static_cast<int>(runtime::usableCores()));
  if (options.useGpu) logLine("Interpreter: no GPU backend on this platform; running on the CPU");
  // One thread means the caller's own: XNNPACK runs inline without a pool.
  if (s.threads > 1) s.threadpool = pthreadpool_create(static_cast<std::size_t>(s.threads));

  const runtime::Graph& graph = s.graph();
  s.readable.resize(graph.tensors.size(), nullptr);
  s.writable.resize(graph.tensors.size(), nullptr);
  for (std::size_t i = 0; i < graph.tensors.size(); ++i) {
    if (graph.tensors[i].isConstant) s.readable[i] = graph.tensors[i].floats.data();
  }
  // Fused kernels first: the buffer plan must keep each one's input apart from its output.
  // The first op of a group records which joined kernel matched there and how many ops it takes.
  enum class Joined { None, Chain, Convolution, Pool };
  struct Match {
    Joined kind = Joined::None;
    std::size_t length = 0;
  };
  std::vector<Match> matches(graph.ops.size());
  std::vector<std::size_t> groupEnd(graph.ops.size());
  for (std::size_t i = 0; i < graph.ops.size(); ++i) groupEnd[i] = i;
  for (std::size_t i = 0; i < graph.ops.size();) {
    Match& match = matches[i];
    if (const std::size_t n = runtime::pointwiseChainLength(graph, i); n != 0) {
      match = {Joined::Chain, n};
    } else if (const std::size_t n = runtime::imageConvolutionLength(graph, i); n != 0) {
      match = {Joined::Convolution, n};
    } else if (const std::size_t n = runtime::halvingPoolLength(graph, i); n != 0) {
      match = {Joined::Pool, n};
    }
    if (match.length == 0) {
      ++i;
      continue;
    }
    for (std::size_t k = i; k < i + match.length; ++k) groupEnd[k] = i + match.length - 1;
    i += match.length;
  }
  s.buffers = planActivationBuffers(graph, groupEnd);
  for (std::size_t i = 0; i < graph.tensors.size(); ++i) {
    if (s.buffers.slotOf[i] < 0) continue;
    s.writable[i] = s.buffers.slots[static_cast<std::size_t>(s.buffers.slotOf[i])];
    s.readable[i] = s.writable[i];
  }
  for (std::size_t i = 0; i < graph.ops.size();) {
    std::unique_ptr<runtime::Kernel> joined;
    switch (matches[i].kind) {
      case Joined::Chain:
        joined = runtime::createPointwiseChain(graph, i, s.readable, s.writable, s.threadpool);
        break;
      case Joined::Convolution:
        joined = runtime::createImageConvolution(graph, i, s.readable, s.writable, s.threadpool);
        break;
      case Joined::Pool:
        joined = runtime::createHalvingPool(graph, i, s.readable, s.writable);
        break;
      case Joined::None:
        break;
    }
    if (joined) {
      const std::size_t length = matches[i].length;
      s.kernels.push_back(std::move(joined));
      s.spans.push_back({i, length, {}});
      i += length;
      continue;
    }
    if (auto fused = runtime::createFusedResidualBlock(graph, i, s.readable, s.writable, s.threadpool)) {
      s.kernels.push_back(std::move(fused));
      s.spans.push_back({i, runtime::kFusedBlockOps, {}});
      i += runtime::kFusedBlockOps;
      continue;
    }
    s.kernels.push_back(runtime::createKernel({graph, graph.ops[i], s.readable, s.writable, s.threadpool}));
    s.spans.push_back({i, 1, {}});
    ++i;
  }
  LiveInterpreters& live = liveInterpreters();
  std::lock_guard lock(live.mutex);
  live.all.insert(this);
}

Interpreter::~Interpreter() {
  LiveInterpreters& live = liveInterpreters();
  std::lock_guard lock(live.mutex);
  live.all.erase(this);
}

std::shared_ptr<Interpreter> Interpreter::fromAddress(std::uintptr_t address) {
  const auto* candidate = reinterpret_cast<const Interpreter*>(address);
  LiveInterpreters& live = liveInterpreters();
  std::lock_guard lock(live.mutex);
  if (live.all.count(candidate) == 0) return nullptr;
  // Still registered, so not yet past its destructor's first line; null once its last
  // owner has let go.
  return const_cast<Interpreter*>(candidate)->weak_from_this().lock();
}

std::size_t Interpreter::inputCount() const { return _state->graph().inputs.size(); }

std::size_t Interpreter::outputCount() const { return _state->graph().outputs.size(); }

const TensorInfo& Interpreter::inputTensor(std::size_t index) const {
  const int tensor = _state->tensorIndex(_state->graph().inputs, index);
  return _state->graph().tensors[static_cast<std::size_t>(tensor)].info;
}

const TensorInfo& Interpreter::outputTensor(std::size_t index) const {
  const int tensor = _state->tensorIndex(_state->graph().outputs, index);
  return _state->graph().tensors[static_cast<std::size_t>(tensor)].info;
}

std::span<float> Interpreter::input(std::size_t index) {
  const auto tensor = static_cast<std::size_t>(_state->tensorIndex(_state->graph().inputs, index));
  return {_state->writable[tensor], _state->graph().tensors[tensor].info.elementCount()};
}

std::span<const float> Interpreter::output(std::size_t index) const {
  const auto tensor = static_cast<std::size_t>(_state->tensorIndex(_state->graph().outputs, index));
  return {_state->readable[tensor], _state->graph().tensors[tensor].info.elementCount()};
}

void Interpreter::invoke() {
  // The caller's thread computes as the pool's workers do: a kernel run inline meets the
  // same denormals without their slow path.
  const runtime::DenormalGuard denormals(PTHREADPOOL_FLAG_DISABLE_DENORMALS);
  for (const auto& kernel : _state->kernels) kernel->run();
}

namespace {

// The calling thread's processor time: on a shared machine a profile should not count the
// time the thread waited for a core.
std::chrono::nanoseconds threadTime() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

}  // namespace

std::vector<Interpreter::KernelTime> Interpreter::invokeTimed() {
  std::vector<KernelTime> times = _state->spans;
  const runtime::DenormalGuard denormals(PTHREADPOOL_FLAG_DISABLE_DENORMALS);
  for (std::size_t k = 0; k < _state->kernels.size(); ++k) {
    const auto start = threadTime();
    _state->kernels[k]->run();
    times[k].time = threadTime() - start;
  }
  return times;
}

const Model& Interpreter::model() const { return *_state->model; }

void Interpreter::run(std::span<const float> inputValues, const std::map<int, std::span<float>>& outputs) {
  std::span<float> target = input(0);
  if (inputValues.size() != target.size()) {
    throw std::invalid_argument("input holds " + std::to_string(inputValues.size()) + " values, the model takes " +
                                std::to_string(target.size()));
  }
  for (const auto& [index, buffer] : outputs) {
    if (index < 0 || buffer.size() != output(static_cast<std::size_t>(index)).size()) {
      throw std::invalid_argument("output buffer " + std::to_string(index) + " does not match its tensor");
    }
  }
  std::copy(inputValues.begin(), inputValues.end(), target.begin());
  invoke();
  for (const auto& [index, buffer] : outputs) {
    const std::span<const float> values = output(static_cast<std::size_t>(index));
    std::copy(values.begin(), values.end(), buffer.begin());
  }
}

int Interpreter::threadCount() const { return _state->threads; }

}  // namespace ekyc_sdk
