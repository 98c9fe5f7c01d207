// The runtime's pool behind XNNPACK's pthreadpool calls: every item of every grid shape
// exactly once, tiles cut at the grid's edge, with the caller's and the workers' threads.
#include "ekyc_sdk/runtime/thread_pool.h"

#include <pthreadpool.h>
#include <sched.h>

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

namespace ekyc_sdk {
namespace {

// Visits of each cell of a grid of up to four dimensions.
struct Visits {
  std::size_t range[4];
  std::vector<std::atomic<int>> cells;
  explicit Visits(std::size_t i, std::size_t j = 1, std::size_t k = 1, std::size_t l = 1)
      : range{i, j, k, l}, cells(i * j * k * l) {}
  void add(std::size_t i, std::size_t j, std::size_t k, std::size_t l, std::size_t ti = 1, std::size_t tj = 1,
           std::size_t tk = 1, std::size_t tl = 1) {
    for (std::size_t a = i; a < i + ti; ++a)
      for (std::size_t b = j; b < j + tj; ++b)
        for (std::size_t c = k; c < k + tk; ++c)
          for (std::size_t d = l; d < l + tl; ++d) {
            ASSERT_TRUE(a < range[0] && b < range[1] && c < range[2] && d < range[3]) << "a tile runs past the grid";
            cells[((a * range[1] + b) * range[2] + c) * range[3] + d].fetch_add(1);
          }
  }
  bool eachOnce() const {
    for (const auto& cell : cells) {
      if (cell.load() != 1) return false;
    }
    return true;
  }
};

class ThreadPool : public ::testing::TestWithParam<std::size_t> {
 protected:
  void SetUp() override { pool = pthreadpool_create(GetParam()); }
  void TearDown() override { pthreadpool_destroy(pool); }
  pthreadpool_t pool = nullptr;
};

TEST_P(ThreadPool, EveryGridShapeVisitsEachCellOnce) {
  ASSERT_EQ(pthreadpool_get_threads_count(pool), GetParam());
  for (int round = 0; round < 50; ++round) {  // back-to-back jobs, as an invoke's operators come
    Visits one(1000);
    pthreadpool_parallelize_1d(pool, [](void* v, std::size_t i) { static_cast<Visits*>(v)->add(i, 0, 0, 0); }, &one, 1000, 0);
    EXPECT_TRUE(one.eachOnce());

    Visits tiled(997);
    pthreadpool_parallelize_1d_tile_1d(
        pool, [](void* v, std::size_t i, std::size_t n) { static_cast<Visits*>(v)->add(i, 0, 0, 0, n); }, &tiled, 997, 16,
        PTHREADPOOL_FLAG_DISABLE_DENORMALS);
    EXPECT_TRUE(tiled.eachOnce());

    Visits plane(13, 17);
    pthreadpool_parallelize_2d_tile_2d(
        pool,
        [](void* v, std::size_t i, std::size_t j, std::size_t ti, std::size_t tj) {
          static_cast<Visits*>(v)->add(i, j, 0, 0, ti, tj);
        },
        &plane, 13, 17, 4, 5, 0);
    EXPECT_TRUE(plane.eachOnce());

    Visits box(3, 7, 9);
    pthreadpool_parallelize_3d_tile_2d(
        pool,
        [](void* v, std::size_t i, std::size_t j, std::size_t k, std::size_t tj, std::size_t tk) {
          static_cast<Visits*>(v)->add(i, j, k, 0, 1, tj, tk);
        },
        &box, 3, 7, 9, 2, 4, 0);
    EXPECT_TRUE(box.eachOnce());

    Visits four(2, 3, 5, 11);
    pthreadpool_parallelize_4d_tile_2d(
        pool,
        [](void* v, std::size_t i, std::size_t j, std::size_t k, std::size_t l, std::size_t tk, std::size_t tl) {
          static_cast<Visits*>(v)->add(i, j, k, l, 1, 1, tk, tl);
        },
        &four, 2, 3, 5, 11, 2, 3, 0);
    EXPECT_TRUE(four.eachOnce());
  }
}

TEST_P(ThreadPool, EmptyGridCallsNothing) {
  int calls = 0;
  pthreadpool_parallelize_2d(pool, [](void* c, std::size_t, std::size_t) { ++*static_cast<int*>(c); }, &calls, 0, 5, 0);
  EXPECT_EQ(calls, 0);
}

TEST_P(ThreadPool, FinishesWithAllItsThreadsOnOneCore) {
  // The workers share the caller's one core (they inherit its mask): the caller takes
  // every item no worker has taken, so a job never waits on a worker that has no core.
  cpu_set_t old;
  ASSERT_EQ(sched_getaffinity(0, sizeof old, &old), 0);
  cpu_set_t only;
  CPU_ZERO(&only);
  CPU_SET(sched_getcpu(), &only);
  ASSERT_EQ(sched_setaffinity(0, sizeof only, &only), 0);
  pthreadpool_t crowded = pthreadpool_create(GetParam());
  for (int round = 0; round < 200; ++round) {
    Visits cells(64, 64);
    pthreadpool_parallelize_2d(
        crowded, [](void* v, std::size_t i, std::size_t j) { static_cast<Visits*>(v)->add(i, j, 0, 0); }, &cells, 64, 64,
        0);
    ASSERT_TRUE(cells.eachOnce());
  }
  pthreadpool_destroy(crowded);
  sched_setaffinity(0, sizeof old, &old);
}

INSTANTIATE_TEST_SUITE_P(Threads, ThreadPool, ::testing::Values(1, 2, 4));

TEST(ThreadPoolCores, UsableCoresFollowsTheAffinityMask) {
  cpu_set_t mask;
  ASSERT_EQ(sched_getaffinity(0, sizeof mask, &mask), 0);
  EXPECT_EQ(runtime::usableCores(), static_cast<std::size_t>(CPU_COUNT(&mask)));
}

}  // namespace
}  // namespace ekyc_sdk
