// The pass kick: the aim of a pass or cross, the kick chosen by the turn the
// passer must make, and the small services around it.
#include <gtest/gtest.h>

#include <cmath>

#include "match/actions/shared/action_local.h"
#include "match/actions/shared/all_players.h"
#include "match/actions/kick/first_time_pass.h"
#include "match/actions/kick/pass_kick_services.h"
#include "match/actions/receive/meeting_rules.h"
#include "match/actions/kick/pass_target.h"
#include "match/core/ball.h"
#include "match/core/loose_ball.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/pitch.h"
#include "match/core/sim_rate.h"
#include "match/harness/scenario.h"
#include "match/motion/match_pad_records.h"
#include "match/motion/motion_geometry.h"
#include "match/motion/motion_player.h"

namespace {

constexpr std::uint8_t kPasser = 6;
constexpr std::uint8_t kMate = 9;

class FirstTimePassFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    kvtest::reset_motion_world();
    kvtest::register_catalogue_base_banks();
    kvtest::reset_scenario();
  }
  void TearDown() override { kvtest::reset_motion_world(); }
  static MatchPlayer& passer_at(float x, float z, std::uint16_t facing, std::uint8_t control = 2) {
    MatchPlayer& p = kvtest::place_scenario_player({.id = kPasser, .x = x, .z = z, .facing = facing, .motion = 1});
    p.control_kind = control;
    p.pad_control = control == 0 ? 0 : 1;
    p.attack_angle = facing;
    p.move_angle = facing;
    return p;
  }
  static MatchPlayer& mate_at(std::uint8_t id, float x, float z) {
    return kvtest::place_scenario_player({.id = id, .x = x, .z = z, .action_state = 7});
  }
};

std::uint16_t motion_now(const MatchPlayer& p) {
  const MotionPlayer* mp = motion_player_of(p);
  return mp ? mp->motion_id : 0;
}

// A ball running at the passer from in front (toward -x, he faces +x),
// held on its path so that it can be met at any frame, and a team-mate
// 4000 away at the angle under test: back along the ball's path needs
// little turn, square across it a large one, behind him the largest. The
// kick chosen, its family's sub-state of state 5 and the kick fields are
// pinned; a ball still far off starts nothing (he is asked again next
// frame).
TEST_F(FirstTimePassFixture, TheKickIsChosenByTheTurnAndEntersTheKickState) {
  struct Case {
    const char* what;
    float ball_x, ball_z;
    int eighths;  // the team-mate's direction from the passer, in eighths of a turn
    std::uint8_t state;
    std::uint16_t sub, motion;
  };
  const Case cases[] = {
      {"small turn, run-up on his foot", 200.0f, 0.0f, 7, 5, 16, 228},
      {"small turn, run-up on the other foot", 200.0f, -80.0f, 0, 5, 16, 227},
      {"small turn, close ball by ability", 120.0f, 0.0f, 0, 5, 66, 688},
      {"square, a turn start on a low ball", 120.0f, 0.0f, 6, 5, 48, 226},
      {"behind him, the picker ahead", 200.0f, 0.0f, 4, 5, 80, 260},
      {"behind and across, the strike turned round", 120.0f, -80.0f, 3, 5, 82, 577},
      {"ball still far off", 700.0f, 0.0f, 0, 0, 0, 1},
  };
  for (const Case& c : cases) {
    SetUp();
    MatchPlayer& p = passer_at(0.0f, 0.0f, 0x0000);
    const float a = static_cast<float>(c.eighths) * 0.78539816f;
    const float mx = 4000.0f * std::cos(a), mz = 4000.0f * std::sin(a);
    mate_at(kMate, mx, mz);
    kvtest::place_ball_held_path(c.ball_x, kBallRestHeight, c.ball_z, 0x8000, 2000);
    g_ball_play.touch_ids[0] = 3;
    g_loose_ball.frames_since_touch = 40.0f;
    kvtest::refresh_player_geometry();
    p.receiver = kMate;
    pass_fields::move_kind(&p) = 0;
    update_pass_aim(&p);
    EXPECT_EQ(p.action_state, c.state) << c.what;
    EXPECT_EQ(p.sub_state, c.sub) << c.what;
    EXPECT_EQ(motion_now(p), c.motion) << c.what;
    EXPECT_EQ(p.receiver, kMate) << c.what;
    const std::uint16_t to_mate = angle_to_point(p.x, p.z, mx, mz);
    EXPECT_LE(angle_gap(pass_fields::pass_direction(&p), to_mate), 24u) << c.what;
    if (c.state == kPassKickState) {
      EXPECT_EQ(p.second_touch_timer, g_scaled_frames.entry[16]) << c.what;
    }
  }
}

