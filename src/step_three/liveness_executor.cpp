#include "liveness_executor.h"

#include "ekyc_sdk/ai_service/model_assets.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <filesystem>

namespace ekyc {

ekyc_sdk::Executor screenThreadExecutor() {
  return [](std::function<void()> task) {
    // The application object lives until the flow's last worker has been joined.
    if (QCoreApplication* app = QCoreApplication::instance()) {
      QMetaObject::invokeMethod(app, std::move(task), Qt::QueuedConnection);
    }
  };
}

void ensureLivenessModelRoot() {
  std::error_code error;
  if (std::filesystem::exists(ekyc_sdk::assetPath(ekyc_sdk::kFaceDetectorAsset), error)) return;
  ekyc_sdk::setModelRoot(EKYC_MODEL_ASSET_ROOT);
}

}  // namespace ekyc
