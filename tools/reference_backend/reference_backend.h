#pragma once

#include "backend_config.h"
#include "scenarios.h"

#include <memory>
#include <thread>

namespace ekyc::backend {

struct BackendParts;

// The embedded default backend: the endpoints of the eKYC flow over HTTP, state in SQLite.
class ReferenceBackend {
 public:
  explicit ReferenceBackend(BackendConfig config);  // finalises the config; throws on a bad one
  ~ReferenceBackend();
  ReferenceBackend(const ReferenceBackend&) = delete;
  ReferenceBackend& operator=(const ReferenceBackend&) = delete;

  int bind();    // binds the configured port (0: a free one) and returns it
  void serve();  // answers requests until stop()
  int start();   // bind() and serve() on a background thread
  void stop();

  int port() const { return port_; }
  const BackendConfig& config() const { return config_; }
  ScenarioControls& scenarios();
  int expireOldLeads();  // what the periodic expiry does, at once; the leads started again

 private:
  void installHandlers();

  BackendConfig config_;
  std::unique_ptr<BackendParts> parts_;
  int port_ = 0;
  std::thread thread_;
};

}  // namespace ekyc::backend
