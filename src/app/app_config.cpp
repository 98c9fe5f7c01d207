#include "app_config.h"

#include "build_config.h"
#include "build_context.h"
#include "log.h"
#include "platform/operating_system.h"

#include <algorithm>
#include <stdexcept>

namespace ekyc {
namespace {

bool isHexDigits(const QString& text) {
  return std::all_of(text.cbegin(), text.cend(), [](QChar c) {
    const char16_t u = c.unicode();
    return (u >= '0' && u <= '9') || (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F');
  });
}

QString describe(const std::optional<QString>& value) { return value ? *value : QStringLiteral("null"); }
QString describe(const std::optional<double>& value) {
  return value ? QString::number(*value) : QStringLiteral("null");
}

}  // namespace

AppConfig& AppConfig::instance() {
  static AppConfig _shared;
  return _shared;
}

void AppConfig::setConfig(std::optional<QString> logo, std::optional<QString> color,
                          std::optional<QString> deviceType, std::optional<QString> partnerCode,
                          std::optional<QString> referralCode, std::optional<QString> campaignId,
                          std::optional<double> logoRatio, std::optional<QString> env) {
  if (!logo || !logo->startsWith(QLatin1String("http"))) logo = defaultLogoUrl();
  _logo = std::move(logo);
  _color = std::move(color);
  _deviceType = std::move(deviceType);
  _partnerCode = std::move(partnerCode);
  _referralCode = std::move(referralCode);
  _campaignId = std::move(campaignId);
  _logoRatio = logoRatio;
  _env = std::move(env);

  appLog(QStringLiteral("SET-CONFIG\n_logo=%1;\n_color=%2;\n_deviceType=%3;\n_partnerCode=%4;\n"
                        "_referralCode=%5;\n_campaignId=%6;\n_logoRatio=%7;\n_env=%8;")
             .arg(describe(_logo), describe(_color), describe(_deviceType), describe(_partnerCode),
                  describe(_referralCode), describe(_campaignId), describe(_logoRatio), describe(_env)));
  for (const auto& listener : _listeners) listener();
}

Argb AppConfig::getColor() const {
  if (!_color) return kFallbackGreen;
  try {
    return _getColorFromHex(*_color);
  } catch (const std::exception& error) {
    appLog(QString::fromUtf8(error.what()));
    return kFallbackGreen;
  }
}

Argb AppConfig::_getColorFromHex(const QString& text) {
  QString hex = text;
  hex.remove(QLatin1Char('#'));
  if (hex.size() == 6) hex.prepend(QLatin1String("FF"));
  if (hex.size() != 8) return kFallbackGreen;
  bool ok = false;
  const uint value = hex.toUInt(&ok, 16);
  // toUInt also takes a sign or blanks; a colour text must be hex digits only.
  if (!ok || !isHexDigits(hex)) {
    throw std::invalid_argument(QStringLiteral("FormatException: Invalid radix-16 number (at character 1) 0x%1").arg(hex).toStdString());
  }
  return value;
}

BackendEnvironment AppConfig::environment() const {
  if (_env == QLatin1String("dev")) return BackendEnvironment::Dev;
  if (_env == QLatin1String("pilot")) return BackendEnvironment::Pilot;
  return BackendEnvironment::Prod;
}

QString AppConfig::defaultLogoUrl() const {
  return _defaultLogoUrl.value_or(QString::fromUtf8(build_config::kDefaultLogoUrl));
}

BuildContext& AppConfig::getBuildContext() const {
  if (!_buildContext) throw std::logic_error("AppConfig: the build context is read before the home screen was built");
  return *_buildContext;
}

std::unique_ptr<CameraController> AppConfig::getCameraController(const CameraDescription& camera) const {
  if (!_cameraFacility) throw std::logic_error("AppConfig: no camera facility is installed");
  const double inset = _buildContext ? _buildContext->bottomInset() : 0.0;
  return _cameraFacility->createController(camera, cameraPresetFor(inset), /*enableAudio=*/false);
}

ResolutionPreset cameraPresetFor(double bottomInset) {
  if (currentOperatingSystem() == OperatingSystem::iOS && !(bottomInset > 0)) return ResolutionPreset::Medium;
  return ResolutionPreset::High;
}

void AppConfig::resetForTest() {
  _logo.reset();
  _color.reset();
  _deviceType.reset();
  _partnerCode.reset();
  _referralCode.reset();
  _campaignId.reset();
  _logoRatio.reset();
  _env.reset();
  _defaultLogoUrl.reset();
}

}  // namespace ekyc
