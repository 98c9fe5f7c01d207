#pragma once

#include <QString>

#include <functional>

namespace ekyc {

// Transient message on the root stack: a bottom sheet that closes itself after 1,200 ms.
class ToastHelper {
 public:
  static void show(const QString& message, bool error = false);
  static void showError(const QString& message) { show(message, true); }
  static bool isShowing() { return _isShowing; }

  // Tests only: a new process starts with no toast.
  static void resetForTest() {
    _isShowing = false;
    _observerForTest = {};
  }
  // Tests only: sees every message with its look (error or plain) as it is shown.
  static void setObserverForTest(std::function<void(const QString& message, bool error)> observer) {
    _observerForTest = std::move(observer);
  }

 private:
  static inline bool _isShowing = false;
  static inline std::function<void(const QString&, bool)> _observerForTest;
};

}  // namespace ekyc
