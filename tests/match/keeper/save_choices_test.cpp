// The keeper's save choices at both rates: the reaction allowances, the
// meeting kind and the run at his aim, the challenge test, the motion
// pickers (nearest contact height, earlier entry on ties, the late dives'
// weighting) and the meeting run whose contact point reaches the ball.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "match/core/action_codes.h"
#include "match/core/active_player_pair.h"
#include "match/core/ball.h"
#include "match/core/loose_ball.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/sim_rate.h"
#include "match/harness/match_harness.h"
#include "match/harness/rate_cases.h"
#include "match/harness/scenario.h"
#include "match/keeper/keeper_contacts.h"
#include "match/keeper/keeper_dives.h"
#include "match/keeper/keeper_fields.h"
#include "match/keeper/keeper_saves.h"
#include "match/keeper/keeper_services.h"
#include "match/keeper/keeper_step.h"
#include "match/core/match_frame.h"
#include "match/motion/motion_player.h"
#include "match/keeper/save_choices.h"
#include "match/motion/motion_contact.h"
#include "match/motion/motion_table.h"

namespace {

namespace kf = keeper_fields;

constexpr std::uint8_t kKeeper = 1;    // side 0, his goal line at x = -13465
constexpr std::uint8_t kShooter = 20;  // side 1
constexpr std::uint8_t kMate = 5;      // side 0

class KeeperSaveChoices : public ::testing::TestWithParam<kvtest::RateCase> {
 protected:
  void SetUp() override {
    kvtest::reset_keeper_scenario(2468, GetParam().fps_kind);
  }
  void TearDown() override { kvtest::reset_motion_world(); }

  int fr(int n) const { return frames_for_sim_rate(n); }

  static MatchPlayer& keeper(float x, float z, std::uint16_t facing, std::int32_t speed) {
    MatchPlayer& k = kvtest::place_scenario_player({.id = kKeeper, .x = x, .z = z, .facing = facing, .speed = speed});
    kvtest::give_humanoid_body(k);
    kvtest::set_body_height(k, 185);
    k.wanted_angle = facing;
    k.move_angle = facing;
    k.speed_cap = 0;
    kf::keeper_look_angle_word(&k) = facing;
    g_active_player_pair[0].active = 255;
    g_active_player_pair[0].second = 255;
    g_active_player_pair[1].active = 255;
    g_active_player_pair[1].second = 255;
    return k;
  }
  static void loose(float since) {
    g_ball_play.ball_owner = 0;
    g_loose_ball.frames_since_touch = since;
  }
};

// No owner: a slow ball waits G(16); a fast one G(20), or G(28) for the
// pick-up and the wide gathers; an owned ball never waits. The grade is 0
// for a keeper of this build, so G(k) is k frames at the rate.
TEST_P(KeeperSaveChoices, ReactionTimeWaitsItsAllowanceByBallSpeedAndMotion) {
  MatchPlayer& k = keeper(-12900.0f, 0.0f, 0, 0);
  const int g = ability_grade(&k);
  struct Case {
    std::int32_t ball_speed;
    std::int32_t motion;
    int allowance;  // frames at 60 Hz before the grade
  };
  const Case cases[] = {{0x4fff, 948, 16}, {0x5000, 948, 20}, {0x5000, 353, 28}, {0x6000, 962, 28}, {0x6000, 614, 20}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.motion);
    kvtest::place_moving_ball(-11000.0f, 0.0f, 0.0f, 0x8000, c.ball_speed);
    kf::keeper_motion(&k) = c.motion;
    const float need = static_cast<float>(fr(c.allowance - g));
    loose(need - 1.0f);
    EXPECT_FALSE(keeper_reaction_time_ok(&k));
    loose(need);
    EXPECT_TRUE(keeper_reaction_time_ok(&k));
    g_ball_play.ball_owner = kShooter;
    g_loose_ball.frames_since_touch = 0.0f;
    EXPECT_TRUE(keeper_reaction_time_ok(&k));
  }
}

