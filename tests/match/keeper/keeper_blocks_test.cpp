// The keeper's blocks at the body in his shot-stopping state, at both rates:
// how each block plays out to its end (back to his positioning, on into the
// standing block, down and up again), the new choice a block makes when the
// ball has gone past it or is late, the spring out of the standing block at
// a loose ball and the chase out of the high block.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "match/core/action_codes.h"
#include "match/core/ball.h"
#include "match/core/loose_ball.h"
#include "match/core/match_frame.h"
#include "match/core/match_player.h"
#include "match/harness/rate_cases.h"
#include "match/harness/scenario.h"
#include "match/harness/shot_scenario.h"
#include "match/keeper/keeper_fields.h"
#include "match/keeper/shot_stopping.h"
#include "match/motion/motion_geometry.h"
#include "match/motion/motion_player.h"
#include "match/motion/motion_table.h"

namespace {

namespace kf = keeper_fields;

constexpr float kKeeperX = -12600.0f;  // keeper 1, side 0: his goal line at x = -13465
constexpr std::uint16_t kAtBody = 8, kKept = 48, kKeptOn = 49;
constexpr std::uint16_t kLyingMotion = 667, kStandingBlock = 341;

class KeeperBlocks : public ::testing::TestWithParam<kvtest::RateCase> {
 protected:
  void SetUp() override { kvtest::reset_keeper_scenario(5150, GetParam().fps_kind); }
  void TearDown() override { kvtest::reset_motion_world(); }
  int rate() const { return GetParam().fps_kind == 0 ? 60 : 50; }

  // The keeper facing up the pitch in a block, as the intercept starts it.
  static MatchPlayer& keeper_in_block(std::uint16_t motion, std::uint16_t sub_state) {
    MatchPlayer& k = kvtest::place_keeper_facing_up(kKeeperX, kActKeeperStance, motion);
    k.speed = 0;
    k.sub_state = sub_state;
    k.command_bits = 0;
    kf::start_frame(&k) = 1;  // the block may still choose again
    kf::dive_x(&k) = k.x;
    kf::dive_z(&k) = k.z;
    return k;
  }
  static void loose_ball(float x, float z, std::uint16_t a, std::int32_t speed, float since) {
    kvtest::place_loose_ball(x, z, a, speed, since);
  }
};

// Each block played out with nothing more to do (the ball at rest behind
// him, just touched, and no chase open to him): the blocks on his feet end
// back in his positioning once their motion has ended, the turned block
// going on as the standing block first; the blocks that take him down lie
// and then land; the one at his feet lands at its end.
TEST_P(KeeperBlocks, EachBlockPlaysOutToItsOwnEnd) {
  struct Case {
    std::uint16_t motion, sub_state;
    std::uint8_t ends_in;        // the state he leaves the block for
    std::uint16_t then_motion;   // a motion he plays on into in the block (0: none)
  };
  const Case cases[] = {
      {339, kAtBody, kActKeeperPosition, 0},          {340, kAtBody, kActKeeperLanding, 0},
      {341, kKept, kActKeeperPosition, 0},            {343, kKept, kActKeeperPosition, kStandingBlock},
      {599, kKept, kActKeeperPosition, 0},            {598, kAtBody, kActKeeperLanding, kLyingMotion},
      {600, kAtBody, kActKeeperLanding, kLyingMotion},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.motion);
    SetUp();
    MatchPlayer& k = keeper_in_block(c.motion, c.sub_state);
    loose_ball(kKeeperX - 300.0f, 0.0f, 0, 0, 0.0f);
    const int length = motion_length(c.motion);
    float last_frame = 0.0f, then_first_frame = -1.0f;
    bool kept_on = false;
    int f = 0;
    for (; f < 5 * rate() && k.action_state == kActKeeperStance; ++f) {
      g_loose_ball.frames_since_touch = 0.0f;
      k.chase_timer = 255;
      kvtest::run_scenario_frames(1);
      if (k.action_state != kActKeeperStance) break;
      const MotionPlayer* mp = motion_player_of(k);
      if (c.sub_state == kKept && k.sub_state == kKeptOn) kept_on = true;
      if (mp->motion_id == c.motion) last_frame = mp->frame;
      if (c.then_motion != 0 && mp->motion_id == c.then_motion && then_first_frame < 0.0f) then_first_frame = mp->frame;
    }
    EXPECT_EQ(k.action_state, c.ends_in);
    EXPECT_GE(last_frame, static_cast<float>(length - 3)) << "left before the block's end";
    if (c.sub_state == kKept) {
      EXPECT_TRUE(kept_on);
    }
    if (c.then_motion == kStandingBlock) {
      // On from about 35% of the standing block's length.
      EXPECT_NEAR(then_first_frame, 0.35f * static_cast<float>(motion_length(kStandingBlock)), 2.0f);
    } else if (c.then_motion != 0) {
      EXPECT_GE(then_first_frame, 0.0f) << "never lay down after the block";
    }
    TearDown();
  }
}

