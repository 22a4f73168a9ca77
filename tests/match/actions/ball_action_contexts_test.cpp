// The ball-action contexts of the meeting state: a table of fixtures (the
// kept kick, the motion's end, the pad direction, the owner and claimant,
// the touch's age) to the state and sub-state he goes on in; the on-ball
// turn is held off (it ran this update) so the fallbacks show. At 60 and
// 50 frames per second.
#include <gtest/gtest.h>

#include <string>

#include "match/actions/all_players.h"
#include "match/actions/ball_action_start.h"
#include "match/actions/on_ball_decision.h"
#include "match/core/ball.h"
#include "match/core/loose_ball.h"
#include "match/core/match_frame.h"
#include "match/core/match_player.h"
#include "match/core/sim_rate.h"
#include "match/harness/scenario.h"
#include "match/motion/match_pad_records.h"
#include "match/motion/motion_player.h"
#include "match/motion/motion_table.h"

namespace {

constexpr std::uint16_t kMeetMotion = 803;
constexpr std::uint8_t kPlayer = 5;
constexpr std::uint16_t kNone = 255;

struct Fixture {
  int context;
  std::uint16_t return_state;
  bool finished;
  float frame;            // motion frame when not finished
  bool pad_direction;
  bool owner, claimant;
  float free_frames;      // frames since the touch
  std::uint32_t ball_dist;
  std::int32_t ball_speed;
};

struct Outcome {
  int result;
  int state;
  int sub_state;
  std::uint16_t return_state;
};

class BallActionContexts : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    kvtest::reset_motion_world();
    kvtest::register_catalogue_base_banks();
  }
  Outcome run(const Fixture& f, std::uint16_t* motion_after = nullptr) {
    kvtest::reset_scenario(321, GetParam());
    MatchPlayer& p = kvtest::place_scenario_player(
        {.id = kPlayer, .x = -2000.0f, .facing = 0, .speed = 1000, .motion = kMeetMotion, .action_state = 14});
    MotionPlayer* mp = motion_player_of(p);
    set_motion(mp, kMeetMotion, 0);
    mp->frame = f.frame;
    if (f.finished) mp->played = kMotionPlayedToEnd;
    p.return_state = f.return_state;
    p.ball_dist = f.ball_dist;
    p.ball_dist_sq = f.ball_dist * f.ball_dist;
    g_ball.m.speed = f.ball_speed;
    g_ball_play.ball_owner = f.owner ? kPlayer : 0;
    g_ball_play.ball_controller = f.claimant ? kPlayer : 0;
    g_loose_ball.frames_since_touch = f.free_frames;
    g_match_pads.current_direction = f.pad_direction ? 1u : 0u;
    g_player_frame.update_once_flags = kOnBallDecisionRan;
    const int r = start_ball_action(&p, f.context);
    if (motion_after) *motion_after = mp->motion_id;
    g_match_pads.current_direction = 0;
    return {r, p.action_state, p.sub_state, p.return_state};
  }
};

std::string describe(const Fixture& f) {
  return "context " + std::to_string(f.context) + " return " + std::to_string(f.return_state) + " finished " +
         std::to_string(f.finished) + " frame " + std::to_string(f.frame);
}