// Running at the aim: aim within 16 of both move angle and facing, the
// ball free longer than st(24), and fast for the distance; the pace
// penalty lowers both caps.
TEST_P(KeeperSaveChoices, RunningAtAimNeedsTheAimTheClockAndThePace) {
  MatchPlayer& k = keeper(-12900.0f, 0.0f, 0x4000, 4865);
  kvtest::place_moving_ball(-11000.0f, 0.0f, 0.0f, 0x8000, 0x2000);
  loose(static_cast<float>(g_scaled_frames.entry[24] + 1));
  EXPECT_TRUE(keeper_running_at_aim(&k, 0x7901));
  EXPECT_FALSE(keeper_running_at_aim(&k, 0x7900));  // near: needs more than 5888
  k.speed = 5889;
  EXPECT_TRUE(keeper_running_at_aim(&k, 0x100));
  k.speed_cap = 2;  // caps 4840 and 5864
  k.speed = 5865;
  EXPECT_TRUE(keeper_running_at_aim(&k, 0x100));
  k.wanted_angle = 0x4000 + 17 * 256;
  EXPECT_FALSE(keeper_running_at_aim(&k, 0x100));
  k.wanted_angle = 0x4000;
  loose(static_cast<float>(g_scaled_frames.entry[24]));
  EXPECT_FALSE(keeper_running_at_aim(&k, 0x100));
}

// Meeting kind: a fast keeper running with his facing at a fresh ball
// blocks (1); a very fast shot not his own is blocked; a shot of 0x6000
// free for 40 frames is gathered (0).
TEST_P(KeeperSaveChoices, MeetingKindBlocksAFreshBallAndAVeryFastShot) {
  MatchPlayer& k = keeper(-12900.0f, 0.0f, 0x8000, 4400);
  kvtest::place_moving_ball(-11000.0f, 0.0f, 0.0f, 0x8000, 0x6000);
  g_ball_play.touch_ids[0] = kShooter;
  loose(1.0f);
  EXPECT_EQ(keeper_meeting_kind(&k, 0x10000), 1);
  k.speed = 1000;
  loose(static_cast<float>(fr(41)));
  EXPECT_EQ(keeper_meeting_kind(&k, 0x10000), 0);
  kvtest::place_moving_ball(-11000.0f, 0.0f, 0.0f, 0x8000, 0x8801);
  loose(static_cast<float>(fr(41)));
  EXPECT_EQ(keeper_meeting_kind(&k, 0x10000), 1);
  g_ball_play.touch_ids[0] = kKeeper;  // his own ball: no block for its speed
  EXPECT_EQ(keeper_meeting_kind(&k, 0x10000), 0);
}

// Challenged: an active player within 256 units who runs or is in the air;
// a standing one, one too far, or the keeper himself in the pair never.
TEST_P(KeeperSaveChoices, ChallengedByARunningOrJumpingPlayerClose) {
  MatchPlayer& k = keeper(-12900.0f, 0.0f, 0, 0);
  MatchPlayer& o = kvtest::place_scenario_player({.id = kShooter, .x = -12700.0f, .z = 0.0f, .speed = 0x401});
  g_active_player_pair[1].active = kShooter;
  g_active_player_pair[0].active = kKeeper;
  EXPECT_TRUE(keeper_challenged(&k));
  o.speed = 0x400;
  EXPECT_FALSE(keeper_challenged(&k));
  o.y = -40.0f;
  EXPECT_TRUE(keeper_challenged(&k));
  o.y = 0.0f;
  o.speed = 0x2000;
  o.x = -12900.0f + 257.0f;
  EXPECT_FALSE(keeper_challenged(&k));
  MatchPlayer& m = kvtest::place_scenario_player({.id = kMate, .x = -12900.0f, .z = 100.0f, .speed = 0x800});
  (void)m;
  g_active_player_pair[0].second = kMate;
  EXPECT_TRUE(keeper_challenged(&k));
}

