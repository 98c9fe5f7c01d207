#pragma once

#include <QObject>

#include <functional>

namespace ekyc {

// Whether the app is in the foreground, as screens see it: Qt's application state
// (QGuiApplication::applicationStateChanged), or a simulated one (desktop run, tests).
// Screen thread only; made on first use, after the application object.
class AppLifecycle : public QObject {
  Q_OBJECT

 public:
  static AppLifecycle& instance();

  Qt::ApplicationState state() const { return _state; }
  // As if the system had changed the state (the desktop has no background of its own).
  void simulate(Qt::ApplicationState state) { setState(state); }

 signals:
  void stateChanged(Qt::ApplicationState state);

 private:
  AppLifecycle();
  void setState(Qt::ApplicationState state);

  Qt::ApplicationState _state = Qt::ApplicationActive;
};

// For a screen that owns a camera: runs `release` when the app leaves the foreground
// (inactive, hidden or suspended) and `reopen` when it comes back, only after a release
// it made, once per round trip. Lives as long as the screen's state.
class CameraLifecycleHook : public QObject {
  Q_OBJECT

 public:
  CameraLifecycleHook(std::function<void()> release, std::function<void()> reopen, QObject* parent = nullptr);

 private:
  void stateChanged(Qt::ApplicationState state);

  std::function<void()> _release;
  std::function<void()> _reopen;
  bool _released = false;
};

}  // namespace ekyc
