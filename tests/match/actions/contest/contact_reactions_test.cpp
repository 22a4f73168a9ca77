// Body contact entries, the choice of reaction and the contact states 16
// and 20.
#include <gtest/gtest.h>

#include "match/actions/contest/contact_reactions.h"
#include "match/actions/contest/contact_states.h"
#include "match/ai/tactics/team_positions.h"
#include "match/core/abilities.h"
#include "match/core/ball.h"
#include "match/core/fouls.h"
#include "match/core/loose_ball.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/sim_rate.h"
#include "match/core/team_data.h"
#include "match/harness/scenario.h"
#include "match/motion/motion_player.h"

namespace {

// Each test starts from a freshly reset scenario, and tests that play several cases reset it again
// per case so that no contact state carries over. The motion id is read through the player's
// motion player, because the reaction's animation is kept there and not in the match player.
class ContactReactions : public ::testing::Test {
 protected:
  void SetUp() override { kvtest::reset_scenario(); }
  static std::uint16_t motion(const MatchPlayer& p) { return motion_player_of(p)->motion_id; }
};

// An entry that is refused must leave no trace: the player is compared whole with a copy taken
// just before the call, so a write to any compared field fails the case.
TEST_F(ContactReactions, EntryLeavesReactingOrUnreachablePlayersAlone) {
  struct Case {
    const char* name;
    bool challenger_active;
    std::uint8_t state;
  };
  // The first case uses state 2, from which a reaction can start, so only the challenger's
  // inactive flag can stop it. The other three keep the challenger active, which leaves the
  // player's own state as the reason.
  const Case cases[] = {{"inactive challenger", false, 2}, {"already in 16", true, 16},
                        {"already in 18", true, 18},      {"already in 20", true, 20}};
  for (const Case& k : cases) {
    kvtest::reset_scenario();
    MatchPlayer& p = kvtest::place_scenario_player({.id = 5, .speed = 3000, .motion = 20, .action_state = k.state});
    MatchPlayer& c = kvtest::place_scenario_player({.id = 16, .x = -80.0f, .speed = 6000, .motion = 20});
    motion_player_of(c)->active = k.challenger_active ? 1 : 0;
    g_ball_play.ball_owner = p.id;  // a contest would be judged
    const MatchPlayer before = p;
    put_opponent_in_contact_state(&c, &p, 0);
    EXPECT_TRUE(p == before) << k.name;
    EXPECT_EQ(g_foul_watch.called.advantage_timer, kNoFoulWatch) << k.name;
  }
}

// The player faces +x, so a challenger at x -100 is behind him, one at z -100 beside him and one
// at x 100 in front.
TEST_F(ContactReactions, PlainCollisionFallIsChosenByAngleOnly) {
  struct Case {
    const char* name;
    float cx, cz;  // the challenger, the player at the origin facing +x
    std::uint16_t motion;
    std::uint16_t sub_state;
  };
  const Case cases[] = {{"from behind: knock", -100.0f, 0.0f, 386, 52},
                        {"from the side: stumble", 0.0f, -100.0f, 596, 32},
                        {"from the front: tumble", 100.0f, 0.0f, 388, 56}};
  for (const Case& k : cases) {
    kvtest::reset_scenario();
    MatchPlayer& p = kvtest::place_scenario_player({.id = 5, .speed = 3000, .motion = 20, .action_state = 2});
    MatchPlayer& c = kvtest::place_scenario_player({.id = 16, .x = k.cx, .z = k.cz, .speed = 6000, .motion = 20});
    // Read after both players are placed, so that an equal value at the end shows that the check
    // itself drew nothing.
    const std::uint32_t draws = match_random_state();
    // The result is 0 even though the player has been put into state 20, so a caller cannot take 0
    // to mean that nothing happened.
    EXPECT_EQ(contact_fall_check(&c, &p, 2), 0) << k.name;
    EXPECT_EQ(p.action_state, 20) << k.name;
    EXPECT_EQ(p.sub_state, k.sub_state) << k.name;
    EXPECT_EQ(motion(p), k.motion) << k.name;
    EXPECT_EQ(match_random_state(), draws) << k.name << ": no contest drawn";
  }
}

TEST_F(ContactReactions, ContactRecordsPartnerAndOverwritesTheStruggleBytes) {
  // The pass-receiver byte holds the contact partner during a reaction, and
  // the sharpness and touch bytes become the struggle values.
  MatchPlayer& p = kvtest::place_scenario_player({.id = 5, .speed = 3000, .motion = 20, .action_state = 2});
  MatchPlayer& c = kvtest::place_scenario_player({.id = 16, .x = -80.0f, .speed = 6000, .motion = 20});
  // Recognisable old values, so that a field the contact failed to overwrite shows up below.
  p.receiver = 7;
  p.sharpness = 200;
  p.touch_value = 201;
  put_opponent_in_contact_state(&c, &p, 2);
  EXPECT_EQ(p.receiver, 16);
  EXPECT_EQ(p.action_param_b, 20);
  EXPECT_EQ(p.action_state, 16);
  EXPECT_EQ(p.collision_class, 3);
  const SquadPlayer& sq = squad_player_of(p);
  // Both struggle values come from the player's own squad abilities, rescaled with 20 for the
  // first and 50 for the second, and not from the challenger's.
  EXPECT_EQ(p.sharpness, rescale_percent(squad_ability(sq, 0, 16), 20));
  EXPECT_EQ(p.touch_value, rescale_percent(squad_ability(sq, 1, 0), 50));
  // The source is read once: the choice clears the mark.
  EXPECT_FALSE(contact_source_set(&p));
}

// He is placed in state 16 with no sub-state; a single update must fill it in while he stays in
// 16. Which reaction he gets is left open.
TEST_F(ContactReactions, StateSixteenChoosesItsReactionOnTheFirstFrame) {
  MatchPlayer& p = kvtest::place_scenario_player({.id = 5, .speed = 2000, .motion = 20, .action_state = 16});
  contact_reaction_update(&p);
  EXPECT_EQ(p.action_state, 16);
  EXPECT_NE(p.sub_state, 0);
}

TEST_F(ContactReactions, BumpedPlayerLosesTheBall) {
  MatchPlayer& p = kvtest::place_scenario_player(
      {.id = 5, .speed = 2000, .motion = 595, .action_state = 16, .sub_state = 33});
  // As ball controller he knocks the ball away: the touch clock restarts from 0 and the ball
  // leaves at a speed from 3072 up to, but not including, 5120.
  g_ball_play.ball_controller = p.id;
  g_loose_ball.frames_since_touch = 40.0f;
  contact_reaction_update(&p);
  EXPECT_EQ(g_loose_ball.frames_since_touch, 0.0f);
  EXPECT_GE(g_ball.m.speed, 3072);
  EXPECT_LT(g_ball.m.speed, 5120);
  // A mere holder loses possession without a kick.
  kvtest::reset_scenario();
  MatchPlayer& q = kvtest::place_scenario_player(
      {.id = 5, .speed = 2000, .motion = 595, .action_state = 16, .sub_state = 33});
  // Only the owner is set this time. Possession drops to 0, and the touch clock takes the
  // rate-scaled entry 12 instead of 0, so the two ways of losing the ball differ in the clock as
  // well.
  g_ball_play.ball_owner = q.id;
  contact_reaction_update(&q);
  EXPECT_EQ(g_ball_play.ball_owner, 0);
  EXPECT_EQ(g_loose_ball.frames_since_touch, static_cast<float>(g_scaled_frames.entry[12]));
}

TEST_F(ContactReactions, BodyChallengeWaitsForTheTurnLockAndNeverFellsAWaitingPlayer) {
  MatchPlayer& p = kvtest::place_scenario_player({.id = 5, .speed = 6500, .motion = 20, .action_state = 24});
  MatchPlayer& c = kvtest::place_scenario_player({.id = 16, .x = 60.0f, .speed = 6500, .motion = 20});
  // Turned toward -x, he meets the player at the origin head on. The geometry refresh has to
  // follow this and the placements, since it works from the positions and facings as they stand.
  c.facing = 0x8000;
  g_team_positions.pressing_pair[1][0] = c.id;
  kvtest::refresh_player_geometry();
  // While the lock is still running the challenge must be refused outright, with the state
  // untouched. No frames are run here, so the test clears the timer by hand afterwards.
  p.locomotion_timer = 3;
  EXPECT_EQ(try_body_challenge(&p), 0);
  EXPECT_EQ(p.action_state, 24);
  p.locomotion_timer = 0;
  // One call need not bring the challenge about, so up to 20 are made from the same positions. The
  // loop stops at the first change of state, so a fall into 20 would end it too and fail the check
  // for 16.
  for (int i = 0; i < 20 && p.action_state == 24; ++i) try_body_challenge(&p);
  EXPECT_EQ(p.action_state, 16);
}

}  // namespace
