// The reflex save's own steps (state 137), at both rates: when the keeper
// standing set for a shot may choose his save, the quick set of his feet
// that goes back to his positioning once the shot is over, and the watch of
// a ball on its way that chooses the save once it comes near.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "match/core/action_codes.h"
#include "match/core/ball.h"
#include "match/core/loose_ball.h"
#include "match/core/match_frame.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/sim_rate.h"
#include "match/harness/match_harness.h"
#include "match/harness/rate_cases.h"
#include "match/harness/scenario.h"
#include "match/harness/shot_scenario.h"
#include "match/actions/shared/action_local.h"
#include "match/keeper/keeper_fields.h"
#include "match/keeper/shot_stopping.h"
#include "match/motion/motion_contact.h"
#include "match/motion/motion_geometry.h"
#include "match/motion/motion_player.h"
#include "match/motion/motion_table.h"

namespace {

constexpr std::uint8_t kKeeper = 1;    // side 0, his goal line at x = -13465
constexpr std::uint8_t kShooter = 20;  // side 1
constexpr float kKeeperX = -12900.0f;
constexpr std::uint16_t kBallStateShot = 4;
constexpr std::uint16_t kSaveMotion = 309;
constexpr std::uint16_t kReadyMotion = 302;  // the keeper's ready stance
// Goalkeeping 60: the lowest grade, his reaction 6 frames at 60 Hz.
constexpr std::uint32_t kGoalkeeping = 60;
constexpr int kReactionFrames = 6;

std::uint16_t sub(KeeperSaveStep s) { return static_cast<std::uint16_t>(s); }

class ReflexSaveSteps : public ::testing::TestWithParam<kvtest::RateCase> {
 protected:
  void SetUp() override { kvtest::reset_keeper_scenario(5151, GetParam().fps_kind); }
  void TearDown() override { kvtest::reset_motion_world(); }

