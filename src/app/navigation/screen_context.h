#pragma once

#include "navigator.h"

#include <QPointer>

namespace ekyc {

// Where a screen stands: the root stack and the screen's own entry on it. Notifiers get it
// from the screen that calls them, so they can replace or close exactly that screen.
struct ScreenContext {
  QPointer<Navigator> navigator;
  int routeId = 0;

  // The context of the screen whose state this is.
  static ScreenContext of(Navigator* navigator, const QObject* screenState) {
    return {navigator, navigator ? navigator->idOfScreenState(screenState) : 0};
  }

  explicit operator bool() const { return !navigator.isNull(); }
  // False once the screen has left the stack: a reply that arrives for it then changes nothing.
  bool isOnStack() const { return navigator && navigator->contains(routeId); }
  // Closes this screen wherever it stands; what lies above it stays.
  bool close() const { return navigator && navigator->dismiss(routeId); }
};

}  // namespace ekyc
