#pragma once

#include "ui_driver.h"

#include <QString>

namespace ekyc::flow {

struct WalkOptions {
  QString screenshotDir;
  QString phone = QStringLiteral("0912345678");
  QString idNumber = QStringLiteral("079203001234");
  QString otp;  // the reference backend's development code
  int stepTimeoutMs = 20000;
};

// Lets the screen settle, then saves "<dir>/<NN>_<name>.png" and logs where it went.
bool saveScreenshot(testing::UiDriver& driver, const QString& dir, int number, const QString& name);

// Walks from step 1 through the OTP as an applicant would, one screenshot per screen.
// Returns an empty text when it got through, otherwise what went wrong.
QString walkStepOneAndOtp(testing::UiDriver& driver, const WalkOptions& options);

}  // namespace ekyc::flow
