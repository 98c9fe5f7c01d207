#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

namespace ekyc_sdk {

// Objects with big buffers (images, camera frames) handed from one thread to another: when
// the last holder lets go, the object goes back to the pool with its buffers, so a steady
// stream of same-sized objects allocates (and faults in) no new memory. Holders may let
// go on any thread; the pool may go first.
template <typename T>
class RecyclingPool {
 public:
  explicit RecyclingPool(std::size_t keep = 4) : _shelf(std::make_shared<Shelf>(keep)) {}

  // An object of unspecified content, for the caller to reshape and fill.
  std::shared_ptr<T> acquire() {
    std::unique_ptr<T> object;
    {
      std::lock_guard lock(_shelf->mutex);
      if (!_shelf->objects.empty()) {
        object = std::move(_shelf->objects.back());
        _shelf->objects.pop_back();
      }
    }
    if (!object) object = std::make_unique<T>();
    return {object.release(), [weakShelf = std::weak_ptr(_shelf)](T* returned) {
              std::unique_ptr<T> owned(returned);
              const std::shared_ptr<Shelf> shelf = weakShelf.lock();
              if (!shelf) return;
              std::lock_guard lock(shelf->mutex);
              if (shelf->objects.size() < shelf->keep) shelf->objects.push_back(std::move(owned));
            }};
  }

 private:
  struct Shelf {
    explicit Shelf(std::size_t keep) : keep(keep) {}
    std::mutex mutex;
    std::vector<std::unique_ptr<T>> objects;
    std::size_t keep;
  };
  std::shared_ptr<Shelf> _shelf;
};

}  // namespace ekyc_sdk
