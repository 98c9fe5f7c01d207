#pragma once

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>

namespace ekyc_sdk::runtime {

// A folded PRELU on 8 values as a kernel stores them: each negative one times its channel's
// slope (the sign bit chooses, as XNNPACK's PReLU does).
__attribute__((target("avx2"), always_inline)) inline __m256 applySlopes(__m256 values, const float* slopes) {
  return _mm256_blendv_ps(values, _mm256_mul_ps(values, _mm256_loadu_ps(slopes)), values);
}

}  // namespace ekyc_sdk::runtime

#endif
