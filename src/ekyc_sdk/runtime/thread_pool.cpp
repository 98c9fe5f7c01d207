// The runtime's thread pool, behind the pthreadpool interface XNNPACK's operators call.
//
// The stock pool spins for up to a million pauses, in its workers and in the caller, before
// it sleeps: with more threads than free cores, a spinning thread holds the core the thread
// it waits for needs, and one invoke takes hundreds of times longer. Here:
// - the caller runs items itself and takes the ones no worker has taken; when it runs out,
//   a worker that has not joined yet is shut out, so the caller never waits for a thread
//   that has no core;
// - an idle worker spins for a few microseconds (yielding its core to anyone who wants it)
//   and then sleeps on the job word.
#include "ekyc_sdk/runtime/thread_pool.h"

#include "ekyc_sdk/runtime/denormal_guard.h"

#include <pthreadpool.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#if defined(__linux__)
#include <sched.h>
#endif
#if defined(__x86_64__) || defined(__i386__)
#include <xmmintrin.h>
#endif

namespace ekyc_sdk::runtime {

std::size_t usableCores() {
#if defined(__linux__)
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(CPU_COUNT(&set), 1);
#endif
  return std::max(std::thread::hardware_concurrency(), 1U);
}

namespace {

constexpr int kMaxDims = 6;

struct Job;
using Call = void (*)(const Job&, const std::size_t* start, const std::size_t* size);

// One parallelize call: a grid of up to six dimensions cut into tiles, one item per tile.
struct Job {
  int dims = 0;
  std::size_t range[kMaxDims]{};
  std::size_t tile[kMaxDims]{};
  std::size_t tiles[kMaxDims]{};
  std::size_t items = 1;
  std::size_t chunk = 1;
  Call call = nullptr;
  void (*function)() = nullptr;
  void* context = nullptr;
  std::uint32_t uarch = 0;
  std::uint32_t flags = 0;

  void runItem(std::size_t item) const {
    std::size_t start[kMaxDims];
    std::size_t size[kMaxDims];
    for (int d = dims - 1; d >= 0; --d) {
      const std::size_t t = item % tiles[d];
      item /= tiles[d];
      start[d] = t * tile[d];
      size[d] = std::min(tile[d], range[d] - start[d]);
    }
    call(*this, start, size);
  }
};

inline void relax() {
#if defined(__x86_64__) || defined(__i386__)
  _mm_pause();
#elif defined(__aarch64__)
  __asm__ __volatile__("yield");
#endif
}

// How long an idle thread keeps checking before it sleeps: long enough to catch the next
// operator of the same invoke on a free core, short enough to cost little on a busy one.
constexpr auto kSpin = std::chrono::microseconds(40);

}  // namespace

}  // namespace ekyc_sdk::runtime

// The job word: generation (16 bits), open bit, number of workers in the job (15 bits).
struct pthreadpool {
  static constexpr std::uint32_t kOpen = 1U << 15;
  static constexpr std::uint32_t kJoinedMask = kOpen - 1;
  static constexpr std::uint32_t kStop = 0xFFFFFFFFU;

  explicit pthreadpool(std::size_t threads) : threads(threads) {
    for (std::size_t i = 1; i < threads; ++i) workers.emplace_back([this] { workerLoop(); });
  }
  ~pthreadpool() {
    ticket.store(kStop, std::memory_order_release);
    ticket.notify_all();
    for (auto& worker : workers) worker.join();
  }

  void run(ekyc_sdk::runtime::Job& job) {
    std::lock_guard serial(callers);
    const ekyc_sdk::runtime::DenormalGuard denormals(job.flags);
    job.chunk = std::max<std::size_t>(1, job.items / (threads * 8));
    current = job;
    next.store(0, std::memory_order_relaxed);
    generation = (generation + 1) & 0xFFFFU;
    ticket.store(generation << 16 | kOpen, std::memory_order_release);
    ticket.notify_all();
    work();
    // Close the job; workers that have not joined stay out of it.
    std::uint32_t word = ticket.load(std::memory_order_relaxed);
    while (!ticket.compare_exchange_weak(word, word & ~kOpen, std::memory_order_acq_rel)) {
    }
    if ((word & kJoinedMask) != 0) awaitWorkers();
  }

