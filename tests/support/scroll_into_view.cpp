#include "scroll_into_view.h"

#include <QQuickItem>
#include <QQuickWindow>

#include <algorithm>

namespace ekyc::testing {
namespace {

// Moves one scrolling axis so that [start, start + extent) of the content is in view.
void reveal(QQuickItem* flickable, const char* position, const char* contentExtent, double viewExtent,
            double start, double extent) {
  const double current = flickable->property(position).toDouble();
  const double maximum = std::max(0.0, flickable->property(contentExtent).toDouble() - viewExtent);
  double wanted = current;
  if (start < current) wanted = start - 8;
  else if (start + extent > current + viewExtent) wanted = start + extent - viewExtent + 8;
  flickable->setProperty(position, std::clamp(wanted, 0.0, maximum));
}

void revealInEveryFlickable(QQuickItem* item) {
  for (QQuickItem* ancestor = item->parentItem(); ancestor; ancestor = ancestor->parentItem()) {
    if (!ancestor->inherits("QQuickFlickable")) continue;
    auto* content = ancestor->property("contentItem").value<QQuickItem*>();
    if (!content) continue;
    const QPointF origin = item->mapToItem(content, QPointF(0, 0));
    reveal(ancestor, "contentY", "contentHeight", ancestor->height(), origin.y(), item->height());
    reveal(ancestor, "contentX", "contentWidth", ancestor->width(), origin.x(), item->width());
  }
}

bool insideWindow(QQuickItem* item) {
  const QQuickWindow* window = item->window();
  if (!window) return true;
  const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
  return centre.x() >= 0 && centre.y() >= 0 && centre.x() < window->width() && centre.y() < window->height();
}

}  // namespace

bool scrollIntoView(UiDriver& driver, const QString& objectName) {
  // A row that has just appeared may sit below a content height the layout has not grown yet:
  // reveal again once the layout has caught up.
  for (int attempt = 0; attempt < 10; ++attempt) {
    QQuickItem* item = driver.find(objectName);
    if (!item) return false;
    revealInEveryFlickable(item);
    driver.pump(0);
    if (insideWindow(item)) return true;
    driver.pump(50);
  }
  return true;
}

bool tapInView(UiDriver& driver, const QString& objectName) {
  return scrollIntoView(driver, objectName) && driver.tap(objectName);
}

}  // namespace ekyc::testing
