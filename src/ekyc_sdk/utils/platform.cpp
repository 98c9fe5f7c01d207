#include "ekyc_sdk/utils/platform.h"

#include <atomic>

namespace ekyc_sdk {
namespace {

constexpr Platform buildPlatform() {
#if defined(__APPLE__)
  return Platform::iOS;
#else
  return Platform::Android;
#endif
}

std::atomic<Platform>& platformSetting() {
  static std::atomic<Platform> setting{buildPlatform()};
  return setting;
}

}  // namespace

Platform currentPlatform() { return platformSetting().load(); }

void setPlatform(Platform platform) { platformSetting().store(platform); }

}  // namespace ekyc_sdk