// The new choice out of a block. A block down onto a low ball chooses again
// at its key frame when the ball is long untouched, and not when it is
// fresh; the save chosen then starts part way in. The turned block chooses
// again when a slow ball coming at him will be past him within 11 frames,
// while it may still choose; not once it may not, nor for a ball that stops
// short of him or rolls away.
TEST_P(KeeperBlocks, ABlockChoosesAgainWhenTheBallIsLateOrPassesHim) {
  struct Case {
    const char* what;
    std::uint16_t motion, sub_state;
    float since;              // frames since the last touch, held
    std::uint8_t may_choose;  // the block may still choose again
    float ball_x, ball_z;
    std::uint16_t ball_dir;
    std::int32_t ball_speed;
    bool chooses;
  };
  // Up the pitch, away from his goal, and back toward it; across his front.
  const std::uint16_t up = angle_to_point(0.0f, 0.0f, 100.0f, 0.0f), back = static_cast<std::uint16_t>(up + 0x8000);
  const std::uint16_t across = angle_to_point(0.0f, 0.0f, 0.0f, 100.0f);
  const float near = kKeeperX + 200.0f, far = kKeeperX + 600.0f;
  const Case cases[] = {
      {"down onto a long untouched ball", 598, kAtBody, 40.0f, 1, kKeeperX + 700.0f, 900.0f, across, 0x300, true},
      {"down onto a fresh ball", 598, kAtBody, 0.0f, 1, kKeeperX + 700.0f, 900.0f, across, 0x300, false},
      {"turned, the ball passing him", 343, kKept, 40.0f, 1, near, 150.0f, back, 0x1800, true},
      {"turned, no choice left", 343, kKept, 40.0f, 0, near, 150.0f, back, 0x1800, false},
      {"turned, the ball stopping short", 343, kKept, 40.0f, 1, far, 150.0f, back, 0x800, false},
      {"turned, the ball rolling away", 343, kKept, 40.0f, 1, near, 150.0f, up, 0x1800, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    MatchPlayer& k = keeper_in_block(c.motion, c.sub_state);
    kf::start_frame(&k) = c.may_choose;
    if (c.motion == 343) motion_player_of(k)->frame = 11.0f;  // past the block's first frames
    loose_ball(c.ball_x, c.ball_z, c.ball_dir, c.ball_speed, c.since);
    const int key = motion_key_frame(c.motion);
    bool chose = false;
    float chosen_from = -1.0f;
    for (int f = 0; f < 2 * rate() && k.action_state == kActKeeperStance && !chose; ++f) {
      g_loose_ball.frames_since_touch = c.since;
      kvtest::run_scenario_frames(1);
      const MotionPlayer* mp = motion_player_of(k);
      if (k.action_state == kActKeeperStance && mp->motion_id != c.motion) {
        chose = true;
        chosen_from = mp->frame;
      }
      // The chance of a new choice is over well after the key frame.
      if (mp->motion_id == c.motion && mp->frame > static_cast<float>(key + 16)) break;
    }
    EXPECT_EQ(chose, c.chooses);
    if (chose && c.motion == 598) {
      EXPECT_GE(chosen_from, 7.0f) << "the save chosen in the block starts part way in";
    }
    TearDown();
  }
}

// Out of the standing block he springs at a loose ball he can reach in the
// block's window, and not at one that has gone past him; out of the high
// block he goes after a loose ball once the block may be broken off, before
// its end.
TEST_P(KeeperBlocks, TheSecondEffortSpringsFromTheStandingBlockAndTheHighBlockChases) {
  const std::uint16_t across = angle_to_point(0.0f, 0.0f, 0.0f, 100.0f);
  {
    SCOPED_TRACE("standing block, a ball rolling across in front");
    MatchPlayer& k = keeper_in_block(341, kKept);
    loose_ball(kKeeperX + 900.0f, -300.0f, across, 0x200, 40.0f);
    kf::dive_x(&k) = kKeeperX + 900.0f;
    kf::dive_z(&k) = 0.0f;
    int f = 0;
    for (; f < 3 * rate() && k.action_state == kActKeeperStance; ++f) {
      k.chase_timer = 255;
      kvtest::run_scenario_frames(1);
    }
    EXPECT_EQ(k.action_state, kActKeeperSpring);
    TearDown();
  }
  {
    SCOPED_TRACE("high block, a loose ball upfield");
    SetUp();
    MatchPlayer& k = keeper_in_block(339, kAtBody);
    loose_ball(kKeeperX + 2000.0f, 1500.0f, across, 0x200, 40.0f);
    float frame = 0.0f;
    for (int f = 0; f < 3 * rate() && k.action_state == kActKeeperStance; ++f) {
      kvtest::run_scenario_frames(1);
      if (k.action_state == kActKeeperStance) frame = motion_player_of(k)->frame;
    }
    EXPECT_EQ(k.action_state, kActKeeperPosition);
    EXPECT_LT(frame, static_cast<float>(motion_length(339) - 4)) << "he waited for the block's end";
  }
}

// Late in the standing block the keeper goes at a low ball close in front
// of him with the standing tackle; not early in the block, nor at a ball
// beyond his reach or behind him.
TEST_P(KeeperBlocks, LateInTheStandingBlockHeScramblesAtALowBallInFront) {
  struct Case {
    const char* what;
    float frame, ball_dx, ball_dz;
    bool scrambles;
  };
  const Case cases[] = {
      {"late, in front", 30.0f, 200.0f, 0.0f, true},
      {"late, in front to one side", 30.0f, 180.0f, 150.0f, true},
      {"early, in front", 10.0f, 200.0f, 0.0f, false},
      {"late, beyond his reach", 30.0f, 360.0f, 0.0f, false},
      {"late, behind him", 30.0f, -200.0f, 0.0f, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    MatchPlayer& k = keeper_in_block(kStandingBlock, kKeptOn);
    motion_player_of(k)->frame = c.frame;
    loose_ball(kKeeperX + c.ball_dx, c.ball_dz, 0, 0, 40.0f);
    k.chase_timer = 255;
    kvtest::run_scenario_frames(1);
    ASSERT_EQ(k.action_state, kActKeeperStance);
    EXPECT_EQ(motion_player_of(k)->motion_id == 601, c.scrambles);
    if (c.scrambles) {
      EXPECT_LE(angle_gap(k.facing, angle_to_point(k.x, k.z, kKeeperX + c.ball_dx, c.ball_dz)), 4u);
    }
    TearDown();
  }
}

INSTANTIATE_TEST_SUITE_P(BothRates, KeeperBlocks, ::testing::ValuesIn(kvtest::kRates),
                         [](const auto& info) { return std::string(info.param.fps_kind == 0 ? "Rate60" : "Rate50"); });

}  // namespace
