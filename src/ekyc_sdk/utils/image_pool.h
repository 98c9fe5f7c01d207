#pragma once

#include "ekyc_sdk/utils/rgba_image.h"

#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

namespace ekyc_sdk {

// Images a worker hands to the screen thread: when the last holder lets go, the image
// goes back to the pool with its buffer, so a steady exchange of same-sized frames
// allocates no pixels. Holders may let go on any thread; the pool may go first.
class ImagePool {
 public:
  explicit ImagePool(std::size_t keep = 4) : _shelf(std::make_shared<Shelf>(keep)) {}

  // An image of unspecified size and content, for the caller to reshape and fill.
  std::shared_ptr<RgbaImage> acquire();

 private:
  struct Shelf {
    explicit Shelf(std::size_t keep) : keep(keep) {}
    std::mutex mutex;
    std::vector<std::unique_ptr<RgbaImage>> images;
    std::size_t keep;
  };
  std::shared_ptr<Shelf> _shelf;
};

}  // namespace ekyc_sdk
