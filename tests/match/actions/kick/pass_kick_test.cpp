// The pass: gauge, receiver and point, launch and its bookkeeping.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "match/actions/shared/all_players.h"
#include "match/actions/kick/kick_flight.h"
#include "match/actions/kick/pass_kick.h"
#include "match/actions/kick/pass_target.h"
#include "match/ai/tactics/positioning_jobs.h"
#include "match/ai/tactics/team_positions.h"
#include "match/core/ball.h"
#include "match/core/loose_ball.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/rule_event.h"
#include "match/harness/scenario.h"
#include "match/motion/motion_geometry.h"
#include "match/motion/motion_player.h"

namespace {

constexpr std::uint8_t kPasser = 6;
constexpr std::uint8_t kMarker = 15;
// The positioning job of a man-marker.
constexpr std::uint8_t kMarkingJob = 39;

int g_faulty_ids = 0;
void count_faulty_id(std::uint8_t) { ++g_faulty_ids; }

class PassKickFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    kvtest::reset_motion_world();
    kvtest::register_catalogue_base_banks();
    kvtest::reset_scenario();
    g_faulty_ids = 0;
    set_player_id_fault_hook(count_faulty_id);
  }
  void TearDown() override {
    set_player_id_fault_hook(nullptr);
    kvtest::reset_motion_world();
  }
  // The passer of side 0 with the ball at his feet, facing `facing`.
  static MatchPlayer& passer(std::uint16_t facing, std::uint8_t control_kind) {
    MatchPlayer& p = kvtest::place_scenario_player({.id = kPasser, .facing = facing});
    p.control_kind = control_kind;
    kvtest::place_ball_held_path(60.0f, kBallRestHeight, 0.0f, facing, 0);
    g_ball_play.touch_ids[0] = kPasser;
    return p;
  }
  // A computer passer facing along +x strikes a long pass with no receiver,
  // toward a point straight ahead, in `motion` with gauge `gauge`.
  static void strike_long_pass(std::uint16_t motion, std::uint8_t gauge) {
    MatchPlayer& p = passer(0, 2);
    set_motion(motion_player_of(p), motion, 0);
    motion_player_of(p)->mirror = 0;
    kvtest::refresh_player_geometry();
    p.kick_kind = 5;
    p.kick_aim_angle = 0;
    pass_fields::target_z(&p) = 0;
    p.state_bytes[2] = gauge;
    p.receiver = 0;
    execute_pass_to_receiver(&p);
  }
  static MatchPlayer& mate(std::uint8_t id, float x, float z) {
    return kvtest::place_scenario_player({.id = id, .x = x, .z = z, .action_state = 7});
  }
  // The nearest the live ball's path comes to (x, z) over its next frames.
  static float closest_approach(float x, float z) {
    simulate_ball_frames(kPredictionFrames);
    float best = 1e9f;
    for (int i = 0; i < prediction_length(); ++i)
      best = std::min(best, std::hypot(g_ball.prediction.x[i] - x, g_ball.prediction.z[i] - z));
    return best;
  }
};

