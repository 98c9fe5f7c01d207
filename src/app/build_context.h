#pragma once

namespace ekyc {

class Navigator;

// The root screen's context: where toasts and root-level navigation go, and the screen
// metrics some decisions need (banner height, camera preset).
class BuildContext {
 public:
  virtual ~BuildContext() = default;
  virtual Navigator& navigator() = 0;
  virtual double screenWidth() const = 0;
  virtual double screenHeight() const = 0;
  virtual double topInset() const = 0;     // status bar or notch, points
  virtual double bottomInset() const = 0;  // home-indicator area, 0 on phones without one
};

}  // namespace ekyc
