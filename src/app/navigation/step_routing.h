#pragma once

#include <QString>
#include <QVariantMap>

#include <optional>

namespace ekyc {

// A screen to open by name, with its arguments.
struct StepRoute {
  QString screen;
  QVariantMap arguments;

  bool operator==(const StepRoute&) const = default;
};

// Where an applicant continues, from the step code the backend reports.
// After the step 1 OTP: a "SPECIAL" application goes back to step 2 with its code, an
// empty code opens step 2. None: the code leads nowhere and the applicant stays.
std::optional<StepRoute> routeAfterOtp(const QString& lastStep, const QString& type);
// Once step 2 has settled the account number: an empty code goes on to step 3.
std::optional<StepRoute> routeFromStepTwo(const QString& lastStep);

}  // namespace ekyc
