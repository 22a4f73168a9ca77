// The kick release: the ball flight a kick state's wish becomes, over seeded
// match random streams.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "match/actions/kick/kick_release.h"
#include "match/core/ball.h"
#include "match/core/loose_ball.h"
#include "match/core/match_frame.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/rule_event.h"
#include "match/core/team_data.h"
#include "match/harness/scenario.h"
#include "match/motion/motion_player.h"
#include "match/setpieces/restarts.h"

namespace {

constexpr std::uint8_t kKicker = 6;
constexpr std::uint8_t kMate = 9;
constexpr std::uint8_t kMarker = 17;
// A motion without an aim window or a limit of its own.
constexpr std::uint16_t kPlainMotion = 100;
constexpr std::uint32_t kSeeds = 40;
constexpr std::uint8_t kNoPassFound = 128;
constexpr std::uint32_t kMarkingJob = 39;
constexpr std::uint32_t kRethinkMarkersBit = 8;

SquadPlayer& squad(const MatchPlayer& p) { return g_team_data.squads[p.team & 1][p.squad_slot % kSquadSize]; }

std::vector<std::uint8_t> g_faulty_ids;
void record_fault(std::uint8_t id) { g_faulty_ids.push_back(id); }

struct Kick {
  std::uint8_t kind = 0;
  std::uint8_t receiver = kMate;
  std::uint16_t motion = kPlainMotion;
  std::uint16_t aim = 0;
  int weaker_foot = 0;
  int off_balance = 0;
  std::int32_t grade = 0;
  std::int32_t distance = 0;
};

class KickRelease : public ::testing::Test {
 protected:
  void SetUp() override { g_faulty_ids.clear(); }
  void TearDown() override {
    set_player_id_fault_hook(nullptr);
    kvtest::reset_motion_world();
  }

