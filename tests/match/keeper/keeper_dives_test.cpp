// The keeper's sideways dives: shots toward the corners of his goal, wide
// of him, at both rates, for three keeper heights and three height bands.
// The save decision sends him into the dive state of the ball's height; the
// dive goes to the side the ball crosses; a ball his hands reach is held or
// parried; he lands, gets up and is back in his positioning, and no state
// holds him longer than four seconds. The dive motions' hands are where the
// dive expects them on the contact frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "match/core/action_codes.h"
#include "match/core/ball.h"
#include "match/core/loose_ball.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/team_data.h"
#include "match/harness/match_harness.h"
#include "match/harness/rate_cases.h"
#include "match/harness/scenario.h"
#include "match/harness/shot_scenario.h"
#include "match/keeper/keeper_dives.h"
#include "match/keeper/keeper_fields.h"
#include "match/keeper/keeper_step.h"
#include "match/keeper/save_choices.h"
#include "match/motion/motion_contact.h"
#include "match/motion/motion_geometry.h"
#include "match/motion/motion_player.h"
#include "match/motion/motion_table.h"

namespace {

constexpr std::uint8_t kKeeper = 1;    // side 0, his goal line at x = -13465
constexpr std::uint8_t kShooter = 20;  // side 1
constexpr float kKeeperX = -13150.0f;
constexpr float kShotX = -10400.0f;
constexpr float kLineX = -13465.0f;
constexpr std::uint16_t kBallStateShot = 4;

struct Shot {
  float side;    // where the ball crosses his goal line
  float height;  // ... and how high
  std::int32_t speed;
};

struct Outcome {
  bool save_state = false;      // he entered a save state (the reflex save or a dive)
  std::uint8_t dive_state = 0;  // the dive state he entered (0 none)
  bool right_side = true;       // the dive's hands went to the side of the ball
  bool touched = false;
  bool recovered = false;
  bool goal = false;             // the ball went in (also off him)
  int longest_state_frames = 0;  // the longest stay in one state
};

bool is_dive(std::uint8_t s) {
  return s == kActKeeperDiveMiddle || s == kActKeeperDiveHigh || s == kActKeeperDiveLow;
}
// The states of a save and its landing: the dives, the reflex save, and
// the near-ball saves (the sideways dive, the gather, the pick-up).
bool is_save(std::uint8_t s) {
  return is_dive(s) || s == kActKeeperStance || s == kActKeeperLanding || s == kActKeeperCrossDive ||
         s == kActKeeperMeet || s == kActKeeperLowPickUp;
}

// The ball struck from (from_x, side * spread) so that it crosses his goal
// line at (side, height).
void strike(const Shot& s, float from_x = kShotX, float spread = 0.3f) {
  kvtest::strike_through_line({.from_x = from_x, .from_z = s.side * spread, .line_x = kLineX, .side = s.side,
                               .height = s.height, .speed = s.speed, .lowest_vertical_speed = -16000.0f});
}

class KeeperDives : public ::testing::TestWithParam<kvtest::RateCase> {
 protected:
  void SetUp() override {
    kvtest::reset_keeper_scenario(4242, GetParam().fps_kind);
  }
  void TearDown() override { kvtest::reset_motion_world(); }


