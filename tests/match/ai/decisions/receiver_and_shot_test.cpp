// The pass receiver choice (readiness threshold, the set-piece mode, the
// skipped hint, the nearer team-mate on the line, the gates) and the shot
// decision's tests.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "match/actions/shared/player_geometry.h"
#include "match/ai/decisions/ai_task_record.h"
#include "match/ai/decisions/attack_task_calls.h"
#include "match/ai/decisions/computer_decisions.h"
#include "match/ai/decisions/decision_fields.h"
#include "match/ai/decisions/pass_receiver_choice.h"
#include "match/ai/decisions/shot_decision.h"
#include "match/ai/decisions/ball_starters.h"
#include "match/ai/decisions/forward_pass_tests.h"
#include "match/ai/tactics/team_positions.h"
#include "match/core/action_codes.h"
#include "match/core/match_frame.h"
#include "match/core/match_scores.h"
#include "match/core/match_random.h"
#include "match/core/ball.h"
#include "match/core/match_player.h"
#include "match/core/rule_event.h"
#include "match/core/team_data.h"
#include "match/harness/match_harness.h"
#include "decision_scene.h"
#include "match/motion/sectors_and_lanes.h"

namespace {

using namespace decision_fields;

constexpr std::uint8_t kPasser = 7;

// Everybody far off the pitch but the passer at the centre spot facing up
// the pitch with the ball, designated for the receiver choice; team-mates
// placed by the test become ready with readiness 60.
MatchPlayer& scene(std::uint32_t seed = 9, int fps_kind = 0) {
  kvtest::park_players_off_pitch(seed, fps_kind);
  for (int id = 1; id <= 22; ++id) {
    MatchPlayer& p = g_match_players.slots[id];
    p.space_kind = 0;
  }
  MatchPlayer& p = kvtest::place_player(kPasser, 0.0f, 0.0f, 0);
  p.action_state = 0;
  p.control_kind = 2;
  g_ball_play.ball_owner = kPasser;
  g_ball_play.touch_ids[0] = kPasser;
  g_computer_players.side[0].designated_player = kPasser;
  g_sector_pressure = {};
  return p;
}

MatchPlayer& mate(std::uint8_t id, float x, float z, std::uint8_t readiness = 60) {
  MatchPlayer& m = kvtest::place_player(id, x, z, 0);
  m.action_state = 0;
  m.pass_readiness = readiness;
  return m;
}

MatchPlayer& opponent(std::uint8_t id, float x, float z) {
  MatchPlayer& o = kvtest::place_player(id, x, z, 0x8000);
  o.action_state = 0;
  return o;
}

TEST(PassReceiverChoice, ReadinessBelowTheSearchKindFindsNobody) {
  MatchPlayer& p = scene();
  mate(8, 2000.0f, 0.0f, 30);
  mate(9, 3000.0f, 1500.0f, 49);
  update_all_player_geometry();
  find_offside_line();  // the team-AI tick keeps the lines
  EXPECT_EQ(choose_pass_receiver(&p, 0, 50, 0x4000), kNoPassReceiver);
  EXPECT_EQ(choose_pass_receiver(&p, 0, 30, 0x4000), 8);  // the nearer, same score
  // Kind 255 asks a readiness nobody has.
  EXPECT_EQ(choose_pass_receiver(&p, 0, 255, 0x4000), kNoPassReceiver);
  // Outside the cone: nobody.
  EXPECT_EQ(choose_pass_receiver(&p, 0x8000, 20, 0x2000), kNoPassReceiver);
}

TEST(PassReceiverChoice, SetPieceModeTakesTheNearestUnlessAFartherOneScoresHigher) {
  MatchPlayer& p = scene();
  mate(8, 1100.0f, 0.0f, 0);  // no readiness test in this mode
  mate(9, 1600.0f, 0.0f, 0);
  mate(10, 4000.0f, 0.0f, 99);  // beyond 3328
  update_all_player_geometry();
  find_offside_line();  // the team-AI tick keeps the lines
  EXPECT_EQ(choose_pass_receiver(&p, 0, kSetPieceSearch, 0x4000), 8);
  // Space around the farther one (two points) outweighs the distance.
  player_by_id(9).space_kind = 1;
  EXPECT_EQ(choose_pass_receiver(&p, 0, kSetPieceSearch, 0x4000), 9);
}

TEST(PassReceiverChoice, SkipsTheHintOnceAndPrefersANearerReadyMateOnTheLine) {
  MatchPlayer& p = scene();
  mate(8, 2000.0f, 0.0f);
  mate(9, 5000.0f, 100.0f);
  update_all_player_geometry();
  find_offside_line();  // the team-AI tick keeps the lines
  g_computer_players.side[0].receiver_hint = 8;
  // 9 is picked but 8 stands nearer on almost the same line.
  EXPECT_EQ(choose_pass_receiver(&p, 0, 20, 0x4000), 8);
  EXPECT_EQ(g_computer_players.side[0].receiver_hint, 0);
  // A planned return pass keeps the pick.
  g_computer_players.side[0].receiver_hint = 8;
  g_computer_players.side[0].one_two[0][0] = 3;
  EXPECT_EQ(choose_pass_receiver(&p, 0, 20, 0x4000), 9);
}

TEST(PassReceiverChoice, GatesLockoutAndDesignatedPlayer) {
  MatchPlayer& p = scene();
  mate(8, 2000.0f, 0.0f);
  update_all_player_geometry();
  find_offside_line();  // the team-AI tick keeps the lines
  SideAiState& s = g_computer_players.side[0];
  s.pass_lockout = 5;
  s.receiver_hint = 3;
  EXPECT_EQ(choose_pass_receiver(&p, 0, 20, 0x4000), kNoPassReceiver);
  EXPECT_EQ(s.receiver_hint, 0);
  s.receiver_hint = 255;  // a forced search ignores the lockout
  EXPECT_EQ(choose_pass_receiver(&p, 0, 20, 0x4000), 8);
  s.pass_lockout = 0;
  s.designated_player = 9;
  EXPECT_EQ(choose_pass_receiver(&p, 0, 20, 0x4000), kNoPassReceiver);
  // The near form sets the pass task.
  s.designated_player = kPasser;
  p.ball_angle = 0;
  EXPECT_TRUE(choose_pass_receiver_near(&p, 0, 20, 0x4000));
  EXPECT_EQ(p.ai_task, kTaskPass);
  EXPECT_EQ(p.ai_subtask, 1u);
  EXPECT_EQ(job_target(&p), 8);
}

TEST(ShotDecision, KeeperOnTheGroundAndVolleyGate) {
  MatchPlayer& p = scene();
  kvtest::place_player(kPasser, 9000.0f, 0.0f, 0);
  MatchPlayer& keeper = opponent(12, 12800.0f, 0.0f);
  update_all_player_geometry();
  find_offside_line();  // the team-AI tick keeps the lines
  keeper.action_state = 145;
  EXPECT_TRUE(keeper_shot_test(&p));
  g_ball.state = 1;
  EXPECT_FALSE(volley_shot_test(&p));
}

TEST(ShotDecision, LongShotNeverWithAClearOpenWayAndTryShotSetsTheShotTask) {
  MatchPlayer& p = scene();
  kvtest::place_player(kPasser, 7000.0f, 0.0f, 0);
  opponent(12, 13000.0f, 0.0f);
  update_all_player_geometry();
  find_offside_line();  // the team-AI tick keeps the lines
  g_rule_event.open_lane[0] = 1;
  EXPECT_FALSE(long_shot_test(&p));
  // In front of goal with nobody near: the close shot.
  g_rule_event.open_lane[0] = 0;
  kvtest::place_player(kPasser, 12000.0f, 0.0f, 0);
  update_all_player_geometry();
  find_offside_line();  // the team-AI tick keeps the lines
  ASSERT_TRUE(try_shot(&p));
  EXPECT_EQ(p.ai_task, kTaskShot);
  EXPECT_EQ(p.ai_subtask, 0u);
}

}  // namespace

