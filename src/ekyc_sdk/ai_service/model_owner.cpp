/*
 * Supplies an interpreter that was either passed in or built by a background task. The task and
 * the readers share _interpreter under _mutex, and readers receive their own shared handle. A load
 * that throws a standard exception is logged and leaves the handle null.
 */
#include "ekyc_sdk/ai_service/model_owner.h"

#include "ekyc_sdk/ai_service/model_assets.h"
#include "ekyc_sdk/utils/log.h"

#include <exception>

namespace ekyc_sdk {

ModelOwner::ModelOwner(std::shared_ptr<Interpreter> interpreter, std::string asset, InterpreterOptions options)
    : _interpreter(std::move(interpreter)) {
  if (_interpreter) return;
  _loading = std::async(std::launch::async, [this, asset = std::move(asset), options] { load(asset, options); });
}

ModelOwner::~ModelOwner() {
  // The loader writes into this object; it must be done before the members go.
  if (_loading.valid()) _loading.wait();
}

void ModelOwner::load(const std::string& asset, InterpreterOptions options) {
  try {
    auto interpreter = std::make_shared<Interpreter>(Model::fromFile(assetPath(asset)), options);
    // Locked only for the assignment, after the slow construction, so interpreter() does not block
    // while the model loads.
    std::lock_guard lock(_mutex);
    _interpreter = std::move(interpreter);
  } catch (const std::exception& error) {
    logLine(std::string("Error while creating interpreter: ") + error.what());
  }
}

std::shared_ptr<Interpreter> ModelOwner::interpreter() const {
  std::lock_guard lock(_mutex);
  return _interpreter;
}

bool ModelOwner::waitForLoad(std::chrono::milliseconds timeout) const {
  // The future is invalid when an interpreter was passed in, so that case returns true at once.
  return !_loading.valid() || _loading.wait_for(timeout) == std::future_status::ready;
}

std::shared_ptr<Interpreter> ModelOwner::interpreterOrLog() const {
  auto current = interpreter();
  if (!current) logLine("Interpreter not initialized");
  return current;
}

}  // namespace ekyc_sdk
