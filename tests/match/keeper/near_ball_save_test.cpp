// The keeper's near-ball save test and the services it builds on.
//
// Thirty shots fired at a keeper from close range, at both rates, by
// height band, side, speed and keeper height: each brings a save state,
// at least half of the balls are met, and no dive goes to the other side.
// The gates that refuse a save are taken one by one and leave his record
// as it was; the ball he would meet late at an offside free kick sends him
// aside, and a ground ball his run would carry out wide of his area is left
// to his feet.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "match/core/action_codes.h"
#include "match/core/active_player_pair.h"
#include "match/core/ball.h"
#include "match/core/loose_ball.h"
#include "match/core/match_frame.h"
#include "match/core/match_player.h"
#include "match/harness/match_harness.h"
#include "match/harness/rate_cases.h"
#include "match/harness/scenario.h"
#include "match/harness/shot_scenario.h"
#include "match/keeper/ground_saves.h"
#include "match/keeper/keeper_dives.h"
#include "match/keeper/keeper_states.h"
#include "match/keeper/keeper_fields.h"
#include "match/keeper/keeper_step.h"
#include "match/keeper/near_ball_save.h"
#include "match/keeper/save_choices.h"
#include "match/motion/motion_contact.h"
#include "match/motion/motion_geometry.h"
#include "match/motion/motion_player.h"
#include "match/motion/motion_table.h"

namespace {

namespace kf = keeper_fields;

constexpr std::uint8_t kKeeper = 1;    // side 0, his goal line at x = -13465
constexpr std::uint8_t kMate = 4;      // side 0
constexpr std::uint8_t kShooter = 20;  // side 1
constexpr float kKeeperX = -12700.0f;
constexpr std::uint16_t kBallStateShot = 4;

bool is_dive(std::uint8_t s) {
  return s == kActKeeperCrossDive || s == kActKeeperDiveMiddle || s == kActKeeperDiveHigh ||
         s == kActKeeperDiveLow || s == kActKeeperJump;
}
// The near-ball saves, the reflex save that may come first, and the
// smother and the spread of the intercept that may come before both.
bool is_save(std::uint8_t s) {
  return is_dive(s) || s == kActKeeperMeet || s == kActKeeperLowPickUp || s == kActKeeperStance ||
         s == kActKeeperSmother || s == kActKeeperRush;
}

struct Shot {
  float side;    // where the ball passes his line, beside him
  float height;  // ... and how high
  std::int32_t speed;
};

struct Outcome {
  bool save_state = false;
  bool near_ball_state = false;  // 135, 138, 141-143, 150 or 159
  bool touched = false;
  bool wrong_side = false;
};

MatchPlayer& place_keeper(int centimetres, std::uint8_t state = kActKeeperPosition) {
  MatchPlayer& k = kvtest::place_scenario_player(
      {.id = kKeeper, .x = kKeeperX, .z = 0.0f, .facing = 0, .motion = 0, .action_state = state});
  kvtest::give_humanoid_body(k);
  kvtest::set_body_height(k, centimetres);
  kf::keeper_look_angle_word(&k) = 0;  // he watches up the pitch
  return k;
}

class NearBallSaves : public ::testing::TestWithParam<kvtest::RateCase> {
 protected:
  void SetUp() override {
    kvtest::reset_keeper_scenario(5151, GetParam().fps_kind);
  }
  void TearDown() override { kvtest::reset_motion_world(); }

