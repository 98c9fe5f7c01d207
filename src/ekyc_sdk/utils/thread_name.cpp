#include "ekyc_sdk/utils/thread_name.h"

#include <pthread.h>

#include <array>

namespace ekyc_sdk {
namespace {

constexpr std::size_t kSystemNameBytes = 16;  // with the terminating zero

}  // namespace

void setCurrentThreadName(std::string_view name) {
  const std::string fitted(name.substr(0, kSystemNameBytes - 1));
#if defined(__APPLE__)
  pthread_setname_np(fitted.c_str());
#else
  pthread_setname_np(pthread_self(), fitted.c_str());
#endif
}

std::string currentThreadName() {
  std::array<char, kSystemNameBytes> buffer{};
  if (pthread_getname_np(pthread_self(), buffer.data(), buffer.size()) != 0) return {};
  return buffer.data();
}

}  // namespace ekyc_sdk
