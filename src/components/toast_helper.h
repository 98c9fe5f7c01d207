#pragma once

#include <QString>

namespace ekyc {

// Transient message on the root stack: a bottom sheet that closes itself after 1,200 ms.
class ToastHelper {
 public:
  static void show(const QString& message, bool error = false);
  static void showError(const QString& message) { show(message, true); }
  static bool isShowing() { return _isShowing; }

  // Tests only: a new process starts with no toast.
  static void resetForTest() { _isShowing = false; }

 private:
  static inline bool _isShowing = false;
};

}  // namespace ekyc