// The touch context: nothing before the motion's end; then the kept kick,
// or by the follow-up motion and the ball a stand, the carry or the dribble.
TEST_P(BallActionContexts, TouchContextAtTheMotionsEnd) {
  const std::uint16_t follow = record_follow_motion(motion_record(kMeetMotion));
  const int near_state = follow == 0 ? 0 : 1, near_sub = follow == 0 ? 0 : 18;
  const int far_state = follow == 0 ? 0 : 3;
  struct Case {
    Fixture f;
    Outcome want;
  };
  for (const Case& c : {
           Case{{10, 8, false, 4.0f, false, true, false, 100.0f, 100, 500}, {0, 14, 0, 8}},
           Case{{10, 8, true, 4.0f, false, true, false, 100.0f, 100, 500}, {1, 8, 8, kNone}},
           Case{{10, 5, true, 4.0f, false, true, false, 100.0f, 100, 500}, {1, 5, 3, kNone}},
           Case{{10, kNone, true, 4.0f, false, true, false, 100.0f, 100, 9000}, {1, near_state, near_sub, kNone}},
           Case{{10, kNone, true, 4.0f, false, true, false, 100.0f, 900, 500}, {1, near_state, near_sub, kNone}},
           Case{{10, kNone, true, 4.0f, false, false, false, 100.0f, 900, 9000}, {1, far_state, 0, kNone}},
       }) {
    std::uint16_t after = 0;
    const Outcome o = run(c.f, &after);
    EXPECT_EQ(o.result, c.want.result) << describe(c.f);
    EXPECT_EQ(o.state, c.want.state) << describe(c.f);
    EXPECT_EQ(o.sub_state, c.want.sub_state) << describe(c.f);
    EXPECT_EQ(o.return_state, c.want.return_state) << describe(c.f);
    if (c.f.finished) {
      EXPECT_EQ(after, follow) << describe(c.f);
    }
  }
}

// The stopping context: without a kept kick the motion plays out into a
// stand, or with a pad direction the owner past the break frame carries
// on; a kept kick waits for the touch's age and the key frame, then a kick
// is entered from a stand and a dribble request starts the carry.
TEST_P(BallActionContexts, StopContextKeptKickAndPlayOut) {
  const std::int32_t key = 2 * record_key_frame_half(motion_record(kMeetMotion));
  const std::int32_t brk = 2 * record_break_frame_half(motion_record(kMeetMotion));
  const float late = static_cast<float>(key + 5 > brk ? key + 5 : brk);
  const float young = 5.0f;  // below 14 frames at 60 (12 at 50)
  struct Case {
    Fixture f;
    Outcome want;
  };
  for (const Case& c : {
           Case{{12, kNone, false, 2.0f, false, true, false, 100.0f, 100, 500}, {0, 14, 0, kNone}},
           Case{{12, kNone, true, 2.0f, false, true, false, 100.0f, 100, 500}, {1, 0, 0, kNone}},
           Case{{12, kNone, false, late, true, true, false, 100.0f, 100, 500}, {1, 1, -1, kNone}},
           Case{{12, kNone, false, 2.0f, true, false, false, 100.0f, 100, 500}, {0, 14, 0, kNone}},
           Case{{12, 8, false, late, false, true, false, young, 100, 500}, {0, 14, 0, 8}},
           Case{{12, 8, false, static_cast<float>(key + 4), false, true, false, 100.0f, 100, 500}, {0, 14, 0, 8}},
           Case{{12, 8, false, late, false, true, false, 100.0f, 100, 500}, {1, 8, 8, kNone}},
           Case{{12, 3, false, late, false, false, false, 100.0f, 100, 500}, {1, 1, 0, kNone}},
           Case{{12, 3, false, late, false, true, true, 100.0f, 100, 500}, {1, 1, -1, kNone}},
       }) {
    std::uint16_t after = 0;
    const Outcome o = run(c.f, &after);
    EXPECT_EQ(o.result, c.want.result) << describe(c.f);
    EXPECT_EQ(o.state, c.want.state) << describe(c.f);
    if (c.want.sub_state >= 0) {
      EXPECT_EQ(o.sub_state, c.want.sub_state) << describe(c.f);
    }
    EXPECT_EQ(o.return_state, c.want.return_state) << describe(c.f);
    if (c.f.return_state == 8 && o.result == 1) {
      EXPECT_EQ(after, 0) << "a kick is entered from a stand";
    }
    if (c.f.return_state == 3 && !c.f.claimant) {
      EXPECT_EQ(after, 692) << "the dribble request of a non-claimant starts the run";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Rates, BallActionContexts, ::testing::Values(0, 1));

}  // namespace
