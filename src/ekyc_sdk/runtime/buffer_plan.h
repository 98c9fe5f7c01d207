#pragma once

#include "ekyc_sdk/runtime/graph.h"

#include <vector>

namespace ekyc_sdk::runtime {

// Where each activation lives during an invoke. Activations whose lifetimes do not overlap
// share one slot, so a run touches a few buffers that stay in cache instead of one fresh
// buffer per tensor. The model's inputs and outputs keep slots of their own, so what a
// caller writes before and reads after a run is never overwritten inside it.
// All slots live in one zeroed block, on huge pages where the system gives them for the
// asking (Linux's transparent huge pages): a run then walks a few megabytes of activations
// without a TLB miss every 4 KB.
class SlotArena {
 public:
  SlotArena() = default;
  explicit SlotArena(std::size_t floats);
  ~SlotArena();
  SlotArena(SlotArena&& other) noexcept;
  SlotArena& operator=(SlotArena&& other) noexcept;
  SlotArena(const SlotArena&) = delete;
  SlotArena& operator=(const SlotArena&) = delete;
  float* data() const { return _data; }

 private:
  float* _data = nullptr;
};

struct BufferPlan {
  SlotArena arena;
  std::vector<float*> slots;  // into the arena, each with XNNPACK's read slack after it
  std::vector<int> slotOf;    // per tensor; -1 for constants and non-float tensors
};

// `groupEnd[op]`, where given, is the last operator of the fused kernel that runs `op`:
// whatever an operator of the group reads stays live to the group's end, so the group's
// output never takes the buffer of a tensor the group still reads.
BufferPlan planActivationBuffers(const Graph& graph, const std::vector<std::size_t>& groupEnd = {});

}  // namespace ekyc_sdk::runtime
