// The frame limiter on a fake clock whose sleeps advance time.
#include <gtest/gtest.h>

#include "graphics/device/frame_layer.h"
#include "graphics/device/graphics_device.h"
#include "platform/system.h"

namespace {

// Time moves only when a test adds to it or the limiter sleeps, so waits can be checked to the
// microsecond without real delays.
class FrameLimiter : public ::testing::Test {
 protected:
  void SetUp() override {
    now = 5'000'000'000ull;
    plat::set_clock_override([this] { return now; });
    // A zero-length sleep still advances one microsecond; a loop polling with it would otherwise
    // never see time pass.
    set_limiter_sleep_override([this](std::uint32_t ms) { now += ms ? ms * 1'000'000ull : 1'000ull; });
    reset_frame_limiter();
    set_frame_rate_target(0);
    set_limiter_wait_ticks(1);
  }
  // Both overrides capture this fixture, so they must go before it is destroyed.
  void TearDown() override {
    plat::set_clock_override(nullptr);
    set_limiter_sleep_override(nullptr);
  }
  std::uint64_t now = 0;
};

TEST_F(FrameLimiter, FortyMillisecondFrameCountsThreeTicks) {
  frame_limiter();
  EXPECT_EQ(late_tick_count(), 1);
  // 40 ms is 2.4 ticks of 1/60 s, so the wait ends on the third tick boundary.
  now += 40'000'000ull;
  frame_limiter();
  EXPECT_EQ(late_tick_count(), 3);
}

TEST_F(FrameLimiter, SixtyTicksTakeExactlyOneSecond) {
  std::uint64_t start = now;
  for (int i = 0; i < 60; ++i) frame_limiter();
  EXPECT_GE(now, start + 1'000'000'000ull);
  // The 10 microsecond margin rules out drift: an overshoot of a microsecond carried over on each
  // of 60 calls could add up to 60.
  EXPECT_LT(now, start + 1'000'000'000ull + 10'000ull);
}

TEST_F(FrameLimiter, TwoTickIntervalWaitsTwoTicks) {
  set_limiter_wait_ticks(2);
  std::uint64_t start = now;
  frame_limiter();
  EXPECT_EQ(late_tick_count(), 2);
  // Two ticks are 2/60 s, or 33,333,333 ns rounded down.
  EXPECT_GE(now, start + 33'333'333ull);
}

TEST_F(FrameLimiter, ZeroWaitWithoutRateTargetReturnsAtOnce) {
  set_limiter_wait_ticks(0);
  std::uint64_t start = now;
  frame_limiter();
  EXPECT_EQ(now, start);
}

TEST_F(FrameLimiter, ZeroWaitWhenLateRebasesOnThePresent) {
  set_limiter_wait_ticks(0);
  set_frame_rate_target(60);
  // 100 ms is far beyond one 16.7 ms tick, yet the late call counts a single tick instead of
  // catching up.
  now += 100'000'000ull;
  std::uint64_t late = now;
  frame_limiter();
  EXPECT_EQ(now, late);  // no sleep
  EXPECT_EQ(late_tick_count(), 1);
  frame_limiter();  // the grid now starts at the present
  EXPECT_GE(now, late + 16'666'666ull);
  EXPECT_LT(now, late + 16'700'000ull);
  set_frame_rate_target(0);
}

}  // namespace