  // The kicker at the ball on the centre spot (facing the aim), a mate ahead
  // running across the pitch, the target point ahead of the mate.
  MatchPlayer& set_up(const Kick& c, std::uint32_t seed, int fps_kind = 0) {
    kvtest::reset_scenario(seed, fps_kind);
    kvtest::reset_motion_world();
    MatchPlayer& k = kvtest::place_scenario_player(
        {.id = kKicker, .x = -100.0f, .z = 0.0f, .facing = c.aim, .motion = c.motion, .action_state = 5});
    MatchPlayer& m = kvtest::place_scenario_player({.id = kMate, .x = 3000.0f, .z = 600.0f, .speed = 7000});
    m.move_angle = 0x4000;
    kvtest::place_ball_held_path(0.0f, kBallRestHeight, 0.0f, 0, 0);
    g_ball_play.touch_ids[0] = kKicker;
    if (MotionPlayer* mp = motion_player_of(k)) mp->mirror = static_cast<std::uint8_t>(c.weaker_foot);
    squad(k).ability[0] &= ~1u;
    k.kick_kind = c.kind;
    k.receiver = c.receiver;
    k.kick_aim_angle = c.aim;
    k.contact_flag = static_cast<std::uint8_t>(c.off_balance);
    k.kick_state_byte = 0;
    k.action_param_a = c.grade;
    k.action_param_b = 0;
    k.action_flags = 5000;     // target x
    k.action_param_d = -2000;  // target z
    k.action_param_f = 0;
    k.kick_distance = c.distance;
    kvtest::refresh_player_geometry();
    return k;
  }
};

std::int32_t dist_from_ball_point(float x, float z) {
  const double dx = static_cast<double>(x) - g_ball.prediction.x[0];
  const double dz = static_cast<double>(z) - g_ball.prediction.z[0];
  return static_cast<std::int32_t>(std::sqrt(dx * dx + dz * dz));
}

// Without a receiver every kind but 5 and 8 is the plain kick: 4096 ahead at
// 16384, along the aim in open play, along the ball's way at a restart.
TEST_F(KickRelease, WithoutAReceiverTheKickIsPlain) {
  struct Case {
    const char* name;
    std::uint8_t kind, receiver;
    std::uint8_t situation;
    std::uint16_t aim, ball_direction, expected;
  };
  const Case cases[] = {
      {"pass, no receiver, open play", 2, 255, kSituationOpenPlay, 0x4000, 0, 0x4000},
      {"lead pass, receiver 0, open play", 1, 0, kSituationOpenPlay, 0xC000, 0, 0xC000},
      {"cross, no pass found, open play", 3, kNoPassFound, kSituationOpenPlay, 0x2000, 0, 0x2000},
      {"target kick at a throw-in", 0, 255, kSituationThrowIn, 0x4000, 0x8000, 0x8000},
  };
  for (const Case& c : cases) {
    MatchPlayer& k = set_up({.kind = c.kind, .receiver = c.receiver, .aim = c.aim}, 7);
    g_ball.m.direction = c.ball_direction;
    set_game_state(1, c.situation);
    kick_release(&k);
    EXPECT_EQ(k.kick_kind, 6) << c.name;
    EXPECT_EQ(k.kick_distance, 4096) << c.name;
    EXPECT_EQ(g_ball.m.speed, 16384) << c.name;
    // The launch bends the line for the ball's side spin, a little.
    EXPECT_LE(angle_gap(g_ball.m.direction, c.expected), 8u) << c.name;
  }
}

// Motion limits: a gauge kick never leaves faster than 30720, a kick of
// motion 232 never faster than 12288, whatever the motion's own limit.
TEST_F(KickRelease, LaunchSpeedLimits) {
  struct Case {
    const char* name;
    Kick kick;
    std::int32_t most;
  };
  const Case cases[] = {
      {"gauge kick, plain motion", {.kind = 8, .receiver = 255, .distance = 40000}, 30720},
      {"gauge kick, motion 201", {.kind = 8, .receiver = 255, .motion = 201, .distance = 40000}, 30720},
      {"gauge kick, motion 580", {.kind = 8, .receiver = kMate, .motion = 580, .distance = 60000}, 30720},
      {"gauge kick, motion 232", {.kind = 8, .receiver = 255, .motion = 232, .distance = 40000}, 12288},
      {"plain kick, motion 232", {.kind = 6, .receiver = 255, .motion = 232}, 12288},
      {"pass, motion 232", {.kind = 2, .motion = 232, .grade = 90}, 12288},
      {"lead pass, motion 232", {.kind = 1, .motion = 232}, 12288},
  };
  for (const Case& c : cases) {
    for (std::uint32_t seed = 1; seed <= kSeeds; ++seed) {
      MatchPlayer& k = set_up(c.kick, seed);
      kick_release(&k);
      ASSERT_LE(g_ball.m.speed, c.most) << c.name << ", seed " << seed;
    }
  }
}

// A pass at the receiver himself: a slow receiver far from the ball and
// turned off the guide direction is passed to where he stands, one running
// along it to where he will be; a fast one to the target point. With the
// stronger foot, no errors and grade 0 the distance is kept exactly.
TEST_F(KickRelease, PassAtTheReceiverChoosesItsPoint) {
  struct Case {
    const char* name;
    std::uint8_t kind;
    std::int32_t speed;
    std::uint16_t move_angle;
    int where;  // 0 where he stands, 1 where he runs to, 2 the target point
  };
  const Case cases[] = {
      {"slow, turned away", 2, 2000, 0x4000, 0},
      {"slow, turned away, kind 9", 9, 2000, 0xA000, 0},
      {"slow, along the guide", 2, 2000, 0x0200, 1},
      {"fast", 2, 7000, 0x4000, 2},
      {"fast, kind 9", 9, 6000, 0, 2},
  };
  for (const Case& c : cases) {
    MatchPlayer& k = set_up({.kind = c.kind}, 3);
    MatchPlayer& m = player_by_id(kMate);
    m.speed = c.speed;
    m.move_angle = c.move_angle;
    m.vx = 20.0f;
    m.vz = 0.0f;
    ASSERT_GE(m.ball_dist, 1024u) << c.name;
    const float lead = static_cast<float>(static_cast<std::int32_t>(m.ball_dist) / 128);
    std::int32_t expected = dist_from_ball_point(m.x, m.z);
    if (c.where == 1) expected = dist_from_ball_point(m.x + m.vx * lead, m.z);
    if (c.where == 2) expected = dist_from_ball_point(5000.0f, -2000.0f);
    kick_release(&k);
    EXPECT_EQ(k.kick_distance, expected) << c.name;
  }
}

// Off the weaker foot the distance error of kinds 0, 2 and 9 only shortens.
TEST_F(KickRelease, WeakerFootShortensThePass) {
  struct Case {
    std::uint8_t kind;
    std::int32_t grade;
    int off_balance;
  };
  const Case cases[] = {{0, 20, 0}, {0, 100, 0}, {2, 40, 1}, {2, 120, 0}, {9, 60, 0}, {9, 10, 1}};
  for (const Case& c : cases) {
    bool shortened = false;
    for (std::uint32_t seed = 1; seed <= kSeeds; ++seed) {
      MatchPlayer& k = set_up({.kind = c.kind, .weaker_foot = 1, .off_balance = c.off_balance, .grade = c.grade}, seed);
      const std::int32_t wanted = dist_from_ball_point(5000.0f, -2000.0f);
      kick_release(&k);
      ASSERT_LE(k.kick_distance, wanted) << "kind " << int(c.kind) << ", seed " << seed;
      shortened = shortened || k.kick_distance < wanted;
    }
    EXPECT_TRUE(shortened) << "kind " << int(c.kind) << ": the error was never drawn";
  }
}

// At a free kick, a corner or a goal kick the pass carries the restart's
// code and play runs again after the taker's kick. A kick from open play
// that is released in the stoppage's first frames, before the restart's
// take set-up has placed the taker and the ball, leaves the restart
// standing.
TEST_F(KickRelease, SetPieceKickResumesPlay) {
  struct Case {
    std::uint8_t situation, code;
  };
  const Case cases[] = {{kSituationFreeKick, 12}, {kSituationCorner, 16}, {kSituationGoalKick, 10}};
  for (int fps_kind : {0, 1}) {
    for (const Case& c : cases) {
      for (std::uint8_t set : {1, 0}) {
        SCOPED_TRACE("rate kind " + std::to_string(fps_kind) + " situation " + std::to_string(c.situation) +
                     " take set-up done " + std::to_string(set));
        MatchPlayer& k = set_up({.kind = 2}, 13, fps_kind);
        set_game_state(1, c.situation);
        g_set_piece_frame.restart_set = set;
        kick_release(&k);
        if (set != 0) {
          EXPECT_EQ(g_rule_event.current.payload[kPassKindAt], c.code);
          EXPECT_EQ(get_game_state(1), kSituationOpenPlay);
        } else {
          EXPECT_EQ(get_game_state(1), c.situation);
        }
      }
    }
  }
}

// The launch posts the pass with the kind's code, flags the receiver's
// markers and delays the next claim.
TEST_F(KickRelease, LaunchPostsThePassAndFlagsMarkers) {
  struct Case {
    const char* name;
    std::uint8_t kind;
    std::uint8_t receiver_state;
    std::uint16_t receiver_sub;
    std::uint8_t code;
  };
  const Case cases[] = {
      {"target kick", 0, 0, 0, 1},
      {"lead pass", 1, 0, 0, 4},
      {"pass at him", 2, 0, 0, 2},
      {"lofted lead pass", 3, 0, 0, 4},
      {"lead pass, kind 4", 4, 0, 0, 3},
      {"pass, kind 9", 9, 0, 0, 1},
      {"pass to a runner for the return", 0, 6, 129, 3},
  };
  for (const Case& c : cases) {
    MatchPlayer& k = set_up({.kind = c.kind}, 11);
    MatchPlayer& m = player_by_id(kMate);
    m.action_state = c.receiver_state;
    m.sub_state = c.receiver_sub;
    MatchPlayer& marker = kvtest::place_scenario_player({.id = kMarker, .x = 3300.0f, .z = 600.0f});
    marker.job = kMarkingJob;
    marker.job_bytes[1] = kMate;
    marker.rethink_flags = 0;
    kick_release(&k);
    const RuleEventEntry& e = g_rule_event.current;
    EXPECT_EQ(e.code, kEventPass) << c.name;
    EXPECT_EQ(e.payload[kPassTargetAt], kMate) << c.name;
    EXPECT_EQ(e.payload[kPassKindAt], c.code) << c.name;
    EXPECT_TRUE(marker.rethink_flags & kRethinkMarkersBit) << c.name;
    EXPECT_LT(g_loose_ball.frames_since_touch, 0.0f) << c.name;
    EXPECT_EQ(k.collision_class, 3) << c.name;
    EXPECT_EQ(g_ball.m.flight_state, 4) << c.name;
  }
}

// The receiver byte 128 (a pass start that found no pass) is never read as
// a player: no kind looks him up, and the pass names nobody.
TEST_F(KickRelease, NoPassFoundIsNeverAPlayer) {
  set_player_id_fault_hook(record_fault);
  for (std::uint8_t kind = 0; kind <= 11; ++kind) {
    MatchPlayer& k = set_up({.kind = kind, .receiver = kNoPassFound, .distance = 6000}, 5);
    kick_release(&k);
    EXPECT_TRUE(g_faulty_ids.empty()) << "kind " << int(kind);
    EXPECT_NE(k.receiver, kNoPassFound) << "kind " << int(kind);
    if (kind != 5 && kind != 8) {
      EXPECT_EQ(k.kick_kind, 6) << "kind " << int(kind);
    }
    g_faulty_ids.clear();
  }
}

// A kick whose target is the ball point itself (distance 0) is still
// played: the turn toward the searched direction takes its largest value.
TEST_F(KickRelease, TargetOnTheBallPoint) {
  for (std::uint8_t kind : {std::uint8_t{0}, std::uint8_t{1}, std::uint8_t{3}}) {
    MatchPlayer& k = set_up({.kind = kind}, 9);
    k.action_flags = 0;
    k.action_param_d = 0;
    kick_release(&k);
    EXPECT_EQ(g_ball.m.flight_state, 4) << "kind " << int(kind);
    EXPECT_GE(k.kick_distance, 0) << "kind " << int(kind);
  }
}

}  // namespace
