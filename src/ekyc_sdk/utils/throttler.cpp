#include "ekyc_sdk/utils/throttler.h"

namespace ekyc_sdk {

Throttler::Throttler(int milliseconds, Clock clock) : _milliseconds(milliseconds), _clock(std::move(clock)) {}

void Throttler::run(const std::function<void()>& action) {
  const auto now = _clock();
  if (_lastAccepted && now - *_lastAccepted < std::chrono::milliseconds(_milliseconds)) return;
  _lastAccepted = now;
  action();
}

void Throttler::dispose() { _lastAccepted.reset(); }

}  // namespace ekyc_sdk
