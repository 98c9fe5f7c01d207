/*
 * Keeps one process-wide model folder behind a mutex and joins asset names to it. A new root
 * affects only paths built afterwards, so it must be set before loading starts.
 */
#include "ekyc_sdk/ai_service/model_assets.h"

#include <mutex>

namespace ekyc_sdk {
namespace {

std::mutex& rootMutex() {
  static std::mutex mutex;
  return mutex;
}

std::filesystem::path& root() {
  static std::filesystem::path current = ".";
  return current;
}

}  // namespace

void setModelRoot(std::filesystem::path newRoot) {
  std::lock_guard lock(rootMutex());
  root() = std::move(newRoot);
}

std::filesystem::path modelRoot() {
  std::lock_guard lock(rootMutex());
  return root();
}

std::filesystem::path assetPath(std::string_view asset) { return modelRoot() / asset; }

}  // namespace ekyc_sdk
