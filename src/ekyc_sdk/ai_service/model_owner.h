#pragma once

#include "ekyc_sdk/runtime/interpreter.h"

#include <chrono>
#include <future>
#include <memory>
#include <mutex>
#include <string>

namespace ekyc_sdk {

// Holds one model's interpreter: loads it from an asset without blocking the constructor's
// caller, or takes one that another owner created (a worker sharing it). Until it is set,
// interpreterOrLog() logs "Interpreter not initialized" and gives nothing.
class ModelOwner {
 public:
  // With an interpreter it uses that one; without, it starts loading the asset.
  ModelOwner(std::shared_ptr<Interpreter> interpreter, std::string asset, InterpreterOptions options);
  ~ModelOwner();
  ModelOwner(const ModelOwner&) = delete;
  ModelOwner& operator=(const ModelOwner&) = delete;

  // The shared handle; null until loaded, and for good when the load failed.
  std::shared_ptr<Interpreter> interpreter() const;
  // True once no load is pending (whether it succeeded or not).
  bool waitForLoad(std::chrono::milliseconds timeout) const;

 protected:
  std::shared_ptr<Interpreter> interpreterOrLog() const;

 private:
  void load(const std::string& asset, InterpreterOptions options);

  mutable std::mutex _mutex;
  std::shared_ptr<Interpreter> _interpreter;
  std::future<void> _loading;
};

}  // namespace ekyc_sdk
