#pragma once

#include <QObject>

namespace ekyc {

// Base of every step's state object: listening screens rebuild on `changed`.
class ChangeNotifier : public QObject {
  Q_OBJECT
  Q_PROPERTY(int revision READ revision NOTIFY changed)

 public:
  using QObject::QObject;

  // Bumped on every notify, so a QML binding on `revision` re-evaluates.
  int revision() const { return _revision; }

  void notifyListeners() {
    ++_revision;
    emit changed();
  }

 signals:
  void changed();

 private:
  int _revision = 0;
};

}  // namespace ekyc
