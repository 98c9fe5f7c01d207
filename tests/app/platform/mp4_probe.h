#pragma once

// The tests read video files back with the camera conformance tool's probe.
#include "app/platform/conformance/video_probe.h"

namespace ekyc::testing {
using conformance::probeVideoFile;
using conformance::VideoFileInfo;
}  // namespace ekyc::testing