  static Outcome play(const Shot& s, int centimetres) {
    MatchPlayer& k = place_keeper(centimetres);
    kvtest::place_scenario_player({.id = kShooter, .x = -10900.0f, .z = 1800.0f, .facing = 0x8000});
    // Struck from 1600 units out, so that the ball reaches him inside the
    // look-ahead of the save test.
    kvtest::strike_through_line({.from_x = kKeeperX + 1600.0f, .from_z = s.side * 0.5f, .line_x = kKeeperX,
                                 .side = s.side, .height = s.height, .speed = s.speed,
                                 .lowest_vertical_speed = -9000.0f});
    record_ball_touch(kShooter);
    set_ball_state(kBallStateShot);
    g_loose_ball.frames_since_touch = 20.0f;
    Outcome o;
    const int rate = GetParam().fps_kind == 0 ? 60 : 50;
    for (int f = 0; f < 3 * rate; ++f) {
      kvtest::run_scenario_frames(1);
      const std::uint8_t st = k.action_state;
      if (is_save(st)) o.save_state = true;
      if (is_save(st) && st != kActKeeperStance) o.near_ball_state = true;
      if (is_dive(st) && k.sub_state >= 2) {
        const MotionPlayer* mp = motion_player_of(k);
        motion_contact_point(&k, mp->motion_id, 18, k.facing, mp->mirror);
        if (std::fabs(s.side) > 200.0f && (g_bone_world_position.z - k.z) * s.side < 0.0f) o.wrong_side = true;
      }
      if (g_ball_play.touch_ids[0] == kKeeper) o.touched = true;
      if (o.touched || get_game_state(1) != kSituationOpenPlay) break;
    }
    return o;
  }
};

// Thirty shots at him by height band, side, speed and keeper height.
TEST_P(NearBallSaves, ShotsAtTheKeeperBringASaveStateAndMostAreMet) {
  const float heights[] = {20.0f, 120.0f, 260.0f, 380.0f, 470.0f};
  const float sides[] = {-320.0f, 40.0f, 320.0f};
  const std::int32_t speeds[] = {0x3000, 0x5000};
  const int keepers[] = {172, 185, 198};
  int shots = 0, saves = 0, near_ball = 0, met = 0;
  for (int i = 0; i < 30; ++i) {
    const Shot s{sides[i % 3], heights[(i / 3) % 5], speeds[(i / 15) % 2]};
    const int cm = keepers[(i / 3 + i) % 3];
    SetUp();
    SCOPED_TRACE(testing::Message() << "side " << s.side << " height " << s.height << " speed " << s.speed << " keeper "
                                    << cm);
    const Outcome o = play(s, cm);
    ++shots;
    saves += o.save_state ? 1 : 0;
    near_ball += o.near_ball_state ? 1 : 0;
    met += o.touched ? 1 : 0;
    EXPECT_TRUE(o.save_state);
    EXPECT_FALSE(o.wrong_side);
    TearDown();
  }
  std::printf("%s: %d shots, %d save states (%d near-ball), %d met\n", GetParam().name, shots, saves, near_ball, met);
  EXPECT_GE(2 * near_ball, shots) << "the near-ball saves take at least half";
  EXPECT_GE(2 * met, shots);
}

INSTANTIATE_TEST_SUITE_P(BothRates, NearBallSaves, ::testing::ValuesIn(kvtest::kRates),
                         [](const auto& info) { return info.param.fps_kind == 0 ? std::string("At60") : std::string("At50"); });

// A ball set rolling or flying at the keeper, the reaction over.
void roll_at(float from_x, float from_z, float to_z, float height, std::int32_t speed) {
  kvtest::strike_through_line({.from_x = from_x, .from_z = from_z, .line_x = kKeeperX, .side = to_z,
                               .height = height, .speed = speed, .lowest_vertical_speed = -9000.0f});
  record_ball_touch(kShooter);
  set_ball_state(kBallStateShot);
  g_loose_ball.frames_since_touch = 40.0f;
}

// The gates that refuse a save start nothing and leave his record as it
// was; the same ball without the gate's condition brings a save.
TEST(NearBallSaveTest, EachGateRefusesAndLeavesTheKeeperAsHeWas) {
  struct Case {
    const char* what;
    float from_x, from_z, to_z, height;
    std::int32_t speed;
    void (*tweak)(MatchPlayer&);
  };
  const Case cases[] = {
      {"a ball still far from him", kKeeperX + 3000.0f, 0.0f, 0.0f, 40.0f, 0x1800, nullptr},
      {"crossing outside his area's depth", -7000.0f, 0.0f, 0.0f, 40.0f, 0x3000,
       [](MatchPlayer& k) { k.x = -8600.0f; }},
      {"just touched by himself", kKeeperX + 500.0f, 0.0f, 0.0f, 40.0f, 0x2000,
       [](MatchPlayer&) {
         record_ball_touch(kKeeper);
         g_loose_ball.frames_since_touch = 2.0f;
       }},
      {"steep over the bar", -13150.0f, 0.0f, 0.0f, 900.0f, 0x5000,
       [](MatchPlayer& k) { k.x = -13250.0f; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    kvtest::reset_scenario(31);
    kvtest::reset_motion_world();
    kvtest::register_catalogue_base_banks();
    MatchPlayer& k = place_keeper(185);
    roll_at(c.from_x, c.from_z, c.to_z, c.height, c.speed);
    if (c.tweak) c.tweak(k);
    kvtest::refresh_player_geometry();
    const MatchPlayer before = k;
    EXPECT_FALSE(keeper_near_ball_save_test(&k));
    EXPECT_TRUE(k == before) << "a refused save changed his record";
  }
  // The same kind of ball, near him and fresh from the shooter: a save.
  kvtest::reset_scenario(31);
  kvtest::reset_motion_world();
  kvtest::register_catalogue_base_banks();
  MatchPlayer& k = place_keeper(185);
  roll_at(kKeeperX + 700.0f, 0.0f, 60.0f, 40.0f, 0x2000);
  kvtest::refresh_player_geometry();
  EXPECT_TRUE(keeper_near_ball_save_test(&k));
  EXPECT_TRUE(is_save(k.action_state)) << int(k.action_state);
  EXPECT_EQ(k.sub_state, 0);
}

// After a body block (944) that left the ball loose, past its release frame
// the keeper looks again: a ball coming at him brings a new save; before
// that frame the block plays on.
TEST(NearBallSaveTest, AfterTheBodyBlockHeLooksAgainPastItsReleaseFrame) {
  for (const bool past : {true, false}) {
    SCOPED_TRACE(past ? "past the release frame" : "before it");
    kvtest::reset_scenario(31);
    kvtest::reset_motion_world();
    kvtest::register_catalogue_base_banks();
    MatchPlayer& k = place_keeper(185, kActKeeperMeet);
    MotionPlayer* mp = motion_player_of(k);
    set_motion(mp, 944, 0);
    const float release = static_cast<float>(2 * record_break_frame_half(motion_record(944)));
    mp->frame = past ? release + 1.0f : std::max(0.0f, release - 4.0f);
    k.sub_state = static_cast<std::uint16_t>(KeeperMeetStep::kMeet);
    roll_at(kKeeperX + 700.0f, 0.0f, 60.0f, 40.0f, 0x2000);
    kvtest::refresh_player_geometry();
    special_state_dispatch(&k);
    if (past) {
      EXPECT_TRUE(is_save(k.action_state)) << int(k.action_state);
      EXPECT_FALSE(k.action_state == kActKeeperMeet && k.sub_state == static_cast<std::uint16_t>(KeeperMeetStep::kMeet));
    } else {
      EXPECT_EQ(k.action_state, kActKeeperMeet);
      EXPECT_EQ(k.sub_state, static_cast<std::uint16_t>(KeeperMeetStep::kMeet));
    }
  }
}

// A low ball at an offside free kick that he would meet late sends him
// aside for a team-mate (state 24, sub-state 7) and starts no save.
TEST(NearBallSaveTest, OffsideFreeKickBallSendsHimAside) {
  kvtest::reset_scenario(32);
  kvtest::reset_motion_world();
  kvtest::register_catalogue_base_banks();
  MatchPlayer& k = place_keeper(185);
  kvtest::place_scenario_player({.id = kShooter, .x = -2000.0f, .z = 6000.0f, .facing = 0x8000});
  g_active_player_pair[1].active = kShooter;
  roll_at(kKeeperX + 500.0f, 0.0f, 0.0f, 20.0f, 0x2000);
  set_game_state(1, kSituationOffside);
  kvtest::refresh_player_geometry();
  EXPECT_FALSE(keeper_near_ball_save_test(&k));
  EXPECT_EQ(k.action_state, kActEaseOff);
  EXPECT_EQ(k.sub_state, 7);
}

// The late gather leaves a ground ball that his run would carry out wide
// of his area, with an attacker near it, to his feet (state 65); the same
// ball with him standing still is gathered or left, never played so.
TEST(NearBallSaveTest, LateGatherLeavesABallRunningWideToHisFeet) {
  for (const float run : {0.0f, 40.0f}) {
    SCOPED_TRACE(run);
    kvtest::reset_scenario(34);
    kvtest::reset_motion_world();
    kvtest::register_catalogue_base_banks();
    MatchPlayer& k = place_keeper(185);
    k.x = -11000.0f;
    k.z = 4900.0f;
    k.vz = run;
    kvtest::place_scenario_player({.id = kShooter, .x = -10700.0f, .z = 5150.0f, .facing = 0x8000});
    g_active_player_pair[1].active = kShooter;
    kvtest::place_moving_ball(-10500.0f, -28.0f, 4950.0f, 0x8000, 0x600);
    record_ball_touch(kShooter);
    set_ball_state(kBallStateShot);
    g_loose_ball.frames_since_touch = 60.0f;
    kvtest::refresh_player_geometry();
    SaveStarterValues v;
    v.x = -10800.0f;
    v.y = -28.0f;
    v.z = 4950.0f;
    v.a_c = angle_to_point(k.x, k.z, v.x, v.z);
    v.d2 = kf::dist_sq_wide(k.x, k.z, v.x, v.z);
    EXPECT_FALSE(try_keeper_gather_late(&k, v) && run > 0.0f);
    EXPECT_EQ(k.action_state == kActFirstTimeTakeOver, run > 0.0f);
  }
}

// The services: the aim at the ball point, the meeting of a motion's
// contact point with the ball, the team's ball.
TEST(KeeperSaveServices, AimMeetingAndTeamBall) {
  kvtest::reset_scenario(33);
  kvtest::reset_motion_world();
  kvtest::register_catalogue_base_banks();
  MatchPlayer& k = place_keeper(185);
  roll_at(kKeeperX + 900.0f, 400.0f, 200.0f, 30.0f, 0x2000);
  const int f = frames_for_sim_rate(12);
  keeper_choose_aim(&k, f);
  EXPECT_EQ(k.wanted_angle, angle_to_point(k.x, k.z, g_ball.prediction.x[prediction_frame(f)],
                                           g_ball.prediction.z[prediction_frame(f)]));
  // A ball point at his feet: he faces back along the ball's line.
  kvtest::place_moving_ball(k.x + 20.0f, -20.0f, k.z, 0x8000, 0x800);
  keeper_choose_aim(&k, 0);
  EXPECT_EQ(k.wanted_angle, static_cast<std::uint16_t>(g_ball.m.direction + 0x8000));

  // The gather whose hands are at the ball's point meets it; the same
  // motion with the ball far beyond any run does not.
  roll_at(kKeeperX + 900.0f, 0.0f, 0.0f, 120.0f, 0x2000);
  keeper_choose_aim(&k, f);
  kf::keeper_motion(&k) = 255;
  choose_gather_motion(&k, f, false);
  EXPECT_TRUE(keeper_motion_meets_ball(&k, f, 0));
  roll_at(kKeeperX + 3000.0f, 0.0f, 0.0f, 120.0f, 0x800);
  EXPECT_FALSE(keeper_motion_meets_ball(&k, f, 0));
  kf::keeper_motion(&k) = 255;
  EXPECT_FALSE(keeper_motion_meets_ball(&k, f, 0)) << "no motion chosen";

  // The team's ball: a team-mate on the ball and his claim allowed.
  struct Team {
    std::uint8_t on_ball, claim;
    bool result;
  };
  for (const Team& t : {Team{kMate, 1, true}, Team{kMate, 0, false}, Team{kShooter, 1, false}, Team{0, 1, false},
                        Team{255, 1, false}, Team{128, 1, false}}) {
    SCOPED_TRACE(int(t.on_ball));
    g_ball_play.ball_controller = t.on_ball;
    k.state_bytes[1] = t.claim;
    EXPECT_EQ(keeper_team_ball_test(&k), t.result);
  }
}

}  // namespace
