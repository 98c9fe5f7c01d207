#pragma once

#include <QPointF>
#include <QString>
#include <QVariant>

#include <functional>

class QQuickItem;
class QQuickWindow;

namespace ekyc {

class EKycModule;

// Drives a running module the way a finger would, headless: items are found by their
// objectName, tapped, typed into and read; screenshots are PNGs. For UI tests of the
// module and of host apps (ekyc_automation.h in C). Screen thread only.
class ScreenAutomation {
 public:
  explicit ScreenAutomation(const EKycModule* module = nullptr) : _module(module) {}
  virtual ~ScreenAutomation() = default;

  QQuickWindow* window() const;
  // The visible item with this objectName that stands highest on the stack; null if none.
  QQuickItem* find(const QString& objectName) const;
  bool tap(const QString& objectName);
  bool tapItem(QQuickItem* item);
  bool tapAt(QPointF scenePoint);
  // A tap on the bottom corner, where screens keep no control: takes the focus away.
  bool tapOutside();
  // Taps the field to focus it, then types the text key by key.
  bool type(const QString& objectName, const QString& text);
  // One key press and release on whatever has the focus.
  void pressKey(Qt::Key key);
  QVariant property(const QString& objectName, const char* name) const;

  // Runs the event loop until the condition holds or the bound passes (stretched by
  // EKYC_AUTOMATION_WAIT_SCALE where it is set).
  bool waitFor(const std::function<bool()>& condition, int timeoutMs = 5000);
  bool waitForItem(const QString& objectName, int timeoutMs = 5000);
  // Runs the event loop for a while (lets timers and queued replies through).
  void pump(int milliseconds = 20);

  bool screenshot(const QString& path);

 protected:
  void attach(const EKycModule* module) { _module = module; }

 private:
  const EKycModule* _module;
};

}  // namespace ekyc
