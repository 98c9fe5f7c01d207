#pragma once

#include <QObject>

namespace ekyc {

// The global loading overlay: while shown it covers the whole screen with a progress
// indicator and the system back action does nothing.
class LoadingOverlay : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool shown READ isShown NOTIFY shownChanged)

 public:
  using QObject::QObject;

  bool isShown() const { return _shown; }
  Q_INVOKABLE void show() { setShown(true); }
  Q_INVOKABLE void hide() { setShown(false); }

 signals:
  void shownChanged();

 private:
  void setShown(bool shown) {
    if (_shown == shown) return;
    _shown = shown;
    emit shownChanged();
  }
  bool _shown = false;
};

}  // namespace ekyc
