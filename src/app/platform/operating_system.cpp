#include "operating_system.h"

namespace ekyc {
namespace {

constexpr OperatingSystem buildPlatform() {
#if defined(Q_OS_IOS)
  return OperatingSystem::iOS;
#elif defined(Q_OS_ANDROID)
  return OperatingSystem::Android;
#else
  return OperatingSystem::Other;
#endif
}

std::optional<OperatingSystem>& overrideSlot() {
  static std::optional<OperatingSystem> slot;
  return slot;
}

}  // namespace

OperatingSystem currentOperatingSystem() { return overrideSlot().value_or(buildPlatform()); }

void setOperatingSystemOverride(std::optional<OperatingSystem> os) { overrideSlot() = os; }

std::optional<OperatingSystem> parseOperatingSystem(const QString& text) {
  const QString lower = text.trimmed().toLower();
  if (lower == QLatin1String("ios")) return OperatingSystem::iOS;
  if (lower == QLatin1String("android")) return OperatingSystem::Android;
  if (lower == QLatin1String("other")) return OperatingSystem::Other;
  return std::nullopt;
}

QString operatingSystemName(OperatingSystem os) {
  switch (os) {
    case OperatingSystem::iOS: return QStringLiteral("ios");
    case OperatingSystem::Android: return QStringLiteral("android");
    case OperatingSystem::Other: break;
  }
  return QStringLiteral("other");
}

}  // namespace ekyc