// With a turn above 0x6BFF and the ball high at frame 0 no kick starts
// unless the picker ahead takes the ball at once; the passer is asked
// again next frame.
TEST_F(FirstTimePassFixture, AHighBallBehindHimStartsNothing) {
  MatchPlayer& p = passer_at(0.0f, 0.0f, 0x0000);
  mate_at(kMate, -5000.0f, 0.0f);
  kvtest::place_ball_held_path(200.0f, -900.0f, 0.0f, 0x0000, 1000);
  kvtest::refresh_player_geometry();
  p.receiver = kMate;
  pass_fields::move_kind(&p) = 0;
  update_pass_aim(&p);
  EXPECT_EQ(p.action_state, 0);
  EXPECT_EQ(motion_now(p), 1);
}

// A run-up kick is played in the sub-state its motion names.
TEST(PassKick, RunUpSubStateFollowsTheMotion) {
  struct Case {
    std::uint16_t motion, sub;
  };
  const Case cases[] = {{254, 56}, {206, 17}, {209, 17}, {210, 17}, {216, 17}, {219, 17}, {207, 33}, {211, 33},
                        {213, 19}, {214, 19}, {586, 89}, {224, 16}, {225, 16}, {231, 16}};
  for (const Case& c : cases) EXPECT_EQ(run_up_sub_state(c.motion), c.sub) << c.motion;
}

// A computer passer with nobody to pass to crosses: the target lies no
// farther back than the box line and no farther forward than his most
// advanced team-mate plus 2047; from the middle of the pitch the cross is
// at most 4608 long.
TEST_F(FirstTimePassFixture, AComputerPasserWithoutReceiverCrosses) {
  struct Case {
    const char* what;
    float x, z, front_x;
    bool short_cross;
  };
  const Case cases[] = {
      {"from the wing", 8000.0f, 6000.0f, 10000.0f, false},
      {"from the middle", 7000.0f, 1000.0f, 12000.0f, true},
      {"team-mates far back", 10500.0f, -5000.0f, 2000.0f, false},
  };
  for (const Case& c : cases) {
    SetUp();
    MatchPlayer& p = passer_at(c.x, c.z, 0x0000);
    mate_at(kMate, c.front_x, 0.0f);
    kvtest::place_ball_held_path(c.x + 60.0f, kBallRestHeight, c.z, 0, 0);
    g_ball_play.ball_owner = kPasser;
    kvtest::refresh_player_geometry();
    p.receiver = kNoReceiver;
    pass_fields::move_kind(&p) = 5;
    update_pass_aim(&p);
    EXPECT_EQ(pass_fields::move_kind(&p), 5) << c.what;
    const float tx = static_cast<float>(pass_fields::target_x(&p));
    EXPECT_GE(tx, kBoxLineX) << c.what;
    EXPECT_LE(tx, std::max(front_teammate_x(&p), c.x - 2048.0f) + 2047.0f) << c.what;
    if (c.short_cross) {
      EXPECT_LE(pass_fields::pass_length(&p), 4608) << c.what;
    }
  }
}

// A person without a receiver: while the ball waits (state 15) only his
// wait timer drops; in his own box a pass aimed at his own goal is turned
// to the post on his side.
TEST_F(FirstTimePassFixture, APersonWithoutReceiver) {
  {
    MatchPlayer& p = passer_at(0.0f, 0.0f, 0x0000, 0);
    kvtest::place_ball_held_path(60.0f, kBallRestHeight, 0.0f, 0, 0);
    g_ball.state = 15;
    p.wait_timer = 200;
    p.receiver = kNoReceiver;
    pass_fields::move_kind(&p) = 4;
    pass_fields::pass_direction(&p) = 0x4000;
    update_pass_aim(&p);
    EXPECT_EQ(p.wait_timer, g_scaled_frames.entry[8]);
    EXPECT_EQ(pass_fields::pass_direction(&p), 0x4000);
    EXPECT_EQ(p.action_state, 0);
  }
  for (float z : {-1500.0f, 1500.0f}) {
    SetUp();
    MatchPlayer& p = passer_at(-11000.0f, z, 0x8000, 0);
    kvtest::place_ball_held_path(-11060.0f, kBallRestHeight, z, 0x8000, 0);
    kvtest::refresh_player_geometry();
    p.receiver = kNoReceiver;
    pass_fields::move_kind(&p) = 4;
    pass_fields::pass_direction(&p) = p.own_goal_angle;
    update_pass_aim(&p);
    const std::uint16_t post = angle_to_point(p.x, p.z, -kGoalLineX, z < 0.0f ? -2048.0f : 2048.0f);
    EXPECT_LE(angle_gap(pass_fields::pass_direction(&p), post), 1u) << z;
  }
}