namespace {

// The receiver tests for forward balls: the wing test's band across the
// pitch, the offside gamble's line, and the long-ball test's spent draw.
TEST(ForwardPassTests, WingPassOnlyToTheWingBand) {
  for (const float z : {3000.0f, 4392.0f, 6000.0f, 7961.0f, 8100.0f}) {
    MatchPlayer& p = scene();
    g_computer_players.skill_level = 3;
    MatchPlayer& m = mate(8, 2500.0f, z);
    m.vx = 10.0f;
    update_all_player_geometry();
  find_offside_line();  // the team-AI tick keeps the lines
    p.wanted_angle = p.bearings[player_slot(8)];
    p.facing = p.wanted_angle;
    m.wanted_angle = 0;
    const bool in_band = z >= 4392.0f && z <= 7961.0f;
    if (!in_band) {
      EXPECT_FALSE(wing_pass_ok(&p, &m)) << z;
    }
  }
}

// The number of draws that took the stream from before to after (-1 when
// more than a few).
int draws_between(MatchRandomStream before, MatchRandomStream after) {
  const MatchRandomStream kept = g_match_random;
  g_match_random = before;
  int n = 0;
  while (!(g_match_random == after) && n < 8) {
    (void)match_random_below(100);
    ++n;
  }
  g_match_random = kept;
  return n < 8 ? n : -1;
}

// The offside gamble refuses by chance a team-mate beyond the opponents'
// line and lets him through otherwise; a man level with the line or onside
// is never refused by it. Seen through the long-ball test, whose gamble is
// its first draw and whose geometry here always goes on to a second: a
// single draw is a refusal by the gamble.
TEST(ForwardPassTests, TheOffsideGambleRefusesByChanceOnlyAManBeyondTheLine) {
  constexpr float kLine = 5000.0f;
  struct Case {
    const char* what;
    float beyond;
    bool refused_sometimes;
  };
  static constexpr Case kCases[] = {
      {"onside", -256.0f, false},
      {"level with the line", 0.0f, false},
      {"beyond the line", 256.0f, true},
  };
  for (int fps_kind : {0, 1}) {
    for (const Case& c : kCases) {
      SCOPED_TRACE(std::string(c.what) + (fps_kind == 0 ? ", 60 Hz" : ", 50 Hz"));
      int refused = 0, through = 0;
      for (std::uint32_t round = 1; round <= 40; ++round) {
        MatchPlayer& p = scene(9, fps_kind);
        g_computer_players.skill_level = 3;
        MatchPlayer& m = mate(9, kLine + c.beyond, 0.0f);
        // His passing ability gives the gamble a chance of 50 + 20 = 70.
        SquadPlayer& passer = g_team_data.squads[p.team & 1][p.squad_slot];
        passer.ability[kAbilityE.word] = (passer.ability[kAbilityE.word] & ~(0x7fu << kAbilityE.bit)) | (70u << kAbilityE.bit);
        SquadPlayer& runner = g_team_data.squads[m.team & 1][m.squad_slot];
        runner.ability[kFlagR.word] &= ~((1u << kFlagR.bit) | (1u << kFlagS.bit));
        update_all_player_geometry();
        g_team_positions.lines.offside_x[1] = kLine;
        // Each round meets the stream at a new place.
        for (std::uint32_t k = 0; k < round; ++k) (void)match_random_below(100);
        const MatchRandomStream before = g_match_random;
        (void)long_pass_kind_to(&p, &m, 8);
        (draws_between(before, g_match_random) == 1 ? refused : through) += 1;
      }
      EXPECT_GT(through, 0);
      if (c.refused_sometimes)
        EXPECT_GT(refused, 0);
      else
        EXPECT_EQ(refused, 0);
    }
  }
}

TEST(ForwardPassTests, LongBallTestSpendsOneDrawOncePastItsGeometry) {
  MatchPlayer& p = scene();
  g_computer_players.skill_level = 3;
  MatchPlayer& back = mate(10, -5000.0f, 0.0f);
  MatchPlayer& m = mate(9, 5000.0f, 0.0f);
  // The opponents' line out wide beyond m; one of them shuts the lane to m.
  for (int id = 12; id <= 22; ++id) opponent(static_cast<std::uint8_t>(id), 7000.0f, id % 2 == 0 ? 7000.0f : -7000.0f);
  opponent(14, 1500.0f, 0.0f);
  update_all_player_geometry();
  find_offside_line();  // the team-AI tick keeps the lines
  // Behind the passer: only the offside gamble's draw.
  MatchRandomStream before = g_match_random;
  EXPECT_EQ(long_pass_kind_to(&p, &back, 8), 0);
  EXPECT_EQ(draws_between(before, g_match_random), 1);
  // Past the geometry the spent draw follows, though the lane is shut.
  before = g_match_random;
  EXPECT_EQ(long_pass_kind_to(&p, &m, 8), 0);
  EXPECT_EQ(draws_between(before, g_match_random), 2);
}

}  // namespace

