#pragma once

#include "backend_context.h"

#include <condition_variable>
#include <mutex>
#include <thread>

namespace ekyc::backend {

// Unfinished leads nobody has touched for the configured time start again: their pictures
// and video are removed and what was gathered goes, as a bank lets an abandoned application
// lapse. Runs at start and then every quarter of that time (at most every ten minutes).
class LeadExpiry {
 public:
  explicit LeadExpiry(BackendContext& context);
  ~LeadExpiry();
  LeadExpiry(const LeadExpiry&) = delete;
  LeadExpiry& operator=(const LeadExpiry&) = delete;

  int expireNow();  // the leads started again

 private:
  BackendContext& context_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace ekyc::backend
