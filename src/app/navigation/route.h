#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QVariantMap>

#include <functional>

namespace ekyc {

enum class RouteKind { Page, Dialog, BottomSheet };

// One entry of the root navigation stack: a page, a dialog or a bottom sheet.
struct Route {
  QString name;
  QUrl source;                     // the QML view
  QObject* screenState = nullptr;  // the screen's C++ state; the navigator owns it once pushed
  QVariantMap properties;          // further initial properties of the view
  RouteKind kind = RouteKind::Page;
  bool dismissible = true;         // dialogs and sheets: a tap outside or back closes them
  bool seeThrough = false;         // pages: a translucent one leaves what lies beneath on screen
  std::function<void()> onClosed;  // runs after the entry left the stack, whatever closed it
  // Pages: the system back on this page runs this and the page stays (an end of the flow).
  std::function<void()> onBack;
};

// A page's back action that runs one of its screen state's own operations (what its visible
// back or cancel control does), and nothing once that state is gone.
template <typename State>
std::function<void()> backRunning(State* state, void (State::*operation)()) {
  return [guard = QPointer<State>(state), operation] {
    if (guard) (guard.data()->*operation)();
  };
}

// Builds a route from the arguments a caller passes by name.
using RouteFactory = std::function<Route(const QVariantMap& arguments)>;

}  // namespace ekyc
