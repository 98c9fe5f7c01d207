#pragma once

#include "ui_driver.h"

#include <QString>

namespace ekyc::testing {

// Scrolls every list or page that holds the item so that the whole item is on screen, as a
// finger would before tapping it. False when no visible item has that objectName.
bool scrollIntoView(UiDriver& driver, const QString& objectName);
// Scrolls the item into view, then taps it.
bool tapInView(UiDriver& driver, const QString& objectName);

}  // namespace ekyc::testing