  void work() {
    const std::size_t items = current.items;
    const std::size_t chunk = current.chunk;
    for (;;) {
      const std::size_t first = next.fetch_add(chunk, std::memory_order_relaxed);
      if (first >= items) return;
      const std::size_t last = std::min(first + chunk, items);
      for (std::size_t item = first; item < last; ++item) current.runItem(item);
    }
  }

  // The workers in the job are running (they joined), so this wait is short.
  void awaitWorkers() {
    const auto until = std::chrono::steady_clock::now() + ekyc_sdk::runtime::kSpin;
    for (;;) {
      const std::uint32_t word = ticket.load(std::memory_order_acquire);
      if ((word & kJoinedMask) == 0) return;
      if (std::chrono::steady_clock::now() < until) {
        for (int i = 0; i < 16; ++i) ekyc_sdk::runtime::relax();
        std::this_thread::yield();
      } else {
        ticket.wait(word, std::memory_order_acquire);
      }
    }
  }

  void workerLoop() {
    std::uint32_t seen = 1U << 16;  // the generation of the job last taken part in (none yet)
    auto idleSince = std::chrono::steady_clock::now();
    for (;;) {
      std::uint32_t word = ticket.load(std::memory_order_acquire);
      if (word == kStop) return;
      if ((word & kOpen) != 0 && (word >> 16) != seen) {
        if (ticket.compare_exchange_weak(word, word + 1, std::memory_order_acq_rel)) {
          seen = word >> 16;
          {
            const ekyc_sdk::runtime::DenormalGuard denormals(current.flags);
            work();
          }
          const std::uint32_t after = ticket.fetch_sub(1, std::memory_order_acq_rel) - 1;
          if ((after & kJoinedMask) == 0 && (after & kOpen) == 0) ticket.notify_all();
          idleSince = std::chrono::steady_clock::now();
        }
        continue;
      }
      if (std::chrono::steady_clock::now() - idleSince < ekyc_sdk::runtime::kSpin) {
        for (int i = 0; i < 16; ++i) ekyc_sdk::runtime::relax();
        std::this_thread::yield();
      } else {
        ticket.wait(word, std::memory_order_acquire);
        idleSince = std::chrono::steady_clock::now();
      }
    }
  }

  const std::size_t threads;
  std::vector<std::thread> workers;
  std::mutex callers;  // one parallelize call at a time, as the interface promises
  std::atomic<std::uint32_t> ticket{0};
  std::atomic<std::size_t> next{0};
  ekyc_sdk::runtime::Job current;
  std::uint32_t generation = 0;
};

namespace {

using ekyc_sdk::runtime::Call;
using ekyc_sdk::runtime::Job;

template <typename F>
F as(const Job& job) {
  return reinterpret_cast<F>(job.function);
}

void parallelize(pthreadpool_t pool, std::uint32_t flags, std::initializer_list<std::size_t> ranges,
                 std::initializer_list<std::size_t> tiles, Call call, void (*function)(), void* context,
                 std::uint32_t uarch = 0) {
  Job job;
  job.dims = static_cast<int>(ranges.size());
  job.call = call;
  job.function = function;
  job.context = context;
  job.uarch = uarch;
  job.flags = flags;
  std::size_t d = 0;
  for (std::size_t range : ranges) job.range[d++] = range;
  d = 0;
  for (std::size_t tile : tiles) job.tile[d++] = std::max<std::size_t>(tile, 1);
  for (d = 0; d < static_cast<std::size_t>(job.dims); ++d) {
    if (job.range[d] == 0) return;
    job.tiles[d] = (job.range[d] + job.tile[d] - 1) / job.tile[d];
    job.items *= job.tiles[d];
  }
  if (pool == nullptr || pool->workers.empty() || job.items == 1) {
    const ekyc_sdk::runtime::DenormalGuard denormals(flags);
    for (std::size_t item = 0; item < job.items; ++item) job.runItem(item);
    return;
  }
  pool->run(job);
}

template <typename F>
void (*erase(F function))() {
  return reinterpret_cast<void (*)()>(function);
}

}  // namespace