// A pad pass to a team-mate about 20 m away goes to his run (led ahead of
// him across the pitch, a through ball beyond him up the pitch): the ball's
// path passes near the point chosen, the pass event names him, his marker
// is told to think again and he is sent after the ball.
TEST_F(PassKickFixture, PadPassReachesTheChosenPointAndSendsTheReceiver) {
  struct Case {
    const char* name;
    float mate_x, mate_z;
    std::uint8_t kind;
  };
  const Case cases[] = {{"across the pitch", 0.0f, 5200.0f, 1}, {"up the pitch", 5200.0f, 0.0f, 2}};
  for (const Case& c : cases) {
    SetUp();
    const std::uint16_t d = angle_to_point(0.0f, 0.0f, c.mate_x, c.mate_z);
    MatchPlayer& p = passer(d, 0);
    constexpr std::uint8_t kMate = 8;
    MatchPlayer& m = mate(kMate, c.mate_x, c.mate_z);
    MatchPlayer& marker = kvtest::place_scenario_player({.id = kMarker, .x = -3000.0f, .z = -3000.0f});
    marker.job = kMarkingJob;
    marker.job_bytes[1] = kMate;
    kvtest::refresh_player_geometry();
    p.state_bytes[2] = 24;  // the gauge: a pass of about 4736
    ASSERT_EQ(choose_pass_target(&p, d), kMate) << c.name;
    EXPECT_EQ(p.kick_kind, c.kind) << c.name;
    p.receiver = kMate;
    const float tx = static_cast<float>(pass_fields::target_x(&p));
    const float tz = c.kind == 2 ? static_cast<float>(pass_fields::target_z(&p)) : m.z;
    execute_pass_to_receiver(&p);
    EXPECT_LT(closest_approach(tx, tz), 1024.0f) << c.name;
    EXPECT_EQ(g_rule_event.current.code, kEventPass) << c.name;
    EXPECT_EQ(payload_u8(g_rule_event.current, kPassTargetAt), kMate) << c.name;
    EXPECT_NE(marker.rethink_flags & kRethinkMarkers, 0u) << c.name;
    EXPECT_TRUE(m.action_state == 27 || m.action_state == 11) << c.name;
    EXPECT_LT(g_loose_ball.frames_since_touch, 0.0f) << c.name;
  }
}

// Kinds played without a receiver: the aimed pass is as long as the gauge
// says within 3584..14336 and goes to the team-mate nearest its end; the
// long kicks, the range kick and the prod have no receiver; the prod keeps
// its speed and lift.
TEST_F(PassKickFixture, KindsWithoutReceiverTakeTheirLengthsAndSpeeds) {
  struct Case {
    const char* name;
    std::uint8_t kind;
    std::uint8_t gauge;
    float reach;  // the aimed length (0: not checked)
  };
  const Case cases[] = {{"aimed, empty gauge", 4, 0, 3584.0f},
                        {"aimed, full gauge", 4, 128, 14336.0f},
                        {"long kick", 5, 64, 0.0f},
                        {"range kick", 7, 64, 0.0f},
                        {"prod", 8, 0, 0.0f}};
  for (const Case& c : cases) {
    SetUp();
    MatchPlayer& p = passer(0, 2);
    mate(8, c.reach, 0.0f);
    kvtest::refresh_player_geometry();
    p.kick_kind = c.kind;
    p.kick_aim_angle = 0;
    pass_fields::target_z(&p) = 0;  // the long kicks' direction
    p.state_bytes[2] = c.gauge;
    p.receiver = 0;
    execute_pass_to_receiver(&p);
    EXPECT_GE(g_ball.m.speed, 0x1800) << c.name;
    EXPECT_LE(g_ball.m.speed, 0xA000) << c.name;
    if (c.kind == 4) {
      EXPECT_EQ(p.receiver, 8) << c.name;
      EXPECT_LT(closest_approach(c.reach, 0.0f), 1024.0f) << c.name;
    } else {
      EXPECT_EQ(p.receiver, 0) << c.name;
    }
    if (c.kind == 8) {
      EXPECT_GE(g_ball.m.speed, 7424) << c.name;
      EXPECT_LT(g_ball.m.speed, 7424 + 768) << c.name;
      EXPECT_LE(g_ball.m.vertical_speed, -15.0f * 188.0f) << c.name;
    }
  }
}

// A long kick played with one of the motions that strike the ball as it
// comes (516 here) takes the power against the ball: off a still ball a
// full gauge gives the base and the least incoming part (0x1800 + 6144);
// with any other motion the kick keeps its own, greater, speed.
TEST_F(PassKickFixture, KickInAStrikingMotionTakesThePowerAgainstTheBall) {
  struct Case {
    std::uint16_t motion;
    bool against_ball;
  };
  const Case cases[] = {{516, true}, {0, false}};
  for (const Case& c : cases) {
    SetUp();
    strike_long_pass(c.motion, 128);
    if (c.against_ball) {
      EXPECT_EQ(g_ball.m.speed, 0x1800 + 6144) << "motion " << c.motion;
    } else {
      EXPECT_GT(g_ball.m.speed, 0x1800 + 6144) << "motion " << c.motion;
    }
  }
}

