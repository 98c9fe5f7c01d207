#include "ekyc_sdk/utils/image_pool.h"

namespace ekyc_sdk {

std::shared_ptr<RgbaImage> ImagePool::acquire() {
  std::unique_ptr<RgbaImage> image;
  {
    std::lock_guard lock(_shelf->mutex);
    if (!_shelf->images.empty()) {
      image = std::move(_shelf->images.back());
      _shelf->images.pop_back();
    }
  }
  if (!image) image = std::make_unique<RgbaImage>();
  return {image.release(), [weakShelf = std::weak_ptr(_shelf)](RgbaImage* returned) {
            std::unique_ptr<RgbaImage> owned(returned);
            const std::shared_ptr<Shelf> shelf = weakShelf.lock();
            if (!shelf) return;
            std::lock_guard lock(shelf->mutex);
            if (shelf->images.size() < shelf->keep) shelf->images.push_back(std::move(owned));
          }};
}

}  // namespace ekyc_sdk