namespace {

// The starters: no standing on the ball in the first period, the top
// level's clearance always lofted to the player nearest the goal, and the
// combination's last candidate.
TEST(BallStarters, HoldClearAndCombination) {
  MatchPlayer& p = scene();
  kvtest::place_player(kPasser, -4000.0f, 0.0f, 0);
  update_all_player_geometry();
  find_offside_line();  // the team-AI tick keeps the lines
  p.ball_dist_sq = 0;
  p.wanted_angle = p.facing;
  g_match_frame.period = 0;
  g_match_scores = {};
  EXPECT_FALSE(ai_hold_or_burst(&p));
  // The top level draws match_random_below(1), always 0.
  g_computer_players.skill_level = 5;
  mate(10, 9000.0f, 0.0f);
  update_all_player_geometry();
  find_offside_line();  // the team-AI tick keeps the lines
  p.facing = 0;
  p.wanted_angle = 0x8000;  // turned away: no lofted ball straight ahead
  ASSERT_TRUE(ai_clear_ball(&p));
  EXPECT_EQ(p.new_press_bits, static_cast<std::int32_t>(kCmdLoft));
  EXPECT_EQ(pass_receiver(&p), 10);
  EXPECT_EQ(kick_variant(&p), 1);
  // Two equal candidates for the combination: the higher id.
  MatchPlayer& partner = mate(9, 2000.0f, 3000.0f);
  mate(5, 0.0f, 2000.0f, 80);
  mate(6, 0.0f, 2000.0f, 80);
  update_all_player_geometry();
  find_offside_line();  // the team-AI tick keeps the lines
  ASSERT_TRUE(start_combination_pass(&p, partner.id));
  EXPECT_EQ(job_target(&p), 6);
  EXPECT_EQ(p.ai_task, kTaskPass);
  EXPECT_EQ(g_computer_players.side[0].one_two[0][0], 6);
  EXPECT_EQ(g_computer_players.side[0].one_two[0][2], 9);
}

// The kind of a cross. Short of the opponents' line with the way inside shut
// and a man free in the box, every kind comes up over the seeds, the far
// one (2) only with a man near the goal, and the modifier is held only with
// the plain one (0). Beyond their line he never bends it.
TEST(CrossVariant, ShortOfTheLineWithTheWayInsideShutEveryKindComesUp) {
  for (const bool beyond_line : {false, true}) {
    for (const bool man_near_goal : {true, false}) {
      std::set<int> seen, seen_with_modifier;
      for (std::uint32_t seed = 1; seed <= 100; ++seed) {
        kvtest::park_players_off_pitch(seed, 0);
        g_computer_players.skill_level = 5;  // the bend: a chance of 25 in 100
        MatchPlayer& p = kvtest::place_player(kPasser, 10500.0f, 6000.0f, 0);
        p.action_state = kActRunWithBall;
        p.control_kind = 2;
        g_ball_play.ball_owner = kPasser;
        g_ball_play.touch_ids[0] = kPasser;
        // A man free in the box, and one near the goal or not.
        mate(9, 11000.0f, 1200.0f).wanted_angle = 0x8000;
        mate(10, man_near_goal ? 12600.0f : 10800.0f, man_near_goal ? 0.0f : -1800.0f);
        // The way inside shut right beside him; the back line ahead of him
        // or behind him.
        opponent(15, 10500.0f + static_cast<float>(dir_step_x(0x4000, 300)),
                 6000.0f + static_cast<float>(dir_step_z(0x4000, 300)));
        opponent(16, beyond_line ? 9000.0f : 12000.0f, 3000.0f);
        opponent(17, beyond_line ? 9000.0f : 12000.0f, -3000.0f);
        update_all_player_geometry();
        find_offside_line();
        p.command_bits = 0;
        ai_saved_commands(&p) = 0;
        choose_cross_variant(&p);
        const int v = kick_variant(&p);
        seen.insert(v);
        if ((p.command_bits & kCmdModA) != 0) seen_with_modifier.insert(v);
      }
      SCOPED_TRACE(testing::Message() << (beyond_line ? "beyond" : "short of") << " the line, "
                                      << (man_near_goal ? "a man near goal" : "nobody near goal"));
      for (int v : seen) EXPECT_TRUE(v >= 0 && v <= 2) << v;
      if (beyond_line) {
        EXPECT_TRUE(seen_with_modifier.empty());
      } else {
        EXPECT_EQ(seen_with_modifier, (std::set<int>{0}));
        EXPECT_EQ(seen.count(2), man_near_goal ? 1u : 0u);
        EXPECT_TRUE(seen.count(0) == 1 && seen.count(1) == 1);
      }
    }
  }
}

}  // namespace