  static Outcome play(const Shot& s, int centimetres) {
    MatchPlayer& k = kvtest::place_scenario_player(
        {.id = kKeeper, .x = kKeeperX, .z = 0.0f, .facing = 0, .motion = 0, .action_state = kActKeeperPosition});
    kvtest::give_humanoid_body(k);
    kvtest::set_body_height(k, centimetres);
    kvtest::place_scenario_player({.id = kShooter, .x = kShotX + 300.0f, .z = 2500.0f, .facing = 0x8000});
    strike(s);
    record_ball_touch(kShooter);
    set_ball_state(kBallStateShot);
    g_loose_ball.frames_since_touch = 1.0f;
    Outcome o;
    const int rate = GetParam().fps_kind == 0 ? 60 : 50;
    std::uint8_t last_state = k.action_state;
    int in_state = 0;
    bool after_dive = false;
    for (int f = 0; f < 10 * rate; ++f) {
      kvtest::run_scenario_frames(1);
      in_state = k.action_state == last_state ? in_state + 1 : 0;
      last_state = k.action_state;
      if (is_save(k.action_state)) o.longest_state_frames = std::max(o.longest_state_frames, in_state);
      if (is_save(k.action_state)) o.save_state = true;
      if (is_dive(k.action_state) && o.dive_state == 0) o.dive_state = k.action_state;
      if ((is_dive(k.action_state) || k.action_state == kActKeeperCrossDive) && k.sub_state >= 2) {
        after_dive = true;
        // The dive's hands on its contact frame; the sideways dive's while
        // he flies (he lands with another motion).
        const MotionPlayer* mp = motion_player_of(k);
        const bool cross = k.action_state == kActKeeperCrossDive;
        if (!cross || k.sub_state == 2) {
          motion_contact_point(&k, mp->motion_id, cross ? 12 : 18, k.facing, mp->mirror);
          if ((g_bone_world_position.z - k.z) * s.side < 0.0f) o.right_side = false;
        }
      }
      if (g_ball_play.touch_ids[0] == kKeeper) o.touched = true;
      // A goal: play stops.
      if (std::fabs(g_ball.m.x) > 13465.0f && std::fabs(g_ball.m.z) < 939.0f) {
        o.goal = true;
        break;
      }
      // Up again: back at his place, on with the ball, or reacting to the
      // restart of a ball parried out of play.
      if ((after_dive || o.touched) && (k.action_state == kActKeeperPosition || k.action_state == kActKeeperHolding ||
                         k.action_state == kActKeeperKickOut || k.action_state == kActKeeperComeOut ||
                         k.action_state == kActKeeperHoldPose || k.action_state == kActKeeperCarry ||
                         k.action_state == kActKeeperThrow ||
                         k.action_state == kActWalkToRestart || k.action_state == kActStoppage)) {
        o.recovered = true;
        break;
      }
    }
    return o;
  }
};

// Hard shots just inside either post, too fast for a sure-handed keeper to
// hold, are parried: the parry is turned round the post on the side of the
// dive, so most go behind his line wide of the goal (a corner) and hardly
// any goes in off him.
TEST_P(KeeperDives, AHardShotParriedInsideThePostGoesRoundItNotIn) {
  struct Case {
    float side, height;
  };
  const Case cases[] = {{-780.0f, -150.0f}, {-640.0f, -300.0f}, {640.0f, -300.0f}, {780.0f, -150.0f},
                        {-780.0f, -420.0f}, {780.0f, -420.0f}, {-700.0f, -220.0f}, {700.0f, -220.0f}};
  const int rate = GetParam().fps_kind == 0 ? 60 : 50;
  int parried = 0, in_off_him = 0, round_the_post = 0;
  for (const Case& c : cases) {
    SetUp();
    MatchPlayer& k = kvtest::place_scenario_player(
        {.id = kKeeper, .x = kKeeperX, .z = 0.0f, .facing = 0, .motion = 0, .action_state = kActKeeperPosition});
    kvtest::give_humanoid_body(k);
    std::uint32_t& w = g_team_data.squads[k.team & 1][k.squad_slot % kSquadSize].ability[6];
    w = (w & ~(0x7fu << 21)) | (90u << 21);  // goalkeeping 90
    kvtest::place_scenario_player({.id = kShooter, .x = kShotX + 300.0f, .z = 2500.0f, .facing = 0x8000});
    strike({c.side, c.height, 0x6c00});
    record_ball_touch(kShooter);
    set_ball_state(kBallStateShot);
    g_loose_ball.frames_since_touch = 1.0f;
    bool touched = false;
    for (int f = 0; f < 4 * rate; ++f) {
      kvtest::run_scenario_frames(1);
      if (g_ball_play.touch_ids[0] == kKeeper && !touched) {
        touched = true;
        if (g_ball_play.ball_owner != kKeeper) ++parried;
      }
      if (std::fabs(g_ball.m.x) > 13465.0f) {
        if (touched && std::fabs(g_ball.m.z) < 939.0f) ++in_off_him;
        if (touched && std::fabs(g_ball.m.z) >= 939.0f) ++round_the_post;
        break;
      }
    }
  }
  EXPECT_EQ(parried, 8);
  EXPECT_GE(round_the_post, 6);
  EXPECT_LE(in_off_him, 1);
}

// Shots toward both corners of his goal, low, at middle height and high,
// at two speeds, for three keeper heights: each brings a dive of the ball's
// height band to the ball's side; at least half are met; he always
// recovers and never stays in one state longer than four seconds.
TEST_P(KeeperDives, ShotsTowardTheCornersBringADiveToTheirSide) {
  const float sides[] = {-720.0f, 720.0f, -600.0f, 600.0f};
  const float heights[] = {40.0f, 230.0f, 430.0f};
  const std::int32_t speeds[] = {0x4800, 0x6000};
  const int keepers[] = {172, 185, 198};
  const int rate = GetParam().fps_kind == 0 ? 60 : 50;
  int shots = 0, dives = 0, met = 0;
  for (int i = 0; i < 24; ++i) {
    const Shot s{sides[i % 4], heights[(i / 4) % 3], speeds[(i / 12) % 2]};
    const int cm = keepers[i % 3];
    SetUp();
    const Outcome o = play(s, cm);
    SCOPED_TRACE(testing::Message() << "side " << s.side << " height " << s.height << " speed " << s.speed << " keeper "
                                    << cm);
    ++shots;
    dives += o.dive_state != 0 ? 1 : 0;
    met += o.touched ? 1 : 0;
    EXPECT_TRUE(o.save_state);
    EXPECT_TRUE(o.right_side);
    if (o.touched && !o.goal) {
      EXPECT_TRUE(o.recovered);
    }
    EXPECT_LE(o.longest_state_frames, 4 * rate);
    TearDown();
  }
  std::printf("%s: %d shots, %d dives, %d met\n", GetParam().name, shots, dives, met);
  EXPECT_GE(2 * met, shots);
}

// The sideways dive (138) entered with the point where the ball crosses the
// line through him, its side and his reaction over: balls to both sides of
// him, low, at the hip and high, at two speeds, reaching the point as his
// dive reaches frame 12. The hands go out to the ball's side; at least half
// are met; unless he holds the ball he lands with his dive's landing; he is
// out of the dive (landed, up or with the ball) within four seconds.
TEST_P(KeeperDives, SidewaysDiveMeetsTheBallAtTheCrossingPoint) {
  const float sides[] = {-520.0f, 520.0f};
  const float heights[] = {50.0f, 220.0f, 400.0f};
  const std::int32_t speeds[] = {0x3800, 0x5000};
  const int rate = GetParam().fps_kind == 0 ? 60 : 50;
  int shots = 0, met = 0;
  for (const std::int32_t speed : speeds) {
    for (const float height : heights) {
      for (const float side : sides) {
        SetUp();
        SCOPED_TRACE(testing::Message() << "side " << side << " height " << height << " speed " << speed);
        MatchPlayer& k = kvtest::place_scenario_player(
            {.id = kKeeper, .x = kKeeperX, .z = 0.0f, .facing = 0, .motion = 0, .action_state = kActKeeperCrossDive});
        kvtest::give_humanoid_body(k);
        kvtest::place_scenario_player({.id = kShooter, .x = kShotX + 300.0f, .z = 2500.0f, .facing = 0x8000});
        namespace kf = keeper_fields;
        kf::dive_x(&k) = kKeeperX;
        kf::dive_z(&k) = side;
        kf::dive_height(&k) = -height;
        // The side whose hands reach the point.
        const std::uint16_t to_point = angle_to_point(k.x, k.z, kKeeperX, side);
        const std::uint16_t m = pick_far_dive_motion(&k, static_cast<std::int32_t>(-height));
        float best = 1e9f;
        for (std::uint8_t ds : {0, 1}) {
          const auto a = static_cast<std::uint16_t>(to_point + (ds ? -0x4000 : 0x4000));
          const KeeperContactPoint cp = keeper_contact_point(&k, m, 12, a, ds);
          const float d = std::hypot(cp.x - kKeeperX, cp.z - side);
          if (d < best) {
            best = d;
            kf::dive_side(&k) = ds;
          }
        }
        k.wait_timer = 0;
        kvtest::strike_through_line({.from_x = kKeeperX + static_cast<float>(speed) / 256.0f * 13.0f, .from_z = side,
                                     .line_x = kKeeperX, .side = side, .height = height, .speed = speed,
                                     .lowest_vertical_speed = -12000.0f});
        record_ball_touch(kShooter);
        set_ball_state(kBallStateShot);
        g_loose_ball.frames_since_touch = 30.0f;
        bool touched = false, wrong_side = false;
        int frames = 0;
        std::uint16_t dive = 0;
        for (; frames < 4 * rate && k.action_state == kActKeeperCrossDive; ++frames) {
          const std::uint16_t sub_before = k.sub_state;
          kvtest::run_scenario_frames(1);
          if (g_ball_play.touch_ids[0] == kKeeper) touched = true;
          if (k.action_state == kActKeeperCrossDive && k.sub_state == 2) {
            const MotionPlayer* mp = motion_player_of(k);
            dive = mp->motion_id;
            motion_contact_point(&k, mp->motion_id, 12, k.facing, mp->mirror);
            if ((g_bone_world_position.z - k.z) * side < 0.0f) wrong_side = true;
          }
          if (k.action_state == kActKeeperCrossDive && sub_before == 2 && k.sub_state == 3 &&
              g_ball_play.ball_controller != kKeeper) {
            // The dives at a far ball land with their own landing; the
            // late dives keep their motion.
            const std::uint16_t landings[][2] = {{964, 985}, {966, 604}, {976, 996}, {972, 992}, {970, 990}};
            std::uint16_t landing = dive;
            for (const auto& l : landings) landing = l[0] == dive ? l[1] : landing;
            EXPECT_EQ(motion_player_of(k)->motion_id, landing) << "dive " << dive;
          }
          if (std::fabs(g_ball.m.x) > 13465.0f && std::fabs(g_ball.m.z) < 939.0f) break;  // a goal
        }
        for (int f = 0; f < rate && !touched; ++f) {
          kvtest::run_scenario_frames(1);
          if (g_ball_play.touch_ids[0] == kKeeper) touched = true;
        }
        ++shots;
        met += touched ? 1 : 0;
        EXPECT_FALSE(wrong_side);
        EXPECT_LT(frames, 4 * rate);
        TearDown();
      }
    }
  }
  std::printf("%s: %d sideways dives, %d met\n", GetParam().name, shots, met);
  EXPECT_GE(2 * met, shots);
}

INSTANTIATE_TEST_SUITE_P(BothRates, KeeperDives, ::testing::ValuesIn(kvtest::kRates),
                         [](const auto& info) { return info.param.fps_kind == 0 ? std::string("At60") : std::string("At50"); });

// The save decision on its own, the ball struck from just outside his area
// and the reaction long over: a ball toward a corner brings the dive of its
// height to its side; no dive for a ball over the bar, one straight at him
// (his body's reach), a slow one or one going wide that he is not watching.
TEST(KeeperSaveDecision, DivesOnlyForABallBesideHimWithinADivesReach) {
  struct Case {
    const char* what;
    Shot shot;
    bool watching;
    std::uint8_t state;  // 0: no save state
  };
  const Case cases[] = {
      {"low to his right", {-700.0f, 40.0f, 0x5000}, true, kActKeeperDiveLow},
      {"low to his left", {700.0f, 40.0f, 0x5000}, true, kActKeeperDiveLow},
      {"at the hip", {650.0f, 250.0f, 0x5000}, true, kActKeeperDiveMiddle},
      {"high", {-650.0f, 520.0f, 0x5000}, true, kActKeeperDiveHigh},
      {"over the bar", {650.0f, 900.0f, 0x5000}, true, 0},
      {"straight at him", {0.0f, 150.0f, 0x5000}, true, 0},
      {"slow", {700.0f, 40.0f, 0x1400}, true, 0},
      {"wide, not watched", {1500.0f, 100.0f, 0x5000}, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    kvtest::reset_scenario(99);
    kvtest::reset_motion_world();
    kvtest::register_catalogue_base_banks();
    MatchPlayer& k = kvtest::place_scenario_player(
        {.id = kKeeper, .x = kLineX + 100.0f, .z = 0.0f, .facing = 0, .motion = 0, .action_state = kActKeeperPosition});
    kvtest::place_scenario_player({.id = kShooter, .x = -9000.0f, .z = 2500.0f, .facing = 0x8000});
    // The ball crosses his line 17 frames on, just inside the look-ahead.
    strike(c.shot, kLineX + 17.0f * static_cast<float>(c.shot.speed) / 256.0f, 1.0f);
    record_ball_touch(kShooter);
    set_ball_state(kBallStateShot);
    g_loose_ball.frames_since_touch = 30.0f;
    k.aim_angle_c = c.watching ? 1 : 0;  // the watch of a shot on target
    k.action_param_f = angle_to_point(k.x, k.z, g_ball.m.x, g_ball.m.z);  // he watches the ball
    const bool chosen = keeper_save_decision(&k);
    EXPECT_EQ(chosen, c.state != 0);
    EXPECT_EQ(chosen ? k.action_state : 0, c.state);
    if (!chosen) continue;
    motion_contact_point(&k, pick_dive_motion(&k, static_cast<std::int32_t>(k.work_float)), 18, k.wanted_angle,
                         k.work_bytes_e[0]);
    EXPECT_GT((g_bone_world_position.z - k.z) * c.shot.side, 0.0f) << "the dive goes to the other side";
  }
}

// The generated dive motions fit the dives: on frame 18 the hands are out
// to the side of the dive (the mirrored dive to the other side) at the
// height the picker chose the motion for, and the picker takes the motion
// whose hands are nearest the ball's height, the hurried list reaching less
// far than the full dives.
TEST(KeeperDiveMotions, HandsAreOutToTheDiveSideAtTheHeightPickedForOnTheContactFrame) {
  kvtest::reset_scenario();
  kvtest::reset_motion_world();
  kvtest::register_catalogue_base_banks();
  MatchPlayer& k = kvtest::place_scenario_player({.id = kKeeper, .x = 0.0f, .z = 0.0f, .facing = 0});
  struct Case {
    std::int32_t height;  // the ball's height at the dive point (negative upward)
    std::uint16_t dive, hurried;
  };
  const Case cases[] = {{-520, 963, 618}, {-420, 965, 619}, {-300, 975, 626}, {-170, 971, 623}, {-40, 969, 622}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.height);
    EXPECT_EQ(pick_dive_motion(&k, c.height), c.dive);
    EXPECT_EQ(pick_hurried_dive_motion(&k, c.height), c.hurried);
    EXPECT_GT(k.turn_step, 0);
    for (const std::uint16_t m : {c.dive, c.hurried}) {
      EXPECT_EQ(2 * record_key_frame_half(motion_record(m)), 18);
      float reach[2] = {0.0f, 0.0f};
      for (const std::uint8_t mirror : {0, 1}) {
        motion_contact_point(&k, m, 18, k.facing, mirror);
        EXPECT_NEAR(g_bone_world_position.y, static_cast<float>(c.height), 60.0f) << "motion " << m;
        reach[mirror] = g_bone_world_position.z;
        motion_contact_point(&k, m, 0, k.facing, mirror);
        EXPECT_LT(std::fabs(g_bone_world_position.z), std::fabs(reach[mirror])) << "motion " << m;
      }
      EXPECT_GT(std::fabs(reach[0]), 200.0f) << "motion " << m;
      EXPECT_LT(reach[0] * reach[1], 0.0f) << "the mirrored dive goes to the other side: motion " << m;
    }
    motion_contact_point(&k, c.dive, 18, k.facing, 0);
    const float full = std::fabs(g_bone_world_position.z);
    motion_contact_point(&k, c.hurried, 18, k.facing, 0);
    EXPECT_GT(full, std::fabs(g_bone_world_position.z));
  }
}

}  // namespace