TEST_F(FirstTimePassFixture, FrontTeammateIsTheMostAdvancedOrHisOwnXBack) {
  struct Case {
    const char* what;
    std::uint8_t passer;
    float px, mate_x, want;
  };
  const Case cases[] = {
      {"side 0, a mate ahead", kPasser, 1000.0f, 6000.0f, 6000.0f},
      {"side 0, all far back", kPasser, 1000.0f, -5000.0f, -1048.0f},
      {"side 1, a mate ahead (toward -x)", 17, -1000.0f, -6000.0f, -6000.0f},
      {"side 1, all far back", 17, -1000.0f, 5000.0f, 1048.0f},
  };
  for (const Case& c : cases) {
    SetUp();
    MatchPlayer& p = kvtest::place_scenario_player({.id = c.passer, .x = c.px, .z = 0.0f});
    mate_at(static_cast<std::uint8_t>(c.passer + 2), c.mate_x, 500.0f);
    EXPECT_FLOAT_EQ(front_teammate_x(&p), c.want) << c.what;
  }
}

// The turning kick: a short ball answers 551 (no turning kick), a ball
// above his jump reach a header, anything else a turning kick; the kick
// direction is left in the frame values.
TEST_F(FirstTimePassFixture, TurningKickMotionByDistanceAndHeight) {
  MatchPlayer& p = passer_at(0.0f, 0.0f, 0x0000);
  kvtest::place_ball_held_path(300.0f, kBallRestHeight, 0.0f, 0x8000, 1000);
  kvtest::refresh_player_geometry();
  g_player_frame.meet_direction = 0x1234;
  EXPECT_EQ(pick_turning_kick_motion(&p, 0x4000, 0x0000, 0, 4000u * 4000u), kShortTurnKickMotion);
  EXPECT_NE(g_player_frame.meet_direction, 0x1234);
  const std::uint16_t far = pick_turning_kick_motion(&p, 0x4000, 0x0000, 0, 8000u * 8000u);
  EXPECT_TRUE(far == 10 || far == 12 || far == 550 || far == 395 || far == 262) << far;
  kvtest::place_ball_held_path(300.0f, -1200.0f, 0.0f, 0x8000, 1000);
  const std::uint16_t high = pick_turning_kick_motion(&p, 0x4000, 0x0000, 0, 8000u * 8000u);
  EXPECT_TRUE(high == 255 || high == 256) << high;
}

// The long kick: a small turn takes motion 244 on the preferred foot (the
// direction pulled toward the run, or set off the target by the foot);
// a larger one 243 or 582, mirrored to the turn's side.
TEST_F(FirstTimePassFixture, LongKickMotionByTurnAndFoot) {
  MatchPlayer& p = passer_at(0.0f, 0.0f, 0x0000);
  kvtest::place_ball_held_path(300.0f, kBallRestHeight, 0.0f, 0x8000, 1000);
  kvtest::refresh_player_geometry();
  const int foot = static_cast<int>(action_local::squad_word(&p, 84) & 1u);
  struct Case {
    std::uint16_t v, c;
    int side;
  };
  // c - v within a half turn gives the turn side 1, else 0.
  for (const Case k : {Case{0x0000, 0x0800, 0}, Case{0x0800, 0x0000, 1}, Case{0x0000, 0x0800, 1},
                       Case{0x0800, 0x0000, 0}, Case{0x0000, 0x3000, 0}, Case{0x3000, 0x0000, 1}}) {
    int mirror = -1;
    const std::uint16_t m = pick_long_kick_motion(&p, k.v, k.c, k.side, mirror);
    const int s = static_cast<std::uint16_t>(k.c - k.v) <= 0x8000 ? 1 : 0;
    const std::uint16_t d = g_player_frame.meet_direction;
    if (angle_distance(k.v, k.c) <= 0x1400) {
      EXPECT_EQ(m, 244) << k.v << " " << k.c;
      EXPECT_EQ(mirror, foot);
      if (s != foot) {
        EXPECT_EQ(d, turn_angle_toward(k.v, k.c, 0x1000));
      } else if (k.side != foot) {
        EXPECT_EQ(d, k.c);
      } else {
        EXPECT_EQ(d, static_cast<std::uint16_t>(k.v + (k.side == 0 ? 1820 : -1820)));
      }
    } else {
      EXPECT_TRUE(m == 243 || m == 582) << m;
      EXPECT_EQ(mirror, s);
      EXPECT_EQ(d, static_cast<std::uint16_t>(k.c + (s ? -1 : 1) * motion_turn_rate(m, 90)));
    }
  }
}

}  // namespace
