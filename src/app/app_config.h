#pragma once

#include "platform/camera_facility.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace ekyc {

class BuildContext;

using Argb = std::uint32_t;

enum class BackendEnvironment { Prod, Pilot, Dev };

// Process-wide configuration from the host app, plus the root screen context.
class AppConfig {
 public:
  static constexpr Argb kFallbackGreen = 0xFF4CAF50;

  static AppConfig& instance();

  // The logo stored when the host sends none or one that is not an http(s) address: the
  // build's address unless set otherwise (a host without network, the tests). None
  // restores the build's address.
  QString defaultLogoUrl() const;
  void setDefaultLogoUrl(std::optional<QString> address) { _defaultLogoUrl = std::move(address); }

  void setConfig(std::optional<QString> logo, std::optional<QString> color, std::optional<QString> deviceType,
                 std::optional<QString> partnerCode, std::optional<QString> referralCode,
                 std::optional<QString> campaignId, std::optional<double> logoRatio, std::optional<QString> env);

  // Brand colour; green when none is configured or the text does not parse.
  Argb getColor() const;
  // Throws std::invalid_argument for non-hexadecimal characters.
  static Argb _getColorFromHex(const QString& text);

  const std::optional<QString>& logo() const { return _logo; }
  const std::optional<QString>& color() const { return _color; }
  const std::optional<QString>& deviceType() const { return _deviceType; }
  const std::optional<QString>& partnerCode() const { return _partnerCode; }
  const std::optional<QString>& referralCode() const { return _referralCode; }
  const std::optional<QString>& campaignId() const { return _campaignId; }
  const std::optional<double>& logoRatio() const { return _logoRatio; }
  const std::optional<QString>& env() const { return _env; }
  // Only "dev" and "pilot" select those; anything else (absent, empty, "DEV") is production.
  BackendEnvironment environment() const;

  void setBuildContext(BuildContext* context) { _buildContext = context; }
  // Reading it before the home screen was built is a programming error: throws std::logic_error.
  BuildContext& getBuildContext() const;
  bool hasBuildContext() const { return _buildContext != nullptr; }
  BuildContext* buildContextOrNull() const { return _buildContext; }

  void setCameraFacility(CameraFacility* facility) { _cameraFacility = facility; }
  // A new, uninitialised controller without audio; see cameraPresetFor for its resolution.
  std::unique_ptr<CameraController> getCameraController(const CameraDescription& camera) const;

  // Called after every setConfig so bound screens pick up colour and logo.
  void addChangeListener(std::function<void()> listener) { _listeners.push_back(std::move(listener)); }

  // Tests only: back to the unconfigured state of a new process.
  void resetForTest();

 private:
  AppConfig() = default;

  std::optional<QString> _logo;
  std::optional<QString> _color;
  std::optional<QString> _deviceType;
  std::optional<QString> _partnerCode;
  std::optional<QString> _referralCode;
  std::optional<QString> _campaignId;
  std::optional<double> _logoRatio;
  std::optional<QString> _env;
  std::optional<QString> _defaultLogoUrl;
  BuildContext* _buildContext = nullptr;
  CameraFacility* _cameraFacility = nullptr;
  std::vector<std::function<void()>> _listeners;
};

// iOS without a home indicator gets the medium preset; every other phone the high one.
ResolutionPreset cameraPresetFor(double bottomInset);

}  // namespace ekyc