// The dive pickers: the nearest frame-0 contact height wins (the earlier
// on a tie), the turn step is A over the motion's length; the late dives
// weigh a contact below the target by 7/10.
TEST_P(KeeperSaveChoices, DivePickersTakeTheNearestHeightAndSetTheTurn) {
  MatchPlayer& k = keeper(-13000.0f, 0.0f, 0, 0);
  const std::uint16_t near_m[5] = {968, 967, 977, 973, 974};
  for (const std::uint16_t m : near_m) {
    const auto h = static_cast<std::int32_t>(contact_height(&k, m));
    const std::uint16_t got = pick_near_dive_motion(&k, h);
    EXPECT_FLOAT_EQ(contact_height(&k, got), contact_height(&k, m)) << m;
    EXPECT_EQ(k.turn_step, 0x2000 / std::max(1, fr(motion_length(got))));
  }
  const std::uint16_t far = pick_far_dive_motion(&k, static_cast<std::int32_t>(contact_height(&k, 970)));
  EXPECT_EQ(k.turn_step, 0x4000 / std::max(1, fr(motion_length(far))));
  const std::uint16_t late = pick_late_dive_motion(&k, static_cast<std::int32_t>(contact_height(&k, 625)));
  EXPECT_EQ(k.turn_step, (late == 625 ? 0x2000 : 0x4000) / std::max(1, fr(motion_length(late))));
  // Between two late dives' heights, nearer the higher one by less than
  // 3/10 of the gap: the lower (below) one still wins by its weight.
  const float a = contact_height(&k, 621), b = contact_height(&k, 620);
  if (std::fabs(a - b) > 20.0f) {
    const float hi = std::min(a, b), lo = std::max(a, b);  // negative upward
    const float t = hi + (lo - hi) * 0.55f;                // nearer the lower contact
    const std::uint16_t got = pick_late_dive_motion(&k, static_cast<std::int32_t>(t));
    EXPECT_FLOAT_EQ(contact_height(&k, got), lo);
  }
}

// The gather choice puts keeper_motion on a motion of its table whose
// contact height at frame 12 is nearest the ball's; a ball at the feet and
// one at the head get different motions.
TEST_P(KeeperSaveChoices, GatherTakesTheMotionNearestTheBallsHeight) {
  MatchPlayer& k = keeper(-12900.0f, 0.0f, 0x4000, 0);
  const int n = fr(12);
  std::int32_t chosen[2] = {};
  const float heights[2] = {-20.0f, -500.0f};
  for (int i = 0; i < 2; ++i) {
    kvtest::place_ball_held_path(-12700.0f, heights[i], 0.0f, 0x8000, 0x1000);
    EXPECT_EQ(choose_gather_motion(&k, n, false), 1);
    chosen[i] = kf::keeper_motion(&k);
    static constexpr std::uint16_t kSlow[6] = {353, 948, 950, 956, 954, 952};
    bool in_table = false;
    for (const std::uint16_t m : kSlow) in_table |= m == chosen[i];
    EXPECT_TRUE(in_table) << chosen[i];
    const float got = std::fabs(keeper_contact_point(&k, static_cast<std::uint16_t>(chosen[i]), 12, k.wanted_angle, 0).y -
                                heights[i]);
    for (const std::uint16_t m : kSlow)
      EXPECT_LE(got, std::fabs(keeper_contact_point(&k, m, 12, k.wanted_angle, 0).y - heights[i]) + 0.01f) << m;
  }
  EXPECT_NE(chosen[0], chosen[1]);
}

// The meeting run: running at the speed and move angle it leaves, for the
// frames to the meeting frame, the motion's contact point arrives at the
// ball's predicted point; the motion starts the skipped frames in.
TEST_P(KeeperSaveChoices, MeetingRunBringsTheContactPointToTheBall) {
  MatchPlayer& k = keeper(-12900.0f, 0.0f, 0, 3000);
  const int n = fr(12);
  kvtest::place_moving_ball(-12000.0f, -60.0f, 900.0f, 0x8000 + 0x1000, 0x1800);
  loose(100.0f);
  kf::keeper_motion(&k) = 948;
  prepare_meeting_run(&k, n);
  const int m = n - kf::start_frame(&k);
  EXPECT_GE(m, 1);
  EXPECT_LE(kf::start_frame(&k), g_scaled_frames.entry[6]);
  const std::uint8_t mirror = motion_player_of(k) ? motion_player_of(k)->mirror : 0;
  const KeeperContactPoint c = keeper_contact_point(&k, 948, 12, k.wanted_angle, mirror);
  const float per_frame = static_cast<float>(k.speed) / (static_cast<float>(g_sim_rate.sim_fps) * 256.0f / 60.0f);
  const float ex = c.x + static_cast<float>(dir_step_x(k.move_angle, static_cast<std::int32_t>(per_frame * (m + 1))));
  const float ez = c.z + static_cast<float>(dir_step_z(k.move_angle, static_cast<std::int32_t>(per_frame * (m + 1))));
  EXPECT_LT(std::hypot(ex - g_ball.prediction.x[prediction_frame(m)], ez - g_ball.prediction.z[prediction_frame(m)]), 48.0f);
  EXPECT_EQ(k.speed, k.move_speed);
}

