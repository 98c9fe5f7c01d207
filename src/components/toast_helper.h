#pragma once

#include <QSet>
#include <QString>

#include <functional>

namespace ekyc {

// Transient message on the root stack: a bottom sheet that closes itself after 1,200 ms.
// Toasts can stack (the request layer and a notifier may both speak); each one's timer
// closes that toast only, and isShowing holds while any of them is open.
class ToastHelper {
 public:
  static void show(const QString& message, bool error = false);
  static void showError(const QString& message) { show(message, true); }
  static bool isShowing() { return !_openToasts.isEmpty(); }

  // Tests only: a new process starts with no toast.
  static void resetForTest() {
    _openToasts.clear();
    _observerForTest = {};
  }
  // Tests only: sees every message with its look (error or plain) as it is shown.
  static void setObserverForTest(std::function<void(const QString& message, bool error)> observer) {
    _observerForTest = std::move(observer);
  }

 private:
  static inline QSet<int> _openToasts;
  static inline int _nextToast = 1;
  static inline std::function<void(const QString&, bool)> _observerForTest;
};

}  // namespace ekyc
