#include "ekyc_sdk/runtime/buffer_plan.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

#include <sys/mman.h>

namespace ekyc_sdk::runtime {
namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;
constexpr std::size_t kSlotAlignFloats = 16;  // each slot starts on a cache line

bool isActivation(const GraphTensor& tensor) { return tensor.info.type == TensorType::float32 && !tensor.isConstant; }

}  // namespace

SlotArena::SlotArena(std::size_t floats) {
  const std::size_t bytes = std::max<std::size_t>(floats, 1) * sizeof(float);
  // Huge-page aligned, so that the block's whole 2 MB spans can be huge pages.
  void* block = nullptr;
  if (posix_memalign(&block, bytes >= kHugePage ? kHugePage : 64, bytes) != 0) throw std::bad_alloc();
#ifdef MADV_HUGEPAGE
  if (bytes >= kHugePage) madvise(block, bytes, MADV_HUGEPAGE);  // a hint; without it, 4 KB pages
#endif
  std::memset(block, 0, bytes);
  _data = static_cast<float*>(block);
}

SlotArena::~SlotArena() { std::free(_data); }

SlotArena::SlotArena(SlotArena&& other) noexcept : _data(std::exchange(other._data, nullptr)) {}

SlotArena& SlotArena::operator=(SlotArena&& other) noexcept {
  if (this != &other) {
    std::free(_data);
    _data = std::exchange(other._data, nullptr);
  }
  return *this;
}

BufferPlan planActivationBuffers(const Graph& graph, const std::vector<std::size_t>& groupEnd) {
  const std::size_t count = graph.tensors.size();
  std::vector<bool> pinned(count, false);  // model inputs and outputs
  for (int index : graph.inputs) pinned[static_cast<std::size_t>(index)] = true;
  for (int index : graph.outputs) pinned[static_cast<std::size_t>(index)] = true;
  std::vector<std::size_t> lastUse(count, 0);
  for (std::size_t op = 0; op < graph.ops.size(); ++op) {
    for (int index : graph.ops[op].inputs) {
      if (index >= 0) lastUse[static_cast<std::size_t>(index)] = op < groupEnd.size() ? groupEnd[op] : op;
    }
  }

  BufferPlan plan;
  plan.slotOf.assign(count, -1);
  std::vector<std::size_t> sizes;  // floats each slot must hold
  std::vector<int> freeSlots;
  const auto assign = [&](std::size_t tensor, bool shared) {
    const std::size_t needed = graph.tensors[tensor].info.elementCount();
    if (shared) {
      // Best fit among the free slots; a slot too small grows (no slot is allocated yet).
      auto best = freeSlots.end();
      for (auto it = freeSlots.begin(); it != freeSlots.end(); ++it) {
        const std::size_t size = sizes[static_cast<std::size_t>(*it)];
        if (best == freeSlots.end()) {
          best = it;
          continue;
        }
        const std::size_t bestSize = sizes[static_cast<std::size_t>(*best)];
        const bool fits = size >= needed;
        const bool bestFits = bestSize >= needed;
        if ((fits && (!bestFits || size < bestSize)) || (!fits && !bestFits && size > bestSize)) best = it;
      }
      if (best != freeSlots.end()) {
        const int slot = *best;
        freeSlots.erase(best);
        sizes[static_cast<std::size_t>(slot)] = std::max(sizes[static_cast<std::size_t>(slot)], needed);
        plan.slotOf[tensor] = slot;
        return;
      }
    }
    plan.slotOf[tensor] = static_cast<int>(sizes.size());
    sizes.push_back(needed);
  };

  for (std::size_t i = 0; i < count; ++i) {
    if (pinned[i] && isActivation(graph.tensors[i])) assign(i, false);
  }
  for (std::size_t op = 0; op < graph.ops.size(); ++op) {
    // Outputs first, then the inputs that die here are released: an operator never
    // writes over a tensor it reads.
    for (int index : graph.ops[op].outputs) {
      const auto tensor = static_cast<std::size_t>(index);
      if (isActivation(graph.tensors[tensor]) && plan.slotOf[tensor] < 0) assign(tensor, !pinned[tensor]);
    }
    for (int index : graph.ops[op].inputs) {
      if (index < 0) continue;
      const auto tensor = static_cast<std::size_t>(index);
      if (pinned[tensor] || !isActivation(graph.tensors[tensor]) || lastUse[tensor] != op) continue;
      const int slot = plan.slotOf[tensor];
      if (slot >= 0 && std::find(freeSlots.begin(), freeSlots.end(), slot) == freeSlots.end()) freeSlots.push_back(slot);
    }
  }
  // Activations no operator touches (left over in a file) still get storage.
  for (std::size_t i = 0; i < count; ++i) {
    if (isActivation(graph.tensors[i]) && plan.slotOf[i] < 0) assign(i, false);
  }
  std::vector<std::size_t> offsets;
  std::size_t total = 0;
  for (std::size_t size : sizes) {
    offsets.push_back(total);
    total += (size + kSlackFloats + kSlotAlignFloats - 1) / kSlotAlignFloats * kSlotAlignFloats;
  }
  plan.arena = SlotArena(total);
  for (std::size_t offset : offsets) plan.slots.push_back(plan.arena.data() + offset);
  return plan;
}

}  // namespace ekyc_sdk::runtime
