#pragma once

#include <pthreadpool.h>

#include <cstdint>

#if defined(__x86_64__) || defined(__i386__)
#include <xmmintrin.h>
#endif

namespace ekyc_sdk::runtime {

// Flushes denormals to zero while it lives when the flags ask (XNNPACK's jobs do, as with
// the stock pool; an invoke does for its own thread), then puts the thread's mode back.
// Denormal results take the slow path on many cores; no model output depends on them.
class DenormalGuard {
 public:
  explicit DenormalGuard(std::uint32_t flags) {
#if defined(__x86_64__) || defined(__i386__)
    if ((flags & PTHREADPOOL_FLAG_DISABLE_DENORMALS) != 0) {
      _saved = _mm_getcsr();
      _mm_setcsr(_saved | 0x8040U);  // flush-to-zero and denormals-are-zero
      _active = true;
    }
#elif defined(__aarch64__)
    if ((flags & PTHREADPOOL_FLAG_DISABLE_DENORMALS) != 0) {
      __asm__ __volatile__("mrs %0, fpcr" : "=r"(_saved));
      const std::uint64_t flushing = _saved | (1ULL << 24);
      __asm__ __volatile__("msr fpcr, %0" : : "r"(flushing));
      _active = true;
    }
#else
    static_cast<void>(flags);
#endif
  }
  ~DenormalGuard() {
#if defined(__x86_64__) || defined(__i386__)
    if (_active) _mm_setcsr(_saved);
#elif defined(__aarch64__)
    if (_active) __asm__ __volatile__("msr fpcr, %0" : : "r"(_saved));
#endif
  }
  DenormalGuard(const DenormalGuard&) = delete;
  DenormalGuard& operator=(const DenormalGuard&) = delete;

 private:
#if defined(__aarch64__)
  std::uint64_t _saved = 0;
#else
  unsigned _saved = 0;
#endif
  bool _active = false;
};


}  // namespace ekyc_sdk::runtime
