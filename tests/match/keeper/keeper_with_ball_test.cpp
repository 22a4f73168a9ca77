// The ball in the keeper's hands: when a computer keeper lets it go, to whom
// he throws it, where a clearance goes while a player lies injured, the
// throw and the kick out of the hands played through at both rates, and the
// generated motions the states play.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "match/actions/shared/all_players.h"
#include "match/ai/tactics/positioning_jobs.h"
#include "match/core/action_codes.h"
#include "match/core/ball.h"
#include "match/core/match_frame.h"
#include "match/core/match_player.h"
#include "match/core/pitch.h"
#include "match/core/play_modes.h"
#include "match/core/player_match_records.h"
#include "match/core/sim_rate.h"
#include "match/core/team_data.h"
#include "match/harness/rate_cases.h"
#include "match/harness/scenario.h"
#include "match/keeper/ground_saves.h"
#include "match/keeper/keeper_fields.h"
#include "match/keeper/keeper_saves.h"
#include "match/keeper/keeper_states.h"
#include "match/keeper/keeper_step.h"
#include "match/keeper/keeper_with_ball.h"
#include "match/motion/match_pad_records.h"
#include "match/motion/motion_contact.h"
#include "match/motion/motion_geometry.h"
#include "match/motion/motion_player.h"
#include "match/motion/motion_table.h"
#include "writers/motion_catalogue.h"

namespace {

constexpr std::uint8_t kKeeper = 1;  // side 0: his goal at x = -13465, guard angle 0
constexpr int kGoalkeepingWord = 6;
constexpr int kGoalkeepingBit = 21;

void set_goalkeeping(const MatchPlayer& k, std::uint32_t a) {
  std::uint32_t& w = g_team_data.squads[k.team & 1][k.squad_slot % kSquadSize].ability[kGoalkeepingWord];
  w = (w & ~(0x7fu << kGoalkeepingBit)) | (a << kGoalkeepingBit);
}

// Every player but the keeper parked far out of the play.
void park_everyone_but(std::uint8_t keeper) {
  for (std::uint8_t id = 1; id <= 22; ++id) {
    if (id == keeper) continue;
    MatchPlayer& p = g_match_players.slots[id];
    p.x = id <= 11 ? -1000.0f - 300.0f * id : 1000.0f + 300.0f * (id - 11);
    p.z = 8000.0f;
  }
}

class KeeperWithBall : public ::testing::TestWithParam<kvtest::RateCase> {
 protected:
  void SetUp() override {
    kvtest::reset_keeper_scenario(4242, GetParam().fps_kind);
  }
  void TearDown() override { kvtest::reset_motion_world(); }

