#include "scroll_into_view.h"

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

}  // namespace

bool scrollIntoView(UiDriver& driver, const QString& objectName) {
  QQuickItem* item = driver.find(objectName);
  if (!item) return false;
  for (QQuickItem* ancestor = item->parentItem(); ancestor; ancestor = ancestor->parentItem()) {
    if (!ancestor->inherits("QQuickFlickable")) continue;
    auto* content = ancestor->property("contentItem").value<QQuickItem*>();
    if (!content) continue;
    const QPointF origin = item->mapToItem(content, QPointF(0, 0));
    reveal(ancestor, "contentY", "contentHeight", ancestor->height(), origin.y(), item->height());
    reveal(ancestor, "contentX", "contentWidth", ancestor->width(), origin.x(), item->width());
  }
  driver.pump(0);
  return true;
}

bool tapInView(UiDriver& driver, const QString& objectName) {
  return scrollIntoView(driver, objectName) && driver.tap(objectName);
}

}  // namespace ekyc::testing
