#pragma once

#include "ekyc_sdk/utils/recycling_pool.h"
#include "ekyc_sdk/utils/rgba_image.h"

namespace ekyc_sdk {

// Images a worker hands to the screen thread, recycled with their pixel buffers.
using ImagePool = RecyclingPool<RgbaImage>;

}  // namespace ekyc_sdk
