// The three kick-motion searches over a ball whose whole path waits at one
// point: which motion and timing each starts, the facing and wanted angle
// it leaves, that a refusal leaves the player as he was, and the weak-foot
// rule of the turning kick; at 60 and 50 frames per second.
#include <gtest/gtest.h>

#include <cmath>

#include "match/actions/kick/kick_frame_searches.h"
#include "match/core/ball.h"
#include "match/core/loose_ball.h"
#include "match/core/match_player.h"
#include "match/core/team_data.h"
#include "match/harness/scenario.h"
#include "match/motion/motion_player.h"

namespace {

class KickFrameSearch : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    kvtest::reset_motion_world();
    kvtest::register_catalogue_base_banks();
    kvtest::reset_scenario(12345, GetParam());
    g_loose_ball.frames_since_touch = 100.0f;
  }
  // A player at (-1500, 0) facing `facing` in `motion`, the ball's whole
  // path `ahead` units in front of him along `facing`.
  static MatchPlayer& kicker(std::uint16_t motion, std::uint16_t facing, std::int32_t speed, float ahead) {
    MatchPlayer& p = kvtest::place_scenario_player(
        {.id = 5, .x = -1500.0f, .facing = facing, .speed = speed, .motion = motion, .action_state = 1});
    motion_player_of(p)->mirror = 0;
    const float ang = static_cast<float>(facing) * 6.2831853f / 65536.0f;
    kvtest::place_ball_held_path(p.x + ahead * std::cos(ang), kBallRestHeight, p.z + ahead * std::sin(ang), 0x8000,
                                 1000);
    kvtest::refresh_player_geometry();
    return p;
  }
  static SquadPlayer& squad(const MatchPlayer& p) {
    return g_team_data.squads[p.team & 1][p.squad_slot % kSquadSize];
  }
  static std::uint16_t motion(const MatchPlayer& p) { return motion_player_of(p)->motion_id; }
  static int mirror(const MatchPlayer& p) { return motion_player_of(p)->mirror; }
};

// Search a tries the timings from the latest start frame (12, key frame 4
// frames ahead) to the earliest (0, 16 ahead): a farther ball is met with an
// earlier start; beyond the reach nothing starts and the player is untouched.
TEST_P(KickFrameSearch, PlainKickTakesTheFirstTimingThatFits) {
  struct Case {
    float ahead;
    std::int32_t reach;
    int result;
    int start_frame;
  };
  for (const Case c : {Case{120.0f, 8192, 1, 12}, Case{280.0f, 8192, 1, 10}, Case{340.0f, 8192, 1, 8},
                       Case{380.0f, 8192, 1, 6}, Case{440.0f, 8192, 1, 4}, Case{490.0f, 8192, 1, 2},
                       Case{545.0f, 8192, 1, 0}, Case{640.0f, 8192, 0, 0}, Case{240.0f, 0, 0, 0}}) {
    MatchPlayer& p = kicker(0, 0, 2048, c.ahead);
    p.wanted_angle = 0x1234;
    ASSERT_EQ(search_kick_frames_a(&p, 0, 0, c.reach), c.result) << c.ahead << " " << c.reach;
    if (c.result == 0) {
      EXPECT_EQ(motion(p), 0) << c.ahead;
      EXPECT_EQ(p.wanted_angle, 0x1234) << c.ahead;
      continue;
    }
    EXPECT_EQ(motion(p), 15) << c.ahead;
    EXPECT_EQ(static_cast<int>(motion_player_of(p)->frame), c.start_frame) << c.ahead;
    EXPECT_EQ(p.wanted_angle, 0) << c.ahead;
  }
}

// The facing snaps to the kick angle only out of motions 46, 73 and 96.
TEST_P(KickFrameSearch, PlainKickTurnsTheFacingOnlyOutOfTheCarryMotions) {
  for (const std::uint16_t from : {std::uint16_t{0}, std::uint16_t{46}, std::uint16_t{73}}) {
    MatchPlayer& p = kicker(from, 0x0300, 2048, 120.0f);
    p.facing = 0x0300;
    ASSERT_EQ(search_kick_frames_a(&p, 0x0200, 1, 8192), 1) << from;
    EXPECT_EQ(p.facing, from == 0 ? 0x0300 : 0x0200) << from;
    EXPECT_EQ(mirror(p), 1) << from;
  }
}

