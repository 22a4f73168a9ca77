#include "filesys/middleware/thread_manager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "filesys/middleware/server_manager.h"

namespace {

constexpr std::uint64_t kFreq = 6000;  // 100 counts per tick

TEST(TickGrid, FollowsTheGridAndSkipsPointsAlreadyPassed) {
  std::uint64_t k = 0;
  // On time: the next point is one period (1/60 s = 16.66 ms) after the base.
  EXPECT_EQ(adxm_next_grid_delay(&k, 1000, kFreq, 1000), 16);
  EXPECT_EQ(k, 1u);
  // Called at the point itself: the following one.
  EXPECT_EQ(adxm_next_grid_delay(&k, 1000, kFreq, 1100), 16);
  EXPECT_EQ(k, 2u);
  // Late by three and a half periods: the points already passed are
  // skipped and the delay runs to the next future point only.
  EXPECT_EQ(adxm_next_grid_delay(&k, 1000, kFreq, 1550), 8);
  EXPECT_EQ(k, 6u);
  // A delay that would round to 0 ms moves on to the point after.
  EXPECT_EQ(adxm_next_grid_delay(&k, 1000, kFreq, 1700 - 3), 17);
  EXPECT_EQ(k, 8u);
}

struct TickCounter {
  std::mutex mutex;
  std::condition_variable cv;
  int runs = 0;
};

int count_run(void* p) {
  TickCounter* c = static_cast<TickCounter*>(p);
  std::lock_guard<std::mutex> guard(c->mutex);
  ++c->runs;
  c->cv.notify_all();
  return 0;
}

TEST(ThreadManager, StartsAreCountedAndTheTickRunsTheFileServerType) {
  reset_server_manager();
  adxm_init(nullptr);
  adxm_init(nullptr);
  EXPECT_EQ(adxm_started_count(), 2);
  TickCounter counter;
  SVM_SetCbSvr(kServerTypeFileSystem, count_run, &counter, "count");
  {
    std::unique_lock<std::mutex> guard(counter.mutex);
    ASSERT_TRUE(counter.cv.wait_for(guard, std::chrono::seconds(5), [&] { return counter.runs >= 2; }));
  }
  // A pulse wakes only the threads already waiting, so on a busy machine the
  // tick thread may first catch a later tick than the file-server thread.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (adxm_tick_count() == 0 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  adxm_finish();
  EXPECT_EQ(adxm_started_count(), 1);
  EXPECT_GE(adxm_tick_count(), 1u);
  adxm_finish();
  EXPECT_EQ(adxm_started_count(), 0);
  int runs_after_stop;
  {
    std::lock_guard<std::mutex> guard(counter.mutex);
    runs_after_stop = counter.runs;
  }
  // Stopped threads run nothing more, and the main thread's share runs
  // every type itself.
  adxm_exec_main();
  std::lock_guard<std::mutex> guard(counter.mutex);
  EXPECT_EQ(counter.runs, runs_after_stop + 1);
  reset_server_manager();
}

}  // namespace