extern "C" {

pthreadpool_t pthreadpool_create(size_t threads_count) {
  if (threads_count == 0) threads_count = ekyc_sdk::runtime::usableCores();
  return new (std::nothrow) pthreadpool(threads_count);
}

size_t pthreadpool_get_threads_count(pthreadpool_t threadpool) { return threadpool == nullptr ? 1 : threadpool->threads; }

void pthreadpool_destroy(pthreadpool_t threadpool) { delete threadpool; }

void pthreadpool_parallelize_1d(pthreadpool_t pool, pthreadpool_task_1d_t f, void* c, size_t r, uint32_t flags) {
  parallelize(pool, flags, {r}, {1}, [](const Job& j, const size_t* s, const size_t*) {
    as<pthreadpool_task_1d_t>(j)(j.context, s[0]);
  }, erase(f), c);
}

void pthreadpool_parallelize_1d_with_uarch(pthreadpool_t pool, pthreadpool_task_1d_with_id_t f, void* c,
                                           uint32_t default_uarch, uint32_t, size_t r, uint32_t flags) {
  parallelize(pool, flags, {r}, {1}, [](const Job& j, const size_t* s, const size_t*) {
    as<pthreadpool_task_1d_with_id_t>(j)(j.context, j.uarch, s[0]);
  }, erase(f), c, default_uarch);
}

void pthreadpool_parallelize_1d_tile_1d(pthreadpool_t pool, pthreadpool_task_1d_tile_1d_t f, void* c, size_t r,
                                        size_t t, uint32_t flags) {
  parallelize(pool, flags, {r}, {t}, [](const Job& j, const size_t* s, const size_t* n) {
    as<pthreadpool_task_1d_tile_1d_t>(j)(j.context, s[0], n[0]);
  }, erase(f), c);
}

void pthreadpool_parallelize_2d(pthreadpool_t pool, pthreadpool_task_2d_t f, void* c, size_t ri, size_t rj,
                                uint32_t flags) {
  parallelize(pool, flags, {ri, rj}, {1, 1}, [](const Job& j, const size_t* s, const size_t*) {
    as<pthreadpool_task_2d_t>(j)(j.context, s[0], s[1]);
  }, erase(f), c);
}

void pthreadpool_parallelize_2d_tile_1d(pthreadpool_t pool, pthreadpool_task_2d_tile_1d_t f, void* c, size_t ri,
                                        size_t rj, size_t tj, uint32_t flags) {
  parallelize(pool, flags, {ri, rj}, {1, tj}, [](const Job& j, const size_t* s, const size_t* n) {
    as<pthreadpool_task_2d_tile_1d_t>(j)(j.context, s[0], s[1], n[1]);
  }, erase(f), c);
}

void pthreadpool_parallelize_2d_tile_2d(pthreadpool_t pool, pthreadpool_task_2d_tile_2d_t f, void* c, size_t ri,
                                        size_t rj, size_t ti, size_t tj, uint32_t flags) {
  parallelize(pool, flags, {ri, rj}, {ti, tj}, [](const Job& j, const size_t* s, const size_t* n) {
    as<pthreadpool_task_2d_tile_2d_t>(j)(j.context, s[0], s[1], n[0], n[1]);
  }, erase(f), c);
}

void pthreadpool_parallelize_2d_tile_2d_with_uarch(pthreadpool_t pool, pthreadpool_task_2d_tile_2d_with_id_t f,
                                                   void* c, uint32_t default_uarch, uint32_t, size_t ri, size_t rj,
                                                   size_t ti, size_t tj, uint32_t flags) {
  parallelize(pool, flags, {ri, rj}, {ti, tj}, [](const Job& j, const size_t* s, const size_t* n) {
    as<pthreadpool_task_2d_tile_2d_with_id_t>(j)(j.context, j.uarch, s[0], s[1], n[0], n[1]);
  }, erase(f), c, default_uarch);
}

void pthreadpool_parallelize_3d(pthreadpool_t pool, pthreadpool_task_3d_t f, void* c, size_t ri, size_t rj, size_t rk,
                                uint32_t flags) {
  parallelize(pool, flags, {ri, rj, rk}, {1, 1, 1}, [](const Job& j, const size_t* s, const size_t*) {
    as<pthreadpool_task_3d_t>(j)(j.context, s[0], s[1], s[2]);
  }, erase(f), c);
}

void pthreadpool_parallelize_3d_tile_1d(pthreadpool_t pool, pthreadpool_task_3d_tile_1d_t f, void* c, size_t ri,
                                        size_t rj, size_t rk, size_t tk, uint32_t flags) {
  parallelize(pool, flags, {ri, rj, rk}, {1, 1, tk}, [](const Job& j, const size_t* s, const size_t* n) {
    as<pthreadpool_task_3d_tile_1d_t>(j)(j.context, s[0], s[1], s[2], n[2]);
  }, erase(f), c);
}

void pthreadpool_parallelize_3d_tile_2d(pthreadpool_t pool, pthreadpool_task_3d_tile_2d_t f, void* c, size_t ri,
                                        size_t rj, size_t rk, size_t tj, size_t tk, uint32_t flags) {
  parallelize(pool, flags, {ri, rj, rk}, {1, tj, tk}, [](const Job& j, const size_t* s, const size_t* n) {
    as<pthreadpool_task_3d_tile_2d_t>(j)(j.context, s[0], s[1], s[2], n[1], n[2]);
  }, erase(f), c);
}

void pthreadpool_parallelize_3d_tile_2d_with_uarch(pthreadpool_t pool, pthreadpool_task_3d_tile_2d_with_id_t f,
                                                   void* c, uint32_t default_uarch, uint32_t, size_t ri, size_t rj,
                                                   size_t rk, size_t tj, size_t tk, uint32_t flags) {
  parallelize(pool, flags, {ri, rj, rk}, {1, tj, tk}, [](const Job& j, const size_t* s, const size_t* n) {
    as<pthreadpool_task_3d_tile_2d_with_id_t>(j)(j.context, j.uarch, s[0], s[1], s[2], n[1], n[2]);
  }, erase(f), c, default_uarch);
}

void pthreadpool_parallelize_4d(pthreadpool_t pool, pthreadpool_task_4d_t f, void* c, size_t ri, size_t rj, size_t rk,
                                size_t rl, uint32_t flags) {
  parallelize(pool, flags, {ri, rj, rk, rl}, {1, 1, 1, 1}, [](const Job& j, const size_t* s, const size_t*) {
    as<pthreadpool_task_4d_t>(j)(j.context, s[0], s[1], s[2], s[3]);
  }, erase(f), c);
}

void pthreadpool_parallelize_4d_tile_1d(pthreadpool_t pool, pthreadpool_task_4d_tile_1d_t f, void* c, size_t ri,
                                        size_t rj, size_t rk, size_t rl, size_t tl, uint32_t flags) {
  parallelize(pool, flags, {ri, rj, rk, rl}, {1, 1, 1, tl}, [](const Job& j, const size_t* s, const size_t* n) {
    as<pthreadpool_task_4d_tile_1d_t>(j)(j.context, s[0], s[1], s[2], s[3], n[3]);
  }, erase(f), c);
}

void pthreadpool_parallelize_4d_tile_2d(pthreadpool_t pool, pthreadpool_task_4d_tile_2d_t f, void* c, size_t ri,
                                        size_t rj, size_t rk, size_t rl, size_t tk, size_t tl, uint32_t flags) {
  parallelize(pool, flags, {ri, rj, rk, rl}, {1, 1, tk, tl}, [](const Job& j, const size_t* s, const size_t* n) {
    as<pthreadpool_task_4d_tile_2d_t>(j)(j.context, s[0], s[1], s[2], s[3], n[2], n[3]);
  }, erase(f), c);
}

void pthreadpool_parallelize_4d_tile_2d_with_uarch(pthreadpool_t pool, pthreadpool_task_4d_tile_2d_with_id_t f,
                                                   void* c, uint32_t default_uarch, uint32_t, size_t ri, size_t rj,
                                                   size_t rk, size_t rl, size_t tk, size_t tl, uint32_t flags) {
  parallelize(pool, flags, {ri, rj, rk, rl}, {1, 1, tk, tl}, [](const Job& j, const size_t* s, const size_t* n) {
    as<pthreadpool_task_4d_tile_2d_with_id_t>(j)(j.context, j.uarch, s[0], s[1], s[2], s[3], n[2], n[3]);
  }, erase(f), c, default_uarch);
}

void pthreadpool_parallelize_5d(pthreadpool_t pool, pthreadpool_task_5d_t f, void* c, size_t ri, size_t rj, size_t rk,
                                size_t rl, size_t rm, uint32_t flags) {
  parallelize(pool, flags, {ri, rj, rk, rl, rm}, {1, 1, 1, 1, 1}, [](const Job& j, const size_t* s, const size_t*) {
    as<pthreadpool_task_5d_t>(j)(j.context, s[0], s[1], s[2], s[3], s[4]);
  }, erase(f), c);
}

void pthreadpool_parallelize_5d_tile_1d(pthreadpool_t pool, pthreadpool_task_5d_tile_1d_t f, void* c, size_t ri,
                                        size_t rj, size_t rk, size_t rl, size_t rm, size_t tm, uint32_t flags) {
  parallelize(pool, flags, {ri, rj, rk, rl, rm}, {1, 1, 1, 1, tm}, [](const Job& j, const size_t* s, const size_t* n) {
    as<pthreadpool_task_5d_tile_1d_t>(j)(j.context, s[0], s[1], s[2], s[3], s[4], n[4]);
  }, erase(f), c);
}

void pthreadpool_parallelize_5d_tile_2d(pthreadpool_t pool, pthreadpool_task_5d_tile_2d_t f, void* c, size_t ri,
                                        size_t rj, size_t rk, size_t rl, size_t rm, size_t tl, size_t tm,
                                        uint32_t flags) {
  parallelize(pool, flags, {ri, rj, rk, rl, rm}, {1, 1, 1, tl, tm}, [](const Job& j, const size_t* s, const size_t* n) {
    as<pthreadpool_task_5d_tile_2d_t>(j)(j.context, s[0], s[1], s[2], s[3], s[4], n[3], n[4]);
  }, erase(f), c);
}

void pthreadpool_parallelize_6d(pthreadpool_t pool, pthreadpool_task_6d_t f, void* c, size_t ri, size_t rj, size_t rk,
                                size_t rl, size_t rm, size_t rn, uint32_t flags) {
  parallelize(pool, flags, {ri, rj, rk, rl, rm, rn}, {1, 1, 1, 1, 1, 1},
              [](const Job& j, const size_t* s, const size_t*) {
                as<pthreadpool_task_6d_t>(j)(j.context, s[0], s[1], s[2], s[3], s[4], s[5]);
              }, erase(f), c);
}

void pthreadpool_parallelize_6d_tile_1d(pthreadpool_t pool, pthreadpool_task_6d_tile_1d_t f, void* c, size_t ri,
                                        size_t rj, size_t rk, size_t rl, size_t rm, size_t rn, size_t tn,
                                        uint32_t flags) {
  parallelize(pool, flags, {ri, rj, rk, rl, rm, rn}, {1, 1, 1, 1, 1, tn},
              [](const Job& j, const size_t* s, const size_t* n) {
                as<pthreadpool_task_6d_tile_1d_t>(j)(j.context, s[0], s[1], s[2], s[3], s[4], s[5], n[5]);
              }, erase(f), c);
}

void pthreadpool_parallelize_6d_tile_2d(pthreadpool_t pool, pthreadpool_task_6d_tile_2d_t f, void* c, size_t ri,
                                        size_t rj, size_t rk, size_t rl, size_t rm, size_t rn, size_t tm, size_t tn,
                                        uint32_t flags) {
  parallelize(pool, flags, {ri, rj, rk, rl, rm, rn}, {1, 1, 1, 1, tm, tn},
              [](const Job& j, const size_t* s, const size_t* n) {
                as<pthreadpool_task_6d_tile_2d_t>(j)(j.context, s[0], s[1], s[2], s[3], s[4], s[5], n[4], n[5]);
              }, erase(f), c);
}

}  // extern "C"