// Search b by the turn from `from` to the kick angle and the mirror given:
// against the mirror side 580/581, with it 202/582 turned further, a small
// turn 201/581 on the stronger foot.
TEST_P(KickFrameSearch, TurnedKickChoosesItsMotionByTurnAndSide) {
  struct Case {
    std::uint16_t from;
    int mirror;
    std::uint32_t stronger_foot;
    std::uint16_t motion_a, motion_b;
    int mirror_after;
  };
  for (const Case c : {Case{0x2000, 0, 0, 202, 582, 0},    // turn 32 to the mirror's side
                       Case{0x2000, 1, 0, 580, 581, 1},    // turn 32 against it
                       Case{0x0800, 0, 1, 201, 581, 1},    // turn 8: the stronger foot
                       Case{0x0800, 1, 0, 201, 581, 0}}) {
    MatchPlayer& p = kicker(0, 0, 2048, 40.0f);
    squad(p).ability[0] = (squad(p).ability[0] & ~1u) | c.stronger_foot;
    p.facing = 0x4000;
    ASSERT_EQ(search_kick_frames_b(&p, 0, c.from, c.mirror, 30000), 1) << c.from << " " << c.mirror;
    EXPECT_TRUE(motion(p) == c.motion_a || motion(p) == c.motion_b) << motion(p);
    EXPECT_EQ(mirror(p), c.mirror_after) << c.from;
    EXPECT_EQ(p.facing, 0) << c.from;
    // The wanted angle is the aim: the kick angle itself only for a small turn.
    EXPECT_EQ(p.wanted_angle == 0, c.from == 0x0800) << motion(p);
  }
}

// Search c: a small turn plays 13, a wide one 551 (or 14 when 551 does not
// reach); a running cross plays 218; on the weaker foot the ball owner of
// grade 2 or less plays none of them.
TEST_P(KickFrameSearch, TurningKickMotionsAndTheWeakFootRule) {
  struct Case {
    std::uint32_t turn;
    int mirror;
    std::uint32_t grade;
    bool owner;
    bool cross;
    std::uint16_t motion_a, motion_b;  // 0: nothing of the search started
  };
  for (const Case c : {Case{0x1000, 0, 5, false, false, 13, 14}, Case{0x3000, 0, 5, false, false, 551, 14},
                       Case{0x1000, 1, 5, true, false, 13, 14},    // grade 5: no weak-foot rule
                       Case{0x1000, 1, 2, true, false, 0, 0},      // weak foot, owner: none
                       Case{0x1000, 1, 2, false, false, 13, 14},   // weak foot, not the owner
                       Case{0x1000, 0, 5, false, true, 218, 218}}) {
    const std::uint16_t angle = c.cross ? 0x3400 : 0;  // 52 off the attack
    MatchPlayer& p = kicker(0, angle, 2048, 60.0f);
    squad(p).ability[0] &= ~1u;
    squad(p).ability[7] = (squad(p).ability[7] & ~(7u << 16)) | (c.grade << 16);
    if (c.cross) {
      p.action_state = 4;
      p.gauge_kick_kind = 1;
      squad(p).ability[8] |= 1u << 19;
    }
    g_ball_play.ball_owner = c.owner ? p.id : 0;
    const int r = search_kick_frames_c(&p, angle, angle, c.turn, c.mirror, 30000, 0xffffffffu);
    if (c.motion_a == 0) {
      EXPECT_NE(r, 1) << c.turn;
      EXPECT_FALSE(motion(p) == 13 || motion(p) == 14 || motion(p) == 551) << motion(p);
      continue;
    }
    ASSERT_EQ(r, 1) << c.turn << " " << c.grade;
    EXPECT_TRUE(motion(p) == c.motion_a || motion(p) == c.motion_b) << motion(p) << " " << c.turn;
    EXPECT_EQ(mirror(p), c.mirror);
  }
}

INSTANTIATE_TEST_SUITE_P(Rates, KickFrameSearch, ::testing::Values(0, 1));

}  // namespace
