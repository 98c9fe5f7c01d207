#include "lead_expiry.h"

#include "lead_progress.h"
#include "lead_restart.h"
#include "lead_views.h"
#include "time_text.h"
#include "uploads.h"

#include <algorithm>

namespace ekyc::backend {

LeadExpiry::LeadExpiry(BackendContext& context) : context_(context) {
  const auto ttl = std::chrono::duration_cast<std::chrono::milliseconds>(context_.config.leadTtl);
  const auto interval = std::clamp<std::chrono::milliseconds>(ttl / 4, std::chrono::seconds(1), std::chrono::minutes(10));
  thread_ = std::thread([this, interval] {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
      lock.unlock();
      try {
        expireNow();
      } catch (const std::exception& e) {
        context_.logger.write(Logger::kError, std::string("lead expiry: ") + e.what());
      }
      lock.lock();
      wake_.wait_for(lock, interval, [this] { return stopping_; });
    }
  });
}

LeadExpiry::~LeadExpiry() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

int LeadExpiry::expireNow() {
  const auto now = context_.config.clock();
  const auto cutoff = isoTime(now - context_.config.leadTtl);
  int expired = 0;
  for (const auto id : context_.storage.unfinishedLeadsUntouchedSince(cutoff)) {
    std::filesystem::path setAside;
    {
      std::lock_guard lock(context_.stateMutex);
      auto lead = context_.storage.leadById(id);
      // Touched or opened since the list was made: it stays.
      if (!lead || lead->status == kCompletedStatus || lead->lastStep.empty() || !(lead->updatedAt < cutoff)) continue;
      const auto& p = lead->profile;
      startLeadAgain(context_.storage, *lead,
                     freshProfile(context_.data, lead->pid, profileText(p, "channel"), profileText(p, "partnerCode")));
      saveLead(context_.storage, *lead, now);
      setAside = setAsideUploads(context_.uploadsDir, id, context_.budget);
    }
    removeSetAside(setAside);
    context_.logger.write(Logger::kStart, "lead " + std::to_string(id) + " expired: untouched since before " + cutoff);
    ++expired;
  }
  return expired;
}

}  // namespace ekyc::backend