  // The keeper with the ball in his hands at (x, z), facing up the pitch.
  static MatchPlayer& keeper_holding(float x, float z) {
    MatchPlayer& k = kvtest::place_scenario_player(
        {.id = kKeeper, .x = x, .z = z, .facing = 0, .motion = 344, .action_state = kActKeeperHolding});
    k.control_kind = 1;
    park_everyone_but(kKeeper);
    kvtest::place_ball_held_path(x, -120.0f, z, 0, 0);
    keeper_catch_ball(&k);
    return k;
  }
  // The keeper about to pick his throw to player 4, who stands free 3,500
  // up the pitch.
  static MatchPlayer& keeper_throwing_to_four() {
    MatchPlayer& k = keeper_holding(-12000.0f, 0.0f);
    k.action_state = kActKeeperThrow;
    k.sub_state = static_cast<std::uint16_t>(KeeperThrowStep::kChoose);
    keeper_fields::throw_receiver(&k) = 4;
    MatchPlayer& r = g_match_players.slots[4];
    r.x = -8500.0f;
    r.z = 800.0f;
    r.action_state = kActStand;
    return k;
  }
  static int fps() { return g_sim_rate.sim_fps; }
};

// A computer keeper lets the ball go at the first tail of his hold in which
// the frames held pass his limit: half a second from the second period on
// while his side is not ahead, else four seconds for a decisive keeper
// (rated 70 and above over 40) and six seconds for another.
TEST_P(KeeperWithBall, AComputerKeeperReleasesOnceHisHoldLimitHasPassed) {
  struct Case {
    const char* name;
    std::uint32_t ability;  // rated over 40: 81 -> 68, 82 -> 70
    std::uint8_t period;
    int own_goals, other_goals;
    int limit_halves;  // the limit in half seconds
  };
  const Case cases[] = {
      {"first period, rated 68", 81, 0, 0, 0, 12},
      {"first period, rated 70", 82, 0, 0, 0, 8},
      {"second period, level", 82, 1, 0, 0, 1},
      {"second period, behind", 81, 1, 0, 2, 1},
      {"second period, ahead", 81, 1, 1, 0, 12},
  };
  for (const Case& c : cases) {
    for (int over : {0, 1}) {
      SCOPED_TRACE(testing::Message() << c.name << (over ? ", one frame over" : ", at the limit"));
      MatchPlayer& k = keeper_holding(-10300.0f, 0.0f);  // in the band where he stands rather than walks
      set_goalkeeping(k, c.ability);  // nobody is free for a throw: he kicks
      g_match_frame.period = c.period;
      side_match_record(0).goals = static_cast<decltype(side_match_record(0).goals)>(c.own_goals);
      side_match_record(1).goals = static_cast<decltype(side_match_record(1).goals)>(c.other_goals);
      const int limit = c.limit_halves * fps() / 2;
      k.sub_state = static_cast<std::uint16_t>(KeeperHoldingStep::kFaceUpfield);
      keeper_fields::hold_step_counter(&k) = 0;
      keeper_fields::hold_frames(&k) = limit - 1 + over;
      keeper_state_129_update(&k);
      EXPECT_EQ(k.action_state, over ? kActKeeperKickOut : kActKeeperHolding);
    }
  }
}

// A computer keeper holding the ball wide and deep in his area first faces
// 45 degrees toward his goal, then up the pitch, and lets the ball go. With
// his control asking him back toward his goal, he gets there by a step turn
// and a short walk back with the ball; the walk's stop must leave him facing
// the way his hold wants. Stopped square to the pitch instead, his hold
// turned him and walked him back again and again, and the ball stayed in his
// hands long past his limit. The drill's control hook stands in for the
// computer's commands, which point him back toward his goal.
TEST_P(KeeperWithBall, AKeeperHoldingWideAndDeepWithCommandsBackStillReleases) {
  g_match_settings.play_mode = kPlayModeDrills;
  g_match_settings.drill_kind = 1;
  g_drill_control_hooks.control_code = [](std::uint32_t, MatchPlayer* p) {
    return static_cast<int>(p->id == kKeeper ? kControlDrillHook : kControlOrdinaryRule);
  };
  // Back toward his goal, along the pitch (his guard angle is 0).
  g_drill_control_hooks.control = [](std::uint32_t, MatchPlayer* p) { p->command_bits = angle_to_pad_bits(0x8000); };
  for (const float z : {4500.0f, -4500.0f}) {
    SCOPED_TRACE(testing::Message() << "z " << z);
    MatchPlayer& k = keeper_holding(-10300.0f, z);
    set_goalkeeping(k, 81);  // six seconds
    k.sub_state = static_cast<std::uint16_t>(KeeperHoldingStep::kSettle);
    keeper_fields::hold_frames(&k) = 6 * fps() - fps() / 2;
    int held = 0;
    while (held < 10 * fps() && (k.action_state == kActKeeperHolding || k.action_state == kActKeeperCarry ||
                                 k.action_state == kActKeeperHoldPose)) {
      kvtest::run_scenario_frames(1);
      ++held;
    }
    EXPECT_TRUE(k.action_state == kActKeeperKickOut || k.action_state == kActKeeperThrow)
        << "state " << int{k.action_state};
    EXPECT_LE(held, 3 * fps()) << "he held the ball " << held << " frames";
  }
}

// The throw goes to the freest team-mate 2560..8704 away within 64 of the
// line up the pitch whose nearest opponent is far enough (beyond 2047, or
// 1.3 times his distance from the keeper); a later team-mate wins a tie.
TEST_P(KeeperWithBall, TheThrowGoesToTheFreestTeamMateUpThePitch) {
  struct Mate {
    std::uint8_t id;
    float x, z;
  };
  struct Case {
    const char* name;
    Mate mates[2];
    float opponent_x, opponent_z;
    std::uint8_t chosen;
  };
  // The keeper stands at (-12000, 0); opponent 15 stands where given.
  const Case cases[] = {
      {"nobody in range", {{4, -12000.0f + 2000.0f, 0.0f}, {5, -12000.0f + 9000.0f, 0.0f}}, 0.0f, 8000.0f, 0},
      {"mates off the line up the pitch", {{4, -12500.0f, 4000.0f}, {5, -12400.0f, -5000.0f}}, 0.0f, 8000.0f, 0},
      {"the freer of two", {{4, -7000.0f, 1000.0f}, {5, -7000.0f, -1000.0f}}, -7000.0f, 2500.0f, 5},
      {"a marked mate is passed over", {{4, -7000.0f, 1000.0f}, {5, -8000.0f, 9000.0f}}, -7000.0f, 1500.0f, 0},
      {"a tie goes to the later mate", {{4, -7000.0f, 1500.0f}, {5, -7000.0f, -1500.0f}}, -3000.0f, 0.0f, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MatchPlayer& k = keeper_holding(-12000.0f, 0.0f);
    for (const Mate& m : c.mates) {
      MatchPlayer& p = g_match_players.slots[m.id];
      p.x = m.x;
      p.z = m.z;
      p.action_state = kActStand;
    }
    MatchPlayer& o = g_match_players.slots[15];
    o.x = c.opponent_x;
    o.z = c.opponent_z;
    kvtest::refresh_player_geometry();
    EXPECT_EQ(choose_throw_receiver(&k), c.chosen);
  }
}

// While a player lies injured a clearance goes 22.5 to 56.25 degrees off
// the line up the pitch, toward the near touch line when he stands wide,
// and along his facing when he does not face up the pitch.
TEST_P(KeeperWithBall, AClearanceWhileAPlayerIsDownGoesTowardTheTouchLine) {
  struct Case {
    std::uint8_t id;
    float z;
    std::uint16_t facing;
    std::uint16_t expected;
  };
  const Case cases[] = {
      {1, 0.0f, 0, 0x2800},           // centre: n = 3, turned positive (foot bit 0)
      {1, 600.0f, 0, 0x2800},         // s z > 0 near the centre: n = 3
      {1, -600.0f, 0, 0x2000},        // s z < 0 near the centre: n = 2
      {1, 1500.0f, 0, 0xe000},        // wide to +z: negative, n = 2
      {1, -2500.0f, 0, 0x1800},       // wider to -z: positive, n = 1
      {1, 5000.0f, 0, 0xf000},        // widest: n = 0
      {1, 5000.0f, 0x4000, 0x4000},   // not facing up the pitch: his facing
      {12, 5000.0f, 0x8000, 0x9000},  // side 1 guard 0x8000: s z < 0 turns positive
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "id " << int(c.id) << " z " << c.z << " facing " << c.facing);
    MatchPlayer& k = kvtest::place_scenario_player({.id = c.id, .x = c.id == 1 ? -12000.0f : 12000.0f, .z = c.z, .facing = c.facing});
    g_team_data.squads[k.team & 1][k.squad_slot % kSquadSize].ability[0] &= ~1u;
    EXPECT_EQ(touch_kick_direction(&k), c.expected);
  }
}

// A computer keeper's throw: the throw motion's key frame launches the
// ball toward the receiver, who goes to meet it; the keeper walks back to
// his positioning when the motion ends.
TEST_P(KeeperWithBall, AThrowReachesTheReceiver) {
  MatchPlayer& k = keeper_throwing_to_four();
  MatchPlayer& r = g_match_players.slots[4];
  kvtest::refresh_player_geometry();
  bool thrown = false, received_state = false;
  float nearest = 1e9f;
  for (int i = 0; i < 6 * fps(); ++i) {
    kvtest::run_scenario_frames(1);
    if (!thrown && g_ball_play.ball_owner != kKeeper && g_ball.m.speed > 0) {
      thrown = true;
      received_state = r.action_state == kActReceivePass;
      EXPECT_EQ(g_ball.state, kBallSetPieceKick);
    }
    if (thrown) nearest = std::min(nearest, std::hypot(g_ball.m.x - r.x, g_ball.m.z - r.z));
  }
  EXPECT_TRUE(thrown);
  EXPECT_TRUE(received_state);
  EXPECT_LT(nearest, 400.0f);
  EXPECT_NE(k.action_state, kActKeeperThrow);
  EXPECT_NE(k.action_state, kActKeeperHolding);
}

// The throw tells the opponents who man-mark its receiver to think again
// about their places on the frame it leaves his hands; a man marking
// someone else, and a team-mate on a marking job, are left alone.
TEST_P(KeeperWithBall, TheThrowTellsTheReceiversMarkersToThinkAgain) {
  keeper_throwing_to_four();
  struct Marker {
    std::uint8_t id, target;
    bool flagged;
  };
  const Marker markers[] = {{15, 4, true}, {16, 4, true}, {17, 5, false}, {6, 4, false}};
  kvtest::refresh_player_geometry();
  // The markers' jobs are held paused, so that the dispatcher neither hands
  // them other jobs nor takes up their flags.
  bool thrown = false;
  for (int i = 0; i < 6 * fps() && !thrown; ++i) {
    for (const Marker& m : markers) {
      MatchPlayer& q = g_match_players.slots[m.id];
      q.job = 39;  // man-marking
      q.job_bytes[1] = m.target;
      q.job_bytes[7] = 100;  // the job pause countdown
      q.rethink_flags &= ~kRethinkMarkers;
    }
    kvtest::run_scenario_frames(1);
    thrown = g_ball_play.ball_owner != kKeeper && g_ball.m.speed > 0;
  }
  ASSERT_TRUE(thrown);
  for (const Marker& m : markers) {
    SCOPED_TRACE(static_cast<int>(m.id));
    EXPECT_EQ((g_match_players.slots[m.id].rethink_flags & kRethinkMarkers) != 0, m.flagged);
  }
}

// A long throw to a team-mate 20 to 30 metres out toward a touch line comes
// down near him: its pace and loft are picked for the ball where the keeper
// lets it go, so it neither flies on past him nor over the touch line.
TEST_P(KeeperWithBall, ALongThrowComesDownNearTheReceiverInsideTheTouchLine) {
  struct Case {
    const char* what;
    float kx, kz, rx, rz;
  };
  const Case cases[] = {
      {"from deep, out wide toward the near touch line", -12000.0f, 2500.0f, -7600.0f, 6600.0f},
      {"from deep, straight up the pitch", -12200.0f, 0.0f, -5600.0f, 600.0f},
      {"from the edge of his area, out wide", -9800.0f, -2000.0f, -4200.0f, -6400.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    kvtest::reset_keeper_scenario(4242, GetParam().fps_kind);
    MatchPlayer& k = keeper_holding(c.kx, c.kz);
    k.action_state = kActKeeperThrow;
    k.sub_state = static_cast<std::uint16_t>(KeeperThrowStep::kChoose);
    keeper_fields::throw_receiver(&k) = 4;
    MatchPlayer& r = g_match_players.slots[4];
    r.x = c.rx;
    r.z = c.rz;
    r.vx = r.vz = 0.0f;
    r.action_state = kActStand;
    kvtest::refresh_player_geometry();
    bool thrown = false, landed = false, risen = false;
    float land_x = 0.0f, land_z = 0.0f, widest = 0.0f;
    for (int i = 0; i < 8 * fps() && !landed; ++i) {
      kvtest::run_scenario_frames(1);
      if (g_ball.state == kBallSetPieceKick && g_ball.m.flight_state == kBallInFlight) thrown = true;
      if (!thrown) continue;
      widest = std::max(widest, std::abs(g_ball.m.z));
      // The first bounce, or the receiver's first touch before it.
      if (g_ball.m.y < kBallOnGroundHeight - 64.0f) risen = true;
      if ((risen && g_ball.m.y >= kBallOnGroundHeight) || g_ball.m.flight_state != kBallInFlight ||
          g_ball_play.touch_ids[0] == 4) {
        landed = true;
        land_x = g_ball.m.x;
        land_z = g_ball.m.z;
      }
    }
    ASSERT_TRUE(thrown);
    ASSERT_TRUE(landed);
    const float throw_length = std::hypot(c.rx - c.kx, c.rz - c.kz);
    const float landing_length = std::hypot(land_x - c.kx, land_z - c.kz);
    EXPECT_LT(widest, kTouchLineZ);
    // Within a quarter of the throw of where he stood, and not on past him.
    EXPECT_LT(std::hypot(land_x - c.rx, land_z - c.rz), throw_length / 4.0f);
    EXPECT_LT(landing_length, throw_length + 600.0f);
  }
}

// A computer keeper's kick out of his hands goes up the pitch at the
// motion's key frame, and he goes back to his positioning.
TEST_P(KeeperWithBall, TheKickOutOfTheHandsGoesUpThePitch) {
  MatchPlayer& k = keeper_holding(-12000.0f, 0.0f);
  k.action_state = kActKeeperKickOut;
  k.sub_state = static_cast<std::uint16_t>(KeeperKickStep::kChoose);
  bool kicked = false;
  for (int i = 0; i < 10 * fps() && !kicked; ++i) {
    kvtest::run_scenario_frames(1);
    if (g_ball_play.ball_owner != kKeeper && g_ball.m.speed > 0) {
      kicked = true;
      EXPECT_EQ(g_ball.state, kBallGoalKick);
      EXPECT_LE(angle_gap(g_ball.m.direction, 0), 0x1c00u / 256u + 32u);
      EXPECT_GT(g_ball.m.speed, 16384);
      EXPECT_EQ(k.action_state, kActKeeperKickOut);
    }
  }
  EXPECT_TRUE(kicked);
  kvtest::run_scenario_frames(2 * fps());
  EXPECT_EQ(k.action_state, kActKeeperPosition);
}

// A keeper who gathers the ball on his goal line and is carried over it by
// his gather or his turn about with the ball still holds it when he settles
// with it: the ball at his chest counts as in his hands, so it is not out
// for a corner. Before, the gathers went on to the plain stand and the
// holding pose kept the ball by his feet, the in-hands flag fell the frame he
// settled and the ball behind the line gave the other side a corner.
TEST_P(KeeperWithBall, AKeeperCarriedOverHisLineWithTheBallInHisHandsHoldsIt) {
  struct Case {
    const char* name;
    std::uint8_t state;
    std::uint16_t sub_state;
    std::uint16_t motion;
  };
  const Case cases[] = {
      {"the gather at the body", kActKeeperMeet, static_cast<std::uint16_t>(KeeperMeetStep::kUp), 948},
      {"the turn about with the ball", kActKeeperSpring, static_cast<std::uint16_t>(KeeperSpringStep::kTurnAboutKept), 658},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Carried 135 beyond his line, facing into his goal.
    MatchPlayer& k = keeper_holding(-13600.0f, 300.0f);
    k.facing = k.move_angle = k.wanted_angle = 0x8000;
    k.turn_step = 0;
    k.action_state = c.state;
    k.sub_state = c.sub_state;
    MotionPlayer* mp = motion_player_of(k);
    ASSERT_NE(mp, nullptr);
    set_motion_at_frame(mp, c.motion, static_cast<float>(motion_length(c.motion) - 4));
    // He settles with it behind the line, then walks it back into play.
    int held_behind = 0;
    for (int i = 0; i < 2 * fps(); ++i) {
      kvtest::run_scenario_frames(1);
      ASSERT_EQ(get_game_state(1), kSituationOpenPlay) << "frame " << i << ", state " << int{k.action_state};
      ASSERT_EQ(g_ball_play.ball_owner, kKeeper) << "frame " << i;
      if (k.action_state != kActKeeperHolding || g_ball.m.x >= -13465.0f) continue;
      ++held_behind;
      EXPECT_EQ(g_ball_play.keeper_ball_flag, 1) << "frame " << i;
    }
    EXPECT_GE(held_behind, 4) << "he holds the ball behind his line";
  }
}

// A keeper who gathers the ball at a run toward his own goal slows to a stop
// through his gather: he settles with it in front of his line, wherever the
// gather's pace leaves him. Before, his gather kept his run's pace through
// all its frames and carried him 700 to 1,100 behind his line, where any
// throw or kick that lowered the ball gave the other side a corner.
TEST_P(KeeperWithBall, AKeeperGatheringAtARunTowardHisGoalStopsShortOfHisLine) {
  struct Case {
    const char* name;
    std::uint16_t motion;
    std::int32_t speed;
  };
  const Case cases[] = {
      {"the gather at the body at a run", 948, 4608},
      {"the gather at a sprint", 948, 5760},
      {"the gather that eases his pace", 950, 4608},
      {"another gather", 953, 4608},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Caught 600 in front of his line, running into his goal.
    MatchPlayer& k = keeper_holding(-12865.0f, 300.0f);
    k.facing = k.move_angle = k.wanted_angle = 0x8000;
    k.turn_step = 0;
    k.speed = k.move_speed = c.speed;
    k.action_state = kActKeeperMeet;
    k.sub_state = static_cast<std::uint16_t>(KeeperMeetStep::kMeet);
    MotionPlayer* mp = motion_player_of(k);
    ASSERT_NE(mp, nullptr);
    set_motion_at_frame(mp, c.motion, 12.0f);
    const float caught_at = k.x;
    for (int i = 0; i < 3 * fps() && k.action_state == kActKeeperMeet; ++i) {
      kvtest::run_scenario_frames(1);
      ASSERT_EQ(get_game_state(1), kSituationOpenPlay) << "frame " << i;
    }
    EXPECT_NE(k.action_state, kActKeeperMeet) << "his gather ends";
    EXPECT_EQ(g_ball_play.ball_owner, kKeeper);
    EXPECT_GT(k.x, -13465.0f) << "he settles in front of his line";
    EXPECT_LT(caught_at - k.x, 400.0f) << "carried on from where he took the ball";
  }
}

// A keeper who lets the ball go while he stands behind his line keeps it in
// his hands up to the frame it leaves them, whether he throws it or kicks it
// out of his hands, so it is not out for a corner while he still holds it.
// Before, the throws and kicks held the ball at his feet: the in-hands flag
// fell on the first frame of the motion and the other side had a corner.
TEST_P(KeeperWithBall, AKeeperLettingTheBallGoBehindHisLineHoldsItUntilItLeavesHisHands) {
  struct Case {
    const char* name;
    std::uint8_t state;
    float receiver_x;  // a long throw beyond 4608, a short one within it
  };
  const Case cases[] = {
      {"the kick out of his hands", kActKeeperKickOut, 0.0f},
      {"the long throw", kActKeeperThrow, -7800.0f},
      {"the short throw", kActKeeperThrow, -10200.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    kvtest::reset_keeper_scenario(4242, GetParam().fps_kind);
    // Carried 335 beyond his line.
    MatchPlayer& k = keeper_holding(-13800.0f, 300.0f);
    set_goalkeeping(k, 81);  // six seconds
    k.sub_state = static_cast<std::uint16_t>(KeeperHoldingStep::kFaceUpfield);
    // Past a second in his hands he stands facing up the pitch before his
    // holding pose.
    keeper_fields::hold_frames(&k) = fps();
    keeper_fields::hold_step_counter(&k) = 0;
    kvtest::run_scenario_frames(fps() / 2);
    ASSERT_EQ(k.action_state, kActKeeperHolding);
    ASSERT_EQ(g_ball_play.keeper_ball_flag, 1);
    k.action_state = c.state;
    k.sub_state = kSubEntry;
    if (c.state == kActKeeperThrow) {
      keeper_fields::throw_receiver(&k) = 4;
      MatchPlayer& r = g_match_players.slots[4];
      r.x = c.receiver_x;
      r.z = 300.0f;
      r.action_state = kActStand;
      kvtest::refresh_player_geometry();
    }
    bool released = false;
    for (int i = 0; i < 3 * fps() && !released; ++i) {
      kvtest::run_scenario_frames(1);
      released = g_ball.m.flight_state != kBallHeld;
      if (released) break;
      const int motion = motion_player_of(k)->motion_id;
      if (get_game_state(1) != kSituationOpenPlay) {
        ADD_FAILURE() << "play stopped at frame " << i << " with the ball in his hands, motion " << motion;
        break;
      }
      EXPECT_EQ(g_ball_play.ball_owner, kKeeper) << "frame " << i << ", motion " << motion;
      EXPECT_EQ(g_ball_play.keeper_ball_flag, 1) << "frame " << i << ", motion " << motion;
    }
    EXPECT_TRUE(released) << "the ball left his hands";
    EXPECT_EQ(k.action_state, c.state);
  }
}

INSTANTIATE_TEST_SUITE_P(BothRates, KeeperWithBall, ::testing::ValuesIn(kvtest::kRates),
                         [](const auto& info) { return info.param.fps_kind == 0 ? std::string("At60") : std::string("At50"); });

// The generated motions fit the states that play them: the holding pose
// lasts past the frame that ends it, the walks with the ball loop inside
// their length and end, the throws and kicks release the ball on a key frame
// after the frame a walking keeper starts them from, and the banks carry
// what the rows give.
TEST(KeeperBallMotions, FitTheirUse) {
  struct Use {
    int id;
    const char* use;
    int after_frame;   // the key frame lies after this frame (-1: no key frame needed)
    bool loop_window;  // the state keeps it in its loop window
  };
  const Use uses[] = {
      {344, "the holding pose ends at its frame 45", 45, false},
      {629, "the walk with the ball", -1, true},
      {638, "the side step with the ball", -1, true},
      {306, "the back-pedal with the ball", -1, true},
      {606, "the long throw from deep, started at frame 10 off a walk", 10, false},
      {607, "the long throw", 0, false},
      {639, "the short throw from deep, started at frame 10 off a walk", 10, false},
      {640, "the short throw", 0, false},
      {999, "the kick from deep, started at frame 32 off a walk", 32, false},
      {998, "the kick", 0, false},
  };
  kvtest::reset_motion_world();
  kvtest::register_catalogue_base_banks();
  for (const Use& u : uses) {
    SCOPED_TRACE(u.use);
    const writers::MotionCatalogueRow& r = writers::motion_catalogue()[static_cast<std::size_t>(u.id)];
    ASSERT_EQ(r.id, u.id);
    EXPECT_EQ(r.loops, 0) << u.id << " must end to hand the state on";
    if (u.id == 344) EXPECT_GT(r.length, u.after_frame);
    else if (u.after_frame >= 0) {
      EXPECT_GT(2 * r.key_half, u.after_frame) << u.id;
      EXPECT_LT(2 * r.key_half, r.length) << u.id;
    }
    if (u.loop_window) {
      EXPECT_GT(r.window_end_half, r.window_start_half) << u.id;
      EXPECT_LT(2 * r.window_end_half, r.length) << u.id;
    }
    const MotionRecord* rec = motion_record(static_cast<MotionId>(u.id));
    ASSERT_NE(rec, nullptr) << u.id;
    EXPECT_EQ(motion_length(static_cast<MotionId>(u.id)), r.length) << u.id;
    EXPECT_EQ(motion_key_frame(static_cast<MotionId>(u.id)), 2 * r.key_half) << u.id;
    EXPECT_EQ(record_window_end_half(rec), r.window_end_half) << u.id;
  }
  kvtest::reset_motion_world();
}

// The hands height of the tallest keeper (trunc(-64 x 211 / 183)): a ball
// held above it counts as in his hands by its height alone.
constexpr float kTallestHandsHeight = -73.0f;

// While he holds it the ball counts as in his hands by its height alone: in
// the holding pose, his turns with the ball and his walks with it it sits at
// his chest on every frame, above the hands height of the tallest keeper,
// and his gathers at the body go on to the holding pose.
TEST(KeeperBallMotions, TheBallInHisHandsIsHeldAboveHisHandsHeight) {
  kvtest::reset_motion_world();
  kvtest::register_catalogue_base_banks();
  for (const int id : {344, 658, 981, 629, 638, 306, 307}) {
    for (int f = 0; f < motion_length(static_cast<MotionId>(id)); ++f) {
      motion_contact_height(nullptr, static_cast<std::uint16_t>(id), static_cast<std::uint8_t>(f));
      EXPECT_LT(g_bone_world_position.y, kTallestHandsHeight) << "motion " << id << " frame " << f;
    }
  }
  for (int id = 948; id <= 962; ++id) EXPECT_EQ(writers::motion_catalogue()[static_cast<std::size_t>(id)].follow, 344) << id;
  kvtest::reset_motion_world();
}

// The throws and the kicks out of his hands keep the ball in his hands, above
// his hands height, on every frame up to the key frame, where it leaves them
// low in front of him, at a low ball's top: a throw's pace is picked for a
// ball that starts there, and a kick puts it on the motion's point at that
// frame, his foot in front of him. The long throws bring it over his head on
// the way.
TEST(KeeperBallMotions, TheBallLeavesHisHandsOnTheKeyFrameWhereTheReleaseTakesIt) {
  struct Case {
    int id;
    bool overhead;  // passes over his head before the key frame
  };
  const Case cases[] = {
      {606, true},   {607, true},   {639, false}, {640, false},
      {641, false}, {642, false}, {998, false}, {999, false},
  };
  constexpr float kHeadHeight = -400.0f;
  constexpr float kLowBallTop = -96.0f;
  kvtest::reset_motion_world();
  kvtest::register_catalogue_base_banks();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "motion " << c.id);
    const auto id = static_cast<std::uint16_t>(c.id);
    const int key = motion_key_frame(static_cast<MotionId>(c.id));
    ASSERT_GT(key, 0);
    float highest = 0.0f;
    for (int f = 0; f <= key; ++f) {
      motion_contact_height(nullptr, id, static_cast<std::uint8_t>(f));
      EXPECT_LT(g_bone_world_position.y, kTallestHandsHeight) << "frame " << f;
      highest = std::min(highest, g_bone_world_position.y);
    }
    EXPECT_EQ(highest <= kHeadHeight, c.overhead) << "highest " << highest;
    const ContactKey* at_key = motion_contact_table(id, key / 2, nullptr);
    ASSERT_NE(at_key, nullptr);
    EXPECT_LT(at_key->z, -64) << "in front of him";
    EXPECT_GE(at_key->y, kLowBallTop);
  }
  kvtest::reset_motion_world();
}

}  // namespace
