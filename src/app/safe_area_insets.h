#pragma once

#include <QObject>

namespace ekyc {

// The parts of the screen the system draws over, in points: the status bar or notch at
// the top, the home indicator at the bottom. Screens that lay out inside the safe area bind
// to these; a host whose insets change (a rotation, a call banner) sets them again.
class SafeAreaInsets : public QObject {
  Q_OBJECT
  Q_PROPERTY(double top READ top NOTIFY changed)
  Q_PROPERTY(double bottom READ bottom NOTIFY changed)

 public:
  using QObject::QObject;

  double top() const { return _top; }
  double bottom() const { return _bottom; }

  void setInsets(double top, double bottom) {
    if (top == _top && bottom == _bottom) return;
    _top = top;
    _bottom = bottom;
    emit changed();
  }

 signals:
  void changed();

 private:
  double _top = 0;
  double _bottom = 0;
};

}  // namespace ekyc