// The starter values of a crossing point at (-13000 + dx, height y, z) for
// a keeper at (-13000, 0) facing up the pitch, the ball at 0x6000.
SaveStarterValues starter(const MatchPlayer& k, float z, float y, std::uint32_t g_c) {
  SaveStarterValues v;
  v.x = k.x;
  v.y = y;
  v.z = z;
  v.a_c = angle_to_point(k.x, k.z, v.x, v.z);
  v.a_n = v.a_c;
  v.g_c = g_c;
  v.g_n = 30;
  v.g_18 = 40;
  v.d2 = static_cast<std::int64_t>(z * z);
  v.r2 = 0x100000;
  v.next_abs_x = std::fabs(k.x);
  return v;
}

// The dive toward the crossing point: refused while the ball is fresh
// (G(12)); a near point gives 138, a far one against a fast ball the high
// dive 142, or the jump 150 before G(28); the dive goes to the side of the
// point (mirrored for the other side) and aims across the ball's line.
TEST_P(KeeperSaveChoices, DiveAtCrossingWaitsThenPicksTheDiveByDistanceAndClock) {
  struct Case {
    float z;
    int since;  // G(since), less one frame for the fresh ball
    bool taken;
    std::uint8_t state;
    std::uint8_t side;
  };
  const Case cases[] = {{600.0f, 12, false, 0, 0},
                        {300.0f, 30, true, kActKeeperCrossDive, 0},
                        {-300.0f, 30, true, kActKeeperCrossDive, 1},
                        {600.0f, 30, true, kActKeeperDiveHigh, 0},
                        {-600.0f, 21, true, kActKeeperJump, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.z);
    SCOPED_TRACE(c.since);
    SetUp();
    MatchPlayer& k = keeper(-13000.0f, 0.0f, 0, 0);
    k.action_state = kActKeeperPosition;
    kvtest::place_moving_ball(-11000.0f, -300.0f, c.z, 0x8000, 0x6000);
    loose(static_cast<float>(fr(c.since - ability_grade(&k)) - (c.taken ? 0 : 1)));
    const SaveStarterValues v = starter(k, c.z, -300.0f, 50);
    ASSERT_EQ(try_keeper_dive_at_crossing(&k, v), c.taken);
    if (!c.taken) {
      EXPECT_EQ(k.action_state, kActKeeperPosition);
      continue;
    }
    EXPECT_EQ(k.action_state, c.state);
    EXPECT_EQ(k.sub_state, 0);
    EXPECT_EQ(kf::dive_side(&k), c.side);
    EXPECT_EQ(angle_gap(k.wanted_angle, v.a_c), 64u);
    EXPECT_EQ(kf::dive_z(&k), c.z);
    EXPECT_EQ(kf::dive_height(&k), -300.0f);
  }
}