// The pass leaves within the reach of the kick motion that strikes it: a
// long kick along the facing played with the kick back behind him (11,
// reach centred 20480 off the facing, 4096 either side) goes off behind
// him, turned from the facing by its bend at most; with a plain motion it
// goes along the facing.
TEST_F(PassKickFixture, PassLeavesWithinTheReachOfItsKickMotion) {
  struct Case {
    std::uint16_t motion;
    std::uint16_t centre;
    std::uint32_t reach;
  };
  // The reach plus the most the side spin bends the ball.
  constexpr std::uint32_t kBendMargin = 1536;
  const Case cases[] = {{11, 20480, 4096}, {0, 0, 0}};
  for (const Case& c : cases) {
    SetUp();
    strike_long_pass(c.motion, 64);
    EXPECT_LE(angle_distance(g_ball.m.direction, c.centre), c.reach + kBendMargin) << "motion " << c.motion;
  }
}

// A receiver byte that names nobody (none, the no-pass mark) is never used
// as a player: the pass goes along the aim, the computer's start leaves the
// no-pass mark, and the partner of the active pair stands in for a stranger.
TEST_F(PassKickFixture, NoPassMarkIsNeverIndexed) {
  for (std::uint8_t receiver : {std::uint8_t{0}, std::uint8_t{255}, kNoPassMark}) {
    for (std::uint8_t kind : {0, 1, 2}) {
      SetUp();
      MatchPlayer& p = passer(0, 2);
      kvtest::refresh_player_geometry();
      p.kick_kind = kind;
      p.receiver = receiver;
      execute_pass_to_receiver(&p);
      EXPECT_NE(p.receiver, kNoPassMark) << int(receiver) << "/" << int(kind);
      EXPECT_GT(g_ball.m.speed, 0) << int(receiver) << "/" << int(kind);
      SetUp();
      MatchPlayer& q = passer(0, 2);
      q.receiver = receiver;
      start_pass_kick(&q);
      EXPECT_EQ(q.receiver, kNoPassMark) << int(receiver);
      EXPECT_EQ(q.action_state, 0) << int(receiver);
    }
  }
  EXPECT_EQ(g_faulty_ids, 0);
  const MatchPlayer& p = player_by_id(kPasser);
  EXPECT_EQ(team_receiver_or_partner(&p, 0), 0);
  EXPECT_EQ(team_receiver_or_partner(&p, 9), 9);
  EXPECT_EQ(team_receiver_or_partner(&p, 14), 255);  // no active pair yet
  EXPECT_EQ(team_receiver_or_partner(&p, kNoPassMark), 255);
}

// The gauge rises by 8 a frame while the pass button is held, never past
// 128.
TEST_F(PassKickFixture, GaugeChargesWhileThePassButtonIsHeld) {
  struct Case {
    std::uint32_t bits;
    std::uint8_t gauge;
    bool charging;
    std::uint8_t after;
  };
  const Case cases[] = {{0x2000, 0, true, 8}, {0x2000, 120, true, 128}, {0x2000, 128, false, 128}, {0, 16, false, 16}};
  for (const Case& c : cases) {
    MatchPlayer& p = passer(0, 0);
    p.command_bits = c.bits;
    p.state_bytes[2] = c.gauge;
    EXPECT_EQ(charge_pass_gauge(&p), c.charging) << int(c.gauge);
    EXPECT_EQ(p.state_bytes[2], c.after) << int(c.gauge);
  }
}

