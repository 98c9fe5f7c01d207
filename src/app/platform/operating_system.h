#pragma once

#include <QString>

#include <optional>

namespace ekyc {

// The phone system the flow behaves for: headers, the back action, camera rotation and
// the head-turn sign differ between them. Defaults to the build platform; the desktop
// run and tests override it.
enum class OperatingSystem { iOS, Android, Other };

OperatingSystem currentOperatingSystem();
void setOperatingSystemOverride(std::optional<OperatingSystem> os);

std::optional<OperatingSystem> parseOperatingSystem(const QString& text);  // "ios", "android", "other"
QString operatingSystemName(OperatingSystem os);

}  // namespace ekyc
