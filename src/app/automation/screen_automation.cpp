#include "screen_automation.h"

#include "../ekyc_module.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

namespace ekyc {
namespace {

void collect(QQuickItem* item, const QString& objectName, QList<QQuickItem*>& found) {
  if (!item) return;
  if (item->objectName() == objectName && item->isVisible()) found << item;
  for (QQuickItem* child : item->childItems()) collect(child, objectName, found);
}

}  // namespace

QQuickWindow* ScreenAutomation::window() const { return _module ? _module->window() : nullptr; }

QQuickItem* ScreenAutomation::find(const QString& objectName) const {
  if (!window()) return nullptr;
  QList<QQuickItem*> found;
  collect(window()->contentItem(), objectName, found);
  return found.isEmpty() ? nullptr : found.constLast();
}

bool ScreenAutomation::tapAt(QPointF scenePoint) {
  if (!window()) return false;
  QTest::mouseClick(window(), Qt::LeftButton, Qt::NoModifier, scenePoint.toPoint());
  pump(0);
  return true;
}

bool ScreenAutomation::tapOutside() { return window() && tapAt(QPointF(8, window()->height() - 8)); }

bool ScreenAutomation::tapItem(QQuickItem* item) {
  if (!item) return false;
  return tapAt(item->mapToScene(QPointF(item->width() / 2, item->height() / 2)));
}

bool ScreenAutomation::tap(const QString& objectName) { return tapItem(find(objectName)); }

bool ScreenAutomation::type(const QString& objectName, const QString& text) {
  if (!tap(objectName)) return false;
  // The tap may have made the screen anew (a field left, its check notified): look again.
  QQuickItem* item = find(objectName);
  if (!item) return false;
  item->forceActiveFocus();
  for (const QChar character : text) {
    // Latin letters and digits keep their key code; anything else arrives as text only.
    const int key = character.toUpper().unicode() < 0x80 ? character.toUpper().unicode() : int(Qt::Key_unknown);
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(character));
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(character));
    QCoreApplication::sendEvent(window(), &press);
    QCoreApplication::sendEvent(window(), &release);
  }
  pump(0);
  return true;
}

void ScreenAutomation::pressKey(Qt::Key key) {
  if (!window()) return;
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
  QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
  QCoreApplication::sendEvent(window(), &press);
  QCoreApplication::sendEvent(window(), &release);
  pump(0);
}

QVariant ScreenAutomation::property(const QString& objectName, const char* name) const {
  QQuickItem* item = find(objectName);
  return item ? item->property(name) : QVariant();
}

namespace {

// EKYC_AUTOMATION_WAIT_SCALE (a whole number, 1 to 20) stretches every bound: under an emulator
// (the arm64 tests under qemu) the same steps take several times as long.
qint64 waitScale() {
  static const qint64 scale = [] {
    bool ok = false;
    const int value = qEnvironmentVariableIntValue("EKYC_AUTOMATION_WAIT_SCALE", &ok);
    return ok && value >= 1 && value <= 20 ? value : 1;
  }();
  return scale;
}

}  // namespace

bool ScreenAutomation::waitFor(const std::function<bool()>& condition, int timeoutMs) {
  QDeadlineTimer deadline(timeoutMs * waitScale());
  while (!condition()) {
    if (deadline.hasExpired()) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QTest::qWait(5);
  }
  return true;
}

bool ScreenAutomation::waitForItem(const QString& objectName, int timeoutMs) {
  return waitFor([&] { return find(objectName) != nullptr; }, timeoutMs);
}

void ScreenAutomation::pump(int milliseconds) {
  QCoreApplication::processEvents();
  if (milliseconds > 0) QTest::qWait(milliseconds);
  QCoreApplication::processEvents();
}

bool ScreenAutomation::screenshot(const QString& path) {
  if (!window()) return false;
  const QImage image = window()->grabWindow();
  QDir().mkpath(QFileInfo(path).absolutePath());
  return !image.isNull() && image.save(path);
}

}  // namespace ekyc