// Of two team-mates scoring alike the earlier id is the pad player's target;
// a free team-mate near the ball whose run is off the pass line is called
// toward the ball instead.
TEST_F(PassKickFixture, TieGoesToTheEarlierMateAndTheNearOneIsCalled) {
  MatchPlayer& p = passer(0, 0);
  mate(8, 5200.0f, 300.0f);
  mate(9, 5200.0f, -300.0f);
  MatchPlayer& near = mate(10, 300.0f, 1500.0f);
  near.job = 8;  // a job that lets him leave it for the ball
  kvtest::refresh_player_geometry();
  p.state_bytes[2] = 24;
  EXPECT_EQ(choose_pass_target(&p, 0), 8);
  EXPECT_EQ(near.action_state, 7);  // off the pad's direction: not examined
  EXPECT_EQ(choose_pass_target(&p, angle_to_point(0.0f, 0.0f, 300.0f, 1500.0f)), 0);
  EXPECT_EQ(near.action_state, 27);
  EXPECT_EQ(near.sub_state, 64);
}

// The bend against the side spin: none without spin, else by n x
// (896..959) / amount, to the side the spin says.
TEST_F(PassKickFixture, BendFollowsTheSideSpin) {
  struct Case {
    std::uint16_t amount;
    std::uint8_t side;
  };
  for (const Case c : {Case{0, 0}, Case{100, 0}, Case{100, 1}}) {
    g_ball.m.curl = c.amount;
    g_ball.m.curl_side = c.side;
    const std::uint16_t d = bend_direction_for_side_spin(0x4000, 64);
    const std::int32_t by = static_cast<std::int16_t>(d - 0x4000);
    if (c.amount == 0) {
      EXPECT_EQ(by, 0);
      continue;
    }
    const std::int32_t b = c.side ? -by : by;
    EXPECT_GE(b, 64 * 896 / 100) << int(c.side);
    EXPECT_LE(b, 64 * 959 / 100) << int(c.side);
  }
}

// A through ball's z keeps inside the touchline.
TEST_F(PassKickFixture, ThroughBallPointStaysOnThePitch) {
  MatchPlayer& p = passer(0, 0);
  kvtest::place_scenario_player({.id = 16, .x = 4000.0f, .z = 8300.0f});
  kvtest::refresh_player_geometry();
  for (std::int32_t z : {8000, 8400, 8729, -8600}) {
    const std::int32_t c = pick_through_ball_z(&p, 4000, z);
    EXPECT_LE(std::abs(c), 8729) << z;
    EXPECT_LE(std::abs(c - z), 1024) << z;
  }
}

// The side spin of an off-angle kick is never below 56, and a curled gauge
// kick spins at least two and a half times that on its motion's mirror side.
TEST_F(PassKickFixture, SideSpinHasItsFloorAndCurlMultipliesIt) {
  struct Case {
    const char* name;
    std::uint8_t state, flags;
    std::uint16_t aim;
    std::int32_t least;
  };
  const Case cases[] = {{"straight", 0, 0, 0x0000, 56},
                        {"far off the facing", 0, 0, 0x6000, 56},
                        {"curled gauge kick", 4, 1, 0x2000, 140}};
  for (const Case& c : cases) {
    for (std::uint32_t seed = 1; seed <= 20; ++seed) {
      MatchPlayer& p = passer(0, 2);
      p.action_state = c.state;
      p.kick_flags = c.flags;
      set_match_random_state(seed);
      set_kick_side_spin(&p, c.aim, 0);
      EXPECT_GE(g_ball.m.curl, c.least) << c.name << " seed " << seed;
      if (c.flags) {
        EXPECT_EQ(g_ball.m.curl_side, motion_player_of(p)->mirror) << c.name;
      }
    }
  }
}

// The kick speed search starts at the distance and raises the lift every
// twelfth try; a kind-4 search keeps the lift it was given.
TEST_F(PassKickFixture, LobSpeedSearchKeepsItsBounds) {
  MatchPlayer& p = passer(0, 2);
  for (int kind = 0; kind <= 5; ++kind) {
    g_ball.sim.spin = -3000;
    const std::int32_t s = lob_speed_for_distance(&p, 0, 6000, 32, -352, kind);
    EXPECT_GE(s, 6000) << kind;
    if (kind == 4) {
      EXPECT_EQ(g_player_frame.last_kick_lift, 32) << kind;
    } else {
      EXPECT_GT(g_player_frame.last_kick_lift, 32) << kind;
    }
  }
}

}  // namespace
