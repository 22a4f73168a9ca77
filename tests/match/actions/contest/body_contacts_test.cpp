// The body contacts of a running player with the nearest team-mate and
// the nearest opponent in front of his contact point, and the contact of a
// block or tackle motion with the nearest opponent.
#include <gtest/gtest.h>

#include "match/actions/contest/ball_claim.h"
#include "match/core/ball.h"
#include "match/core/fouls.h"
#include "match/core/match_frame.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/harness/match_harness.h"
#include "match/harness/scenario.h"
#include "match/motion/motion_geometry.h"

namespace {

// The runner (id 5) at the origin facing +x; his contact point a stride
// ahead of him, as the callers leave it.
MatchPlayer& runner(std::int32_t speed, std::uint16_t motion = 20) {
  MatchPlayer& p = kvtest::place_scenario_player({.id = 5, .speed = speed, .motion = motion, .action_state = 3});
  g_bone_world_position = {60.0f, -40.0f, 0.0f};
  return p;
}

TEST(BodyContacts, RunnerBumpsTheNearestFigureOfEachSideInFrontOfHim) {
  struct Case {
    const char* name;
    std::int32_t speed;
    float mate_x, mate_z, opp_x, opp_z;
    bool mate_hit, opp_hit;
  };
  const Case cases[] = {
      {"both in front, in reach", 3000, 120.0f, 60.0f, 150.0f, -40.0f, true, true},
      {"too slow: nothing", 1000, 120.0f, 60.0f, 150.0f, -40.0f, false, false},
      {"opponent behind him", 3000, 120.0f, 60.0f, -100.0f, 0.0f, true, false},
      {"mate wide of his facing", 3000, -10.0f, 100.0f, 150.0f, -40.0f, false, true},
      {"both out of reach of the contact point", 3000, 200.0f, 60.0f, 190.0f, 0.0f, false, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    kvtest::reset_scenario();
    MatchPlayer& mate = kvtest::place_scenario_player({.id = 7, .x = k.mate_x, .z = k.mate_z, .speed = 2000, .motion = 20, .action_state = 7});
    MatchPlayer& opp = kvtest::place_scenario_player({.id = 16, .x = k.opp_x, .z = k.opp_z, .speed = 2000, .motion = 20, .action_state = 7});
    MatchPlayer& p = runner(k.speed);
    check_body_contacts(&p);
    EXPECT_EQ(mate.action_state, k.mate_hit ? 16 : 7);
    EXPECT_EQ(opp.action_state, k.opp_hit ? 16 : 7);
    if (k.mate_hit) {
      EXPECT_EQ(mate.receiver, p.id);
    }
    if (k.opp_hit) {
      EXPECT_EQ(opp.receiver, p.id);
    }
    // A plain collision is never judged as a foul.
    EXPECT_EQ(g_foul_watch.called.advantage_timer, kNoFoulWatch);
    // The slow runner draws nothing at all.
    EXPECT_EQ(p.action_state, 3);
  }
}

TEST(BodyContacts, FastOpponentBringsTheRunnerDownUnlessHeIsAKeeperPunching) {
  struct Case {
    const char* name;
    std::uint16_t motion;
    std::int32_t opp_speed;
    bool falls;
  };
  const Case cases[] = {{"fast opponent", 20, 6000, true},
                        {"opponent at the pace cap", 20, 4352, false},
                        {"keeper's punch", 614, 6000, false}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    kvtest::reset_scenario();
    MatchPlayer& opp = kvtest::place_scenario_player({.id = 16, .x = 150.0f, .facing = 0x8000, .speed = k.opp_speed, .motion = 20, .action_state = 7});
    MatchPlayer& p = runner(3000, k.motion);
    p.speed_cap = 0;
    check_body_contacts(&p);
    EXPECT_EQ(opp.action_state, 16);
    EXPECT_EQ(p.action_state, k.falls ? 20 : 3);
    EXPECT_EQ(g_foul_watch.called.advantage_timer, kNoFoulWatch);
  }
}

// A block or tackle motion meeting the opponent nearest the tackler (id 5 at
// the origin facing +x, the opponent 150 in front of or behind him).
struct TackleCase {
  const char* name;
  std::uint16_t motion;
  std::uint8_t state, sub_state;
  std::uint16_t opp_facing;
  float opp_x;
  bool tackler_touched_last;
  bool met;          // the opponent is put into a collision
  int foul_points;   // the foul recorded: 0 none, -1 any, else exactly
};

TEST(TackleContact, ABlockMotionMeetsTheNearestOpponentAndOnlyAManFirstContactKeepsItsPoints) {
  const TackleCase cases[] = {
      // The reaching block before the ball: the man first, the judged
      // points stand (at least 1).
      {"reaching block into the man", 727, 13, 12, 0x8000, 150.0f, false, true, -1},
      // A running block's short reach takes an opponent across it; not the
      // man first, so any foul counts 1 point.
      {"running block across the man", 5, 12, 160, 0x4000, 150.0f, false, true, 1},
      {"the tackler played the ball last", 727, 13, 12, 0x8000, 150.0f, true, false, 0},
      {"opponent behind him", 727, 13, 12, 0x8000, -150.0f, false, false, 0},
      {"a motion with no reach", 20, 13, 12, 0x8000, 150.0f, false, false, 0},
  };
  for (const TackleCase& k : cases) {
    SCOPED_TRACE(k.name);
    kvtest::reset_scenario();
    MatchPlayer& opp =
        kvtest::place_scenario_player({.id = 16, .x = k.opp_x, .facing = k.opp_facing,
                                       .speed = 2000, .motion = 20, .action_state = 7});
    MatchPlayer& p = kvtest::place_scenario_player(
        {.id = 5, .speed = 5000, .motion = k.motion, .action_state = k.state, .sub_state = k.sub_state});
    motion_player_of(p)->frame = 12.0f;
    // The ball well away, played last by the opponent or the tackler.
    kvtest::place_ball(-3000.0f, kBallRestHeight, 3000.0f);
    g_ball_play.touch_ids[0] = k.tackler_touched_last ? p.id : opp.id;
    kvtest::refresh_player_geometry();
    // The short-reach motions reach one frame in three: take a stream
    // whose next draw below 3 is 0.
    std::uint32_t word = 1;
    for (;; ++word) {
      set_match_random_state(word);
      if (match_random_below(3) == 0) break;
    }
    set_match_random_state(word);
    tackle_contact_step(&p);
    EXPECT_EQ(opp.action_state, k.met ? 16 : 7);
    const bool fouled = g_foul_watch.called.advantage_timer != kNoFoulWatch;
    EXPECT_EQ(fouled, k.foul_points != 0);
    if (fouled) {
      EXPECT_EQ(g_foul_watch.called.offender, p.id);
      EXPECT_EQ(g_foul_watch.called.victim, opp.id);
      const std::int16_t points = squad_player_of(p).foul_points;
      if (k.foul_points > 0) EXPECT_EQ(points, k.foul_points);
      else EXPECT_GE(points, 1);
    }
  }
}

}  // namespace
