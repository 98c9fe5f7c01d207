#pragma once

#include "../camera_facility.h"

#include <QSize>

namespace ekyc {

// Sensor frame size a preset asks for (landscape): low 320×240, medium 640×480,
// high 1280×720, very high 1920×1080, ultra high and max 3840×2160.
QSize resolutionFor(ResolutionPreset preset);

}  // namespace ekyc
