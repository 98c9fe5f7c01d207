#pragma once

#include "ui_driver.h"
#include "walk_step_two.h"

#include <QString>

#include <functional>
#include <optional>

namespace ekyc::flow {

struct WalkOptions {
  QString screenshotDir;
  QString phone = QStringLiteral("0912345678");
  QString idNumber = QStringLiteral("079203001234");
  QString otp;  // the reference backend's development code
  int stepTimeoutMs = 20000;
  // How to settle the account number when the step code leads to step 2; none stops there.
  std::optional<StepTwoWay> stepTwoWay;
  QString tailNumber = QStringLiteral("686");
  QString tailRange = QStringLiteral("3-6");  // the range the digits choose
  // Photograph both ID card sides when the walk reaches the step 3 introduction.
  bool walkCards = false;
  // Photo files of the card sides, held in the card window; empty: the generated samples.
  QString cardFront;
  QString cardBack;
  // Where the card walk writes what a camera screen said to a capture it did not take.
  std::function<void(const QString&)> note;
};

// "<dir>/<NN>_<name>.png".
QString screenshotPath(const QString& dir, int number, const QString& name);
// Lets the screen settle, then saves screenshotPath(...) and logs where it went.
bool saveScreenshot(testing::UiDriver& driver, const QString& dir, int number, const QString& name);

// Walks from step 1 through the OTP (and step 2 when the step code leads there) as an
// applicant would, one screenshot per screen.
// Returns an empty text when it got through, otherwise what went wrong.
QString walkStepOneAndOtp(testing::UiDriver& driver, const WalkOptions& options);

}  // namespace ekyc::flow
