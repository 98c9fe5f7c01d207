#pragma once

#include <sched.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace ekyc_sdk::bench {

// Every thread of this process held on one core while it lives (the old masks come back
// after): what an interpreter's threads get on a phone whose other cores are busy.
class OneCore {
 public:
  explicit OneCore(int core) {
    cpu_set_t only;
    CPU_ZERO(&only);
    CPU_SET(core, &only);
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
      const pid_t thread = std::stoi(task.path().filename().string());
      cpu_set_t old;
      CPU_ZERO(&old);
      if (sched_getaffinity(thread, sizeof old, &old) != 0) continue;
      if (sched_setaffinity(thread, sizeof only, &only) == 0) _saved.emplace_back(thread, old);
    }
  }
  ~OneCore() {
    for (auto& [thread, old] : _saved) sched_setaffinity(thread, sizeof old, &old);
  }
  OneCore(const OneCore&) = delete;
  OneCore& operator=(const OneCore&) = delete;

 private:
  std::vector<std::pair<pid_t, cpu_set_t>> _saved;
};

}  // namespace ekyc_sdk::bench