  // Keeper 1 in state 137 at `sub_state`, facing up the pitch, playing the
  // save motion from `frame`.
  static MatchPlayer& keeper_in(KeeperSaveStep sub_state, float frame) {
    MatchPlayer& k = kvtest::place_keeper_in_save(kKeeperX, kSaveMotion, sub(sub_state));
    kvtest::set_squad_ability(k.team & 1, k.squad_slot, 6, 21, kGoalkeeping);
    k.speed = 0;
    set_motion_at_frame(motion_player_of(k), kSaveMotion, frame);
    return k;
  }
  // The shooter's ball `ahead` in front of him (behind him when negative),
  // `height` up, running along `direction` at `speed`, `since` frames
  // (at 60 Hz) after the shot; its path held there when `held`.
  static void shot(float ahead, float height, std::uint16_t direction, std::int32_t speed, int since, bool held) {
    if (held) kvtest::place_ball_held_path(kKeeperX + ahead, -height, 0.0f, direction, speed);
    else kvtest::place_moving_ball(kKeeperX + ahead, -height, 0.0f, direction, speed);
    record_ball_touch(kShooter);
    g_ball.state = kBallStateShot;
    g_ball_play.ball_owner = 0;
    g_ball_play.ball_controller = 0;
    g_loose_ball.frames_since_touch = static_cast<float>(frames_for_sim_rate(since));
  }
};

// Set for the shot, he chooses his save once his reaction has run out, or
// sooner once the frames since the shot cover his reaction (longer for a
// ball above his chest), at once for a ball already past him or his own
// ball, and never in the first frame after the touch.
TEST_P(ReflexSaveSteps, HeChoosesHisSaveOnceHeIsReady) {
  struct Case {
    const char* what;
    std::uint8_t reaction;  // frames of his reaction left
    int since;              // frames since the shot, at 60 Hz
    float ahead, height;    // the ball from him
    bool own_ball, chooses;
  };
  const Case cases[] = {
      {"just struck", 0, 1, 1500.0f, 60.0f, false, false},
      {"his reaction over", 0, 3, 1500.0f, 60.0f, false, true},
      {"a fresh low shot", 9, 3, 1500.0f, 60.0f, false, false},
      {"a low shot long under way", 9, kReactionFrames + 1, 1500.0f, 60.0f, false, true},
      {"a high shot as long under way", 9, kReactionFrames + 1, 1500.0f, 700.0f, false, false},
      {"his own ball", 9, 3, 1500.0f, 60.0f, true, true},
      {"a ball already past him", 9, 3, -400.0f, 60.0f, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MatchPlayer& k = keeper_in(KeeperSaveStep::kChoose, 0.0f);
    shot(c.ahead, c.height, 0x8000, 0x5000, c.since, true);
    if (c.own_ball) record_ball_touch(kKeeper);
    k.wait_timer = c.reaction;
    set_match_random_state(31);
    keeper_state_137_update(&k);
    EXPECT_EQ(k.action_state, kActKeeperStance);
    EXPECT_EQ(k.sub_state != sub(KeeperSaveStep::kChoose), c.chooses) << "sub-state " << k.sub_state;
  }
}

// The quick set of his feet lasts while the shot is on: he goes back to his
// positioning once the ball has slowed, once he has played it himself or
// once the motion has ended.
TEST_P(ReflexSaveSteps, TheQuickSetOfHisFeetEndsWithTheShot) {
  struct Case {
    const char* what;
    std::int32_t speed;
    bool own_ball, motion_over, goes_back;
  };
  const Case cases[] = {
      {"a fast shot on its way", 0x5000, false, false, false},
      {"the ball slowed", 0x1800, false, false, true},
      {"his own ball", 0x5000, true, false, true},
      {"the motion over", 0x5000, false, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MatchPlayer& k = keeper_in(KeeperSaveStep::kQuickStance, 4.0f);
    if (c.motion_over) motion_player_of(k)->played = kMotionPlayedToEnd;
    shot(3000.0f, 60.0f, 0x8000, c.speed, 10, false);
    if (c.own_ball) record_ball_touch(kKeeper);
    keeper_state_137_update(&k);
    if (c.goes_back) {
      EXPECT_EQ(k.action_state, kActKeeperPosition);
    } else {
      EXPECT_EQ(k.action_state, kActKeeperStance);
      EXPECT_EQ(k.sub_state, sub(KeeperSaveStep::kQuickStance));
    }
  }
}

// Watching a ball on its way he waits while it is far off, or near but
// still coming nearer at the look-ahead; once it is near and will be past
// its nearest to him by then, he faces as he stands, takes the ball's point
// at the look-ahead as his save point and chooses his save.
TEST_P(ReflexSaveSteps, TheWatchedBallIsSavedOnceItComesNear) {
  struct Case {
    const char* what;
    float ahead;
    std::uint16_t direction;
    bool chooses;
  };
  const Case cases[] = {
      {"far off, coming at him", 2600.0f, 0x8000, false},
      {"near, still coming at him", 1200.0f, 0x8000, false},
      {"near, at him within the look-ahead", 300.0f, 0x8000, true},
      {"near, going away", 900.0f, 0x0000, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MatchPlayer& k = keeper_in(KeeperSaveStep::kWatchBall, 4.0f);
    k.facing = 0x0200;
    k.wanted_angle = 0x1000;
    shot(c.ahead, 60.0f, c.direction, 0x3000, 10, false);
    const int f11 = frames_for_sim_rate(11);
    const float px = action_local::pred_x(f11), pz = action_local::pred_z(f11);
    keeper_state_137_update(&k);
    ASSERT_EQ(k.action_state, kActKeeperStance);
    if (!c.chooses) {
      EXPECT_EQ(k.sub_state, sub(KeeperSaveStep::kWatchBall));
      continue;
    }
    EXPECT_EQ(k.sub_state, sub(KeeperSaveStep::kChoose));
    EXPECT_EQ(k.wanted_angle, k.facing);
    EXPECT_FLOAT_EQ(k.target2_x, px);
    EXPECT_FLOAT_EQ(k.target2_z, pz);
  }
}

// The quick set of his feet on the move, in the two ways the reaction test
// starts it: from a step across (983) or on the run (982, already turned to
// the ball). Each is a quick set: it is over within three quarters of a
// second; his hands are up in front of him, between the top of a low ball
// and his shoulders, on the motion's key frame; the step carries him a
// little way on and leaves him nearly stood; and he turns to the side of the
// motion's mirror by at least its turn.
TEST_P(ReflexSaveSteps, TheQuickSetOfHisFeetSetsHimInAStepOrTwo) {
  struct Case {
    std::uint16_t motion;
    std::int32_t speed;  // as he comes into it
    std::uint16_t turn;  // the least turn of his facing over the motion
  };
  const Case cases[] = {{983, 3072, 5461}, {982, 5120, 1820}};
  constexpr float kLowBallTop = -96.0f, kShoulders = -358.0f;
  for (const Case& c : cases) {
    for (std::uint8_t mirror : {0, 1}) {
      SCOPED_TRACE(testing::Message() << "motion " << c.motion << " mirror " << int(mirror));
      kvtest::reset_keeper_scenario(5151, GetParam().fps_kind);
      // The motion world's reset leaves the motions at the 60 Hz rate: the
      // rate is applied again so that they play at the rate's own pace.
      apply_sim_rate(GetParam().fps_kind);
      MatchPlayer& k = kvtest::place_keeper_in_save(kKeeperX, c.motion, sub(KeeperSaveStep::kQuickStance));
      MotionPlayer* mp = motion_player_of(k);
      set_motion(mp, c.motion, 0);
      mp->mirror = mirror;
      k.speed = c.speed;
      k.move_speed = c.speed;
      k.move_angle = static_cast<std::uint16_t>(k.facing + (mirror ? 0xc000 : 0x4000));
      // A fast shot on its way well wide of him, which he neither reaches
      // nor lets slow.
      kvtest::place_moving_ball(kKeeperX + 4000.0f, -60.0f, 4000.0f, 0, 0x5000);
      record_ball_touch(kShooter);
      g_ball.state = kBallStateShot;
      const float x0 = k.x, z0 = k.z;
      const std::uint16_t facing0 = k.facing;
      const int key = 2 * record_key_frame_half(motion_record(c.motion));
      bool hands_checked = false;
      int frames = 0;
      for (; frames < frames_for_sim_rate(45) && k.action_state == kActKeeperStance; ++frames) {
        kvtest::run_scenario_frames(1);
        if (!hands_checked && k.action_state == kActKeeperStance && mp->frame >= static_cast<float>(key)) {
          hands_checked = true;
          motion_contact_point(&k, c.motion, key, k.facing, mp->mirror);
          const float ahead = (g_bone_world_position.x - k.x) * static_cast<float>(dir_step_x(k.facing, 1024)) +
                              (g_bone_world_position.z - k.z) * static_cast<float>(dir_step_z(k.facing, 1024));
          EXPECT_GT(ahead, 0.0f);
          EXPECT_LE(g_bone_world_position.y, kLowBallTop);
          EXPECT_GE(g_bone_world_position.y, kShoulders);
        }
      }
      EXPECT_TRUE(hands_checked);
      EXPECT_EQ(k.action_state, kActKeeperPosition) << "after " << frames << " frames";
      const float carried = std::hypot(k.x - x0, k.z - z0);
      EXPECT_GT(carried, 64.0f);
      EXPECT_LT(carried, 768.0f);
      EXPECT_LE(k.speed, 1024);
      const auto turned = static_cast<std::int16_t>(k.facing - facing0);
      EXPECT_GE(mirror ? -turned : turned, static_cast<std::int16_t>(c.turn));
    }
  }
}

// Set for a shot, while his reaction runs he goes on keeping his place: he
// moves toward his kept spot when he stands off it, watching along the way
// he has set himself to face, as walking (not in reach of the ball), and he
// does not choose his save yet.
TEST_P(ReflexSaveSteps, ThroughHisReactionHeKeepsToHisPlace) {
  struct Case {
    const char* what;
    float spot_z;  // his kept spot, beside him
  };
  const Case cases[] = {{"his spot to one side", 400.0f}, {"his spot to the other", -400.0f}};
  constexpr std::uint8_t kWalking = 3;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    kvtest::reset_keeper_scenario(5151, GetParam().fps_kind);
    MatchPlayer& k = kvtest::place_keeper_in_save(kKeeperX, kReadyMotion, sub(KeeperSaveStep::kChoose));
    kvtest::set_squad_ability(k.team & 1, k.squad_slot, 6, 21, kGoalkeeping);
    k.speed = 0;
    k.collision_class = 0;
    k.wanted_angle = 0x0800;
    keeper_fields::kept_x(&k) = static_cast<std::int32_t>(kKeeperX);
    keeper_fields::kept_z(&k) = static_cast<std::int32_t>(c.spot_z);
    // A shot far up the pitch on its way to him.
    shot(6000.0f, 60.0f, 0x8000, 0x3000, 1, false);
    k.wait_timer = 200;
    const float before = std::fabs(k.z - c.spot_z);
    for (int f = 0; f < frames_for_sim_rate(30); ++f) {
      // Each frame is the first after the shot: his reaction cannot be over.
      g_loose_ball.frames_since_touch = 1.0f;
      kvtest::run_scenario_frames(1);
      ASSERT_EQ(k.action_state, kActKeeperStance) << "frame " << f;
      ASSERT_EQ(k.sub_state, sub(KeeperSaveStep::kChoose)) << "frame " << f;
    }
    EXPECT_LT(std::fabs(k.z - c.spot_z), before - 100.0f) << "z " << k.z;
    EXPECT_EQ(k.collision_class, kWalking);
    EXPECT_EQ(keeper_fields::keeper_look_angle(&k), k.wanted_angle);
  }
}

// Setting himself for a shot, he notes the side the ball comes to him from
// as he will stand (the side his save is aimed at) and where it will reach
// him; the motion he plays keeps its mirror, which only the save he chooses
// later sets.
TEST_P(ReflexSaveSteps, HisStanceNotesTheBallsSideAndKeepsHisMotion) {
  struct Case {
    const char* what;
    float side;  // where the shot crosses the line through him
    std::uint8_t dive_side;
  };
  const Case cases[] = {{"a shot to one side of him", 250.0f, 0}, {"a shot to the other", -250.0f, 1}};
  for (const Case& c : cases) {
    for (const std::uint8_t mirror : {0, 1}) {
      SCOPED_TRACE(testing::Message() << c.what << ", mirror " << int(mirror));
      kvtest::reset_keeper_scenario(5151, GetParam().fps_kind);
      MatchPlayer& k = kvtest::place_keeper_facing_up(kKeeperX, kActKeeperPosition, kReadyMotion);
      kvtest::set_squad_ability(k.team & 1, k.squad_slot, 6, 21, kGoalkeeping);
      kvtest::set_body_height(k, 185);
      MotionPlayer* mp = motion_player_of(k);
      mp->mirror = mirror;
      keeper_fields::dive_side(&k) = 2;
      // Struck from close in front of him: it reaches him within the
      // look-ahead.
      kvtest::strike_through_line({.from_x = kKeeperX + 550.0f, .from_z = c.side * 0.4f, .line_x = kKeeperX, .side = c.side,
                                   .height = 150.0f, .speed = 0x4000, .lowest_vertical_speed = -9000.0f});
      record_ball_touch(kShooter);
      g_ball.state = kBallStateShot;
      g_loose_ball.frames_since_touch = 1.0f;
      const int f11 = frames_for_sim_rate(11);
      const float cx = action_local::pred_x(f11), cz = action_local::pred_z(f11);
      set_match_random_state(31);
      ASSERT_TRUE(keeper_shot_reaction_test(&k));
      ASSERT_EQ(k.action_state, kActKeeperStance);
      ASSERT_EQ(k.sub_state, sub(KeeperSaveStep::kChoose));
      EXPECT_EQ(keeper_fields::dive_side(&k), c.dive_side);
      EXPECT_EQ(mp->mirror, mirror);
      EXPECT_FLOAT_EQ(keeper_fields::dive_x(&k), cx);
      EXPECT_FLOAT_EQ(keeper_fields::dive_z(&k), cz);
    }
  }
}

// The keeper scenes play their motions at the rate's own pace: a motion
// started after the scene's set-up steps 60 / fps motion frames a logic
// frame, as in a match at that rate, and the motion table says so too.
TEST_P(ReflexSaveSteps, TheKeeperScenesPlayMotionsAtTheRatesPace) {
  const float pace = 60.0f / static_cast<float>(g_sim_rate.sim_fps);
  EXPECT_FLOAT_EQ(g_motion_table.base_rate, pace);
  MatchPlayer& k = kvtest::place_keeper_in_save(kKeeperX, 983, sub(KeeperSaveStep::kQuickStance));
  MotionPlayer* mp = motion_player_of(k);
  set_motion(mp, 983, 0);
  EXPECT_FLOAT_EQ(mp->rate, pace);
}

INSTANTIATE_TEST_SUITE_P(BothRates, ReflexSaveSteps, ::testing::ValuesIn(kvtest::kRates),
                         [](const auto& info) { return info.param.fps_kind == 0 ? std::string("At60") : std::string("At50"); });

}  // namespace