// The sideways dive: a point he reaches at a middle height against a fast
// ball gives 141 when far and 138 when near; a point off his line (g_c 65
// and more, in front of the goal) leaves a positioning keeper as he is but
// reports the save taken; a point inside his body's reach is no dive.
TEST_P(KeeperSaveChoices, SideDiveByDistanceAndTheGateThatKeepsHimPositioned) {
  struct Case {
    float z;
    std::uint32_t g_c;
    bool taken;
    std::uint8_t state;  // his state after the call
  };
  const Case cases[] = {{600.0f, 50, true, kActKeeperDiveMiddle},
                        {-450.0f, 50, true, kActKeeperCrossDive},
                        {600.0f, 70, true, kActKeeperPosition},
                        {150.0f, 50, false, kActKeeperPosition}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.z);
    SetUp();
    MatchPlayer& k = keeper(-13000.0f, 0.0f, 0, 0);
    k.action_state = kActKeeperPosition;
    kvtest::place_moving_ball(-11000.0f, -300.0f, c.z, 0x8000, 0x6000);
    loose(static_cast<float>(fr(30)));
    EXPECT_EQ(try_keeper_side_dive(&k, starter(k, c.z, -300.0f, c.g_c)), c.taken);
    EXPECT_EQ(k.action_state, c.state);
  }
}

// A second look from a save motion: past frame b (or past frame a while
// he may claim the ball) the reaction check runs and the new state's step
// runs at once; never before, at a goal or with the ball at his feet.
TEST_P(KeeperSaveChoices, ReactAgainLooksPastItsFramesOnly) {
  struct Case {
    float frame;
    std::uint8_t claim;
    std::uint8_t situation;
    bool at_feet;
    bool reacts;
  };
  const Case cases[] = {{21.0f, 0, kSituationOpenPlay, false, true},  {19.0f, 0, kSituationOpenPlay, false, false},
                        {11.0f, 1, kSituationOpenPlay, false, true},  {9.0f, 1, kSituationOpenPlay, false, false},
                        {21.0f, 0, kSituationGoal, false, false},     {21.0f, 0, kSituationOpenPlay, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.frame);
    SetUp();
    MatchPlayer& k = keeper(-12000.0f, 0.0f, 0, 0);
    set_game_state(1, c.situation);
    set_motion_at_frame(motion_player_of(k), 630, c.frame);
    k.action_state = kActKeeperPosition;
    k.command_bits = kf::kGoToTarget;
    kf::claim_allowed(&k) = c.claim;
    kvtest::place_moving_ball(2000.0f, 0.0f, 0.0f, 0, 0x100);
    g_ball_play.ball_controller = c.at_feet ? kKeeper : 0;
    EXPECT_EQ(keeper_react_again(&k, 10, 20), c.reacts);
    EXPECT_EQ(k.action_state, c.reacts ? kActKeeperComeOut : kActKeeperPosition);
  }
}

// The fumble roll: never for a slow ball, a keeper standing or a
// sure-handed keeper; a weak-handed keeper running at a fast ball fumbles
// some of thirty rolls and holds others.
TEST_P(KeeperSaveChoices, FumbleRollSparesSlowBallsStandingAndSureHandedKeepers) {
  struct Case {
    const char* what;
    std::int32_t keeper_speed, ball_speed;
    std::uint32_t handling;
    bool ever, always;  // fumbles at least once; fumbles every time
  };
  const Case cases[] = {
      {"a slow ball", 0x800, 0x2000, 10, false, false},
      {"a keeper standing", 0x300, 0x6000, 10, false, false},
      {"sure hands", 0x800, 0x6000, 80, false, false},
      {"weak hands, fast ball", 0x800, 0x6000, 20, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int fumbles = 0;
    for (int roll = 0; roll < 30; ++roll) {
      MatchPlayer& k = keeper(-12000.0f, 0.0f, 0, c.keeper_speed);
      kvtest::set_squad_ability(k.team & 1, k.squad_slot, 6, 21, c.handling);
      kvtest::place_moving_ball(-11900.0f, -28.0f, 0.0f, 0x8000, c.ball_speed);
      record_ball_touch(kShooter);
      set_match_random_state(static_cast<std::uint32_t>(1000 + roll));
      fumbles += keeper_fumbles(&k) ? 1 : 0;
    }
    EXPECT_EQ(fumbles > 0, c.ever) << fumbles;
    EXPECT_EQ(fumbles == 30, c.always) << fumbles;
  }
}

INSTANTIATE_TEST_SUITE_P(BothRates, KeeperSaveChoices, ::testing::ValuesIn(kvtest::kRates),
                         [](const auto& info) { return info.param.fps_kind == 0 ? std::string("At60") : std::string("At50"); });

}  // namespace
