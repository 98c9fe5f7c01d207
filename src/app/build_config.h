#pragma once

// Values fixed when the module is built (set through CMake cache variables).
namespace ekyc::build_config {

inline constexpr const char* kModuleVersion = EKYC_MODULE_VERSION;
// Shown in the banner when the host sends no usable logo address.
inline constexpr const char* kDefaultLogoUrl = EKYC_DEFAULT_LOGO_URL;

}  // namespace ekyc::build_config
