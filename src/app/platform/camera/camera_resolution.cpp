#include "camera_resolution.h"

namespace ekyc {

QSize resolutionFor(ResolutionPreset preset) {
  switch (preset) {
    case ResolutionPreset::Low: return {320, 240};
    case ResolutionPreset::Medium: return {640, 480};
    case ResolutionPreset::High: return {1280, 720};
    case ResolutionPreset::VeryHigh: return {1920, 1080};
    case ResolutionPreset::UltraHigh:
    case ResolutionPreset::Max: return {3840, 2160};
  }
  return {1280, 720};
}

}  // namespace ekyc
