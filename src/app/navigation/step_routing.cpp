/*
 * Maps a reported step code to the screen to open. Both entry points settle the empty code
 * themselves and leave the others to routeForCode, whose empty optional means that no screen
 * matches.
 */
#include "step_routing.h"

#include "../screen_routes.h"

namespace ekyc {
namespace {

StepRoute stepTwo(const QString& lastStep) {
  return {QString::fromLatin1(route_name::kStepTwo), {{QStringLiteral("lastStep"), lastStep}}};
}
StepRoute screen(const char* name) { return {QString::fromLatin1(name), {}}; }

// The rows both routings share; the empty code is decided by the caller.
std::optional<StepRoute> routeForCode(const QString& code) {
  // The first character alone decides for 1 and 2, while codes under 3 and 4 must match exactly,
  // so 3-4 leads nowhere.
  if (code.startsWith(QLatin1Char('1'))) return stepTwo(QString());
  if (code.startsWith(QLatin1Char('2'))) return screen(route_name::kStepThree);
  if (code == QLatin1String("3-0") || code == QLatin1String("3-1") || code == QLatin1String("3-2")) {
    return screen(route_name::kStepThree);
  }
  if (code == QLatin1String("3-3")) return screen(route_name::kStepFourPointOne);
  if (code == QLatin1String("4-1") || code == QLatin1String("4-2")) return screen(route_name::kStepFourPointTwo);
  return std::nullopt;
}

}  // namespace

std::optional<StepRoute> routeAfterOtp(const QString& lastStep, const QString& type) {
  // Tested before the code, so " special " with 4-1 opens step 2 carrying 4-1.
  if (type.trimmed().toUpper() == QLatin1String("SPECIAL")) return stepTwo(lastStep);
  if (lastStep.isEmpty()) return stepTwo(QString());
  return routeForCode(lastStep);
}

std::optional<StepRoute> routeFromStepTwo(const QString& lastStep) {
  if (lastStep.isEmpty()) return screen(route_name::kStepThree);
  return routeForCode(lastStep);
}

}  // namespace ekyc
