#pragma once

namespace ekyc_sdk {

// The phone system the library behaves for: Android frames are rotated by the sensor
// orientation before they are judged, iOS frames are not.
enum class Platform { Android, iOS };

// Defaults to the build platform (Android where it is not Apple); the host may override it.
Platform currentPlatform();
void setPlatform(Platform platform);

}  // namespace ekyc_sdk
