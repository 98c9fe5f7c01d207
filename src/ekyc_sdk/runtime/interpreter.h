#pragma once

#include "ekyc_sdk/runtime/model.h"
#include "ekyc_sdk/runtime/tensor_info.h"

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <vector>

namespace ekyc_sdk {

struct InterpreterOptions {
  int threads = 1;
  // Asked for on Android by the card classifier; no GPU backend exists here, so the
  // interpreter logs that and runs on the CPU.
  bool useGpu = false;
};

// Runs one model on fixed buffers. Not for two threads at once: a worker that shares an
// interpreter (by its handle or address) is its only user while it runs it.
class Interpreter : public std::enable_shared_from_this<Interpreter> {
 public:
  // Throws ModelError when a kernel cannot be built for the model.
  explicit Interpreter(std::shared_ptr<const Model> model, InterpreterOptions options = {});
  ~Interpreter();
  Interpreter(const Interpreter&) = delete;
  Interpreter& operator=(const Interpreter&) = delete;

  std::size_t inputCount() const;
  std::size_t outputCount() const;
  const TensorInfo& inputTensor(std::size_t index) const;
  const TensorInfo& outputTensor(std::size_t index) const;
  std::span<float> input(std::size_t index);
  std::span<const float> output(std::size_t index) const;

  void invoke();

  // One kernel of a run: the operators it stands for (several when fused) and the calling
  // thread's processor time it took (a profile on one thread; other threads' share is not
  // counted). For profiling a model operator by operator; invoke() itself times nothing.
  struct KernelTime {
    std::size_t firstOp = 0;
    std::size_t opCount = 1;
    std::chrono::nanoseconds time{0};
  };
  std::vector<KernelTime> invokeTimed();
  const Model& model() const;
  // One input buffer, a map from output index to buffer, one call that fills them all.
  // Throws std::invalid_argument when a buffer's size does not match its tensor.
  void run(std::span<const float> input, const std::map<int, std::span<float>>& outputs);

  std::uintptr_t address() const { return reinterpret_cast<std::uintptr_t>(this); }
  // The live interpreter at `address`, as a share that keeps it alive while it is used, so
  // a worker may finish a run after the interpreter's owner has let go. Null when no
  // interpreter owned by a shared_ptr lives there (0, a stale or a made-up address).
  static std::shared_ptr<Interpreter> fromAddress(std::uintptr_t address);
  int threadCount() const;

 private:
  struct State;
  std::unique_ptr<State> _state;
};

}  // namespace ekyc_sdk
