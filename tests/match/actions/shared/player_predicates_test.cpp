// Player and motion predicates: busy and engaged by state and motion, the
// memo of the hard-ball test, the pad skip, the end of a chase, the claim
// of the nearest runner and the turn on the spot.
#include <gtest/gtest.h>

#include "match/actions/shared/all_players.h"
#include "match/actions/shared/player_predicates.h"
#include "match/ai/tactics/team_analysis.h"
#include "match/ai/tactics/team_positions.h"
#include "match/core/active_player_pair.h"
#include "match/core/ball.h"
#include "match/core/controller_rows.h"
#include "match/core/loose_ball.h"
#include "match/core/match_flow.h"
#include "match/core/match_frame.h"
#include "match/core/match_player.h"
#include "match/core/sim_rate.h"
#include "match/harness/match_harness.h"
#include "match/harness/pad_script.h"
#include "match/harness/scenario.h"
#include "match/motion/match_pad_records.h"
#include "match/motion/motion_player.h"
#include "match/core/rule_event.h"

namespace {

// Each test gets a fresh scenario first, because the tests write straight into globals such as
// g_ball_play and g_active_player_pair, and leftovers would change the next answer.
class Predicates : public ::testing::Test {
 protected:
  void SetUp() override { kvtest::reset_scenario(); }
};

TEST_F(Predicates, BusyFollowsMotionAndStateLists) {
  struct Case {
    std::uint16_t motion;
    std::uint8_t state;
    std::uint16_t sub;
    bool busy;
  };
  // Most rows keep motion 0, so the answer comes from the state alone; the row with motion 774 and
  // state 0 shows that a motion is enough by itself. State 36 also depends on the sub-state: 1 is
  // not busy, 2 is.
  for (const Case c : {Case{0, 0, 0, false}, Case{0, 12, 0, true}, Case{0, 36, 1, false}, Case{0, 36, 2, true},
                       Case{0, 130, 0, false}, Case{0, 157, 0, false}, Case{0, 253, 0, false},
                       Case{0, 131, 0, true}, Case{0, 200, 0, true}, Case{0, 38, 0, false},
                       Case{0, 127, 0, false}, Case{774, 0, 0, true}, Case{1109, 27, 0, true}}) {
    MatchPlayer& p = kvtest::place_scenario_player(
        {.id = 5, .x = -1000.0f, .motion = c.motion, .action_state = c.state, .sub_state = c.sub});
    EXPECT_EQ(player_is_busy(&p), c.busy) << c.motion << " " << int(c.state) << "/" << c.sub;
  }
  MatchPlayer& p = kvtest::place_scenario_player({.id = 5, .x = -1000.0f});
  // An inactive motion player makes both predicates answer true. Code that looks for a free figure
  // therefore passes over one who is not animated.
  motion_player_of(p)->active = 0;
  EXPECT_TRUE(player_is_busy(&p));
  EXPECT_TRUE(player_is_engaged(&p));
}

TEST_F(Predicates, EngagedByStateWithItsExceptions) {
  struct Case {
    std::uint8_t state;
    std::uint16_t sub;
    bool engaged;
  };
  // The side of the last toucher matters for state 24: with 3, a team-mate of 5, the table expects
  // not engaged, and with 15 from the other side the same state counts as engaged.
  g_ball_play.touch_ids[0] = 3;  // own side of player 5 touched last
  for (const Case c : {Case{0, 0, false}, Case{27, 0, false}, Case{14, 0, true}, Case{5, 1, false},
                       Case{5, 144, false}, Case{5, 2, true}, Case{24, 0, false}, Case{157, 0, false},
                       Case{131, 0, true}, Case{129, 0, false}}) {
    MatchPlayer& p = kvtest::place_scenario_player({.id = 5, .x = -1000.0f, .action_state = c.state,
                                                     .sub_state = c.sub});
    EXPECT_EQ(player_is_engaged(&p), c.engaged) << int(c.state) << "/" << c.sub;
  }
  // Easing off after the other side touched: engaged unless in a slowing motion.
  g_ball_play.touch_ids[0] = 15;
  MatchPlayer& p = kvtest::place_scenario_player({.id = 5, .x = -1000.0f, .action_state = 24});
  EXPECT_TRUE(player_is_engaged(&p));
  // Writing the id directly changes nothing else about the figure, so motion 706 alone turns the
  // answer back to false.
  motion_player_of(p)->motion_id = 706;
  EXPECT_FALSE(player_is_engaged(&p));
}

TEST_F(Predicates, HardBallAnswerIsKeptForTheRestOfTheUpdate) {
  // A fast ball coming across him: hard to meet.
  kvtest::place_moving_ball(1000.0f, kBallRestHeight, 0.0f, 0x4000, 14000);
  MatchPlayer& p = kvtest::place_scenario_player({.id = 5, .x = 0.0f, .facing = 0x0000});
  // The memo is cleared by hand so that the next call computes its answer instead of returning one
  // kept from earlier.
  g_player_frame.player_frame_memo = 0;
  const bool first = ball_hard_to_meet(&p, 0x0000, 0);
  EXPECT_TRUE(first);
  // Two bits hold the memo: 0x10 says an answer has been worked out and 0x20 says it was "hard".
  // So 0x30 is a kept true, and the 0x10 at the end of the test is a kept false.
  EXPECT_EQ(g_player_frame.player_frame_memo & 0x30u, 0x30u);
  // Other arguments within the same update read the memo.
  EXPECT_EQ(ball_hard_to_meet(&p, 0x8000, 50), first);
  // A new update computes again: facing away (gap > 56) is never hard.
  g_player_frame.player_frame_memo = 0;
  // The angle 0x8000 was answered true a moment ago out of the memo. With the memo cleared it
  // gives false, which shows that a caller must clear the memo between updates or get a stale
  // answer.
  EXPECT_FALSE(ball_hard_to_meet(&p, 0x8000, 0));
  EXPECT_EQ(g_player_frame.player_frame_memo & 0x30u, 0x10u);
}

TEST_F(Predicates, PadSkipReadsThePadsInUse) {
  set_match_run_kind(0);
  // The row's controller_index selects the pad record: row 0 names controller 2, so records[2] is
  // the one that counts, not records[0].
  g_controller_slots.rows[0].controller_index = 2;
  kvtest::clear_pads();
  EXPECT_FALSE(pad_skip_requested());
  g_match_pads.records[2].held = 1u << 30;
  EXPECT_TRUE(pad_skip_requested());
  // Pad 0 is not read while another pad is in use.
  g_match_pads.records[2].held = 0;
  // Pad 0 holds bit 8 here but no row names it, so any_pad_holds_flag_8 also answers false. Its
  // "any" covers the pads in use, not the whole record array.
  g_match_pads.records[0].held = 1u << 8;
  EXPECT_FALSE(pad_skip_requested());
  EXPECT_FALSE(any_pad_holds_flag_8());
  g_match_pads.records[2].held = 1u << 8;
  EXPECT_TRUE(any_pad_holds_flag_8());
}

TEST_F(Predicates, ChaseEndsForOthersAndOffThePitch) {
  kvtest::place_moving_ball(0.0f, kBallRestHeight, 0.0f, 0, 2000);
  g_loose_ball.frames_since_touch = 100.0f;
  MatchPlayer& p = kvtest::place_scenario_player({.id = 5, .x = -500.0f, .action_state = 27});
  // The starting case lets the chase go on: he is the active player of his side, nobody owns the
  // ball and the other side touched it last. The steps below change one condition at a time.
  g_active_player_pair[0].active = 5;
  g_ball_play.touch_ids[0] = 15;
  EXPECT_FALSE(ball_chase_ends(&p));
  // Not his side's active or second player any more.
  g_active_player_pair[0].active = 6;
  EXPECT_TRUE(ball_chase_ends(&p));
  // State 251 is exempt from the active-player test: slot 6 is still the active one, yet the chase
  // goes on.
  p.action_state = 251;
  EXPECT_FALSE(ball_chase_ends(&p));
  // Someone else owns the ball.
  p.action_state = 27;
  // He is made the active player again so that the ownership of the ball is the one thing left
  // that can end the chase. An owner of 15 ends it; being the owner himself does not.
  g_active_player_pair[0].active = 5;
  g_ball_play.ball_owner = 15;
  EXPECT_TRUE(ball_chase_ends(&p));
  g_ball_play.ball_owner = 5;
  EXPECT_FALSE(ball_chase_ends(&p));
}

TEST_F(Predicates, NearestRunnerClaimsTheKickOnce) {
  kvtest::place_moving_ball(0.0f, kBallRestHeight, 0.0f, 0, 0);
  // Both runners stand 500 from the ball and face it, 5 from the left with facing 0 and 16 from
  // the right with 0x8000. With equal distances the order of the calls decides who gets the claim.
  MatchPlayer& a = kvtest::place_scenario_player({.id = 5, .x = -500.0f, .speed = 6000, .action_state = 27});
  MatchPlayer& b = kvtest::place_scenario_player({.id = 16, .x = 500.0f, .facing = 0x8000, .speed = 6000,
                                                   .action_state = 27});
  // Equal distances: both pass the comparison; the first takes state 251.
  EXPECT_TRUE(claim_kick_as_nearest(&a));
  EXPECT_EQ(a.action_state, 251);
  // The refusal comes from a already being in state 251, and it leaves b in state 27, so a failed
  // claim has no effect on the runner's state.
  EXPECT_FALSE(claim_kick_as_nearest(&b));
  EXPECT_EQ(b.action_state, 27);
  // Facing away from the ball: no claim.
  a.action_state = 27;
  // With a back in state 27 and b never having left it, nobody holds the claim; the turned facing
  // is what refuses him now.
  a.facing = 0x8000;
  EXPECT_FALSE(claim_kick_as_nearest(&a));
}

// A motion may be broken off in open play, with no keeper holding the ball,
// in the free motions, in motion 188 from frame 15 and in any motion with an
// interrupt frame once it reaches twice that frame (motion 25's is 9, so
// from frame 18 on); never in a motion without one (24), however far on.
TEST_F(Predicates, MotionInterruptibleByMotionFrameAndPlay) {
  // The motion banks are registered before the scenario is built again, so the figures are placed
  // with the catalogue motions available. SetUp has already reset the scenario once, but without
  // these banks.
  kvtest::reset_motion_world();
  kvtest::register_catalogue_base_banks();
  kvtest::reset_scenario();
  struct Case {
    std::uint16_t motion;
    float frame;
    std::uint8_t situation;
    std::uint8_t keeper_flag;
    bool interruptible;
  };
  // The rows sit on both sides of each limit: 14 and 15 for motion 188, 17 and 18 for motion 25.
  // The last three take motion and frame values that would pass in open play and are refused by
  // the keeper flag or the corner.
  for (const Case c : {Case{0, 0.0f, kSituationOpenPlay, 0, true}, Case{447, 3.0f, kSituationOpenPlay, 0, true},
                       Case{899, 1.0f, kSituationOpenPlay, 0, true}, Case{188, 14.0f, kSituationOpenPlay, 0, false},
                       Case{188, 15.0f, kSituationOpenPlay, 0, true}, Case{25, 17.0f, kSituationOpenPlay, 0, false},
                       Case{25, 18.0f, kSituationOpenPlay, 0, true}, Case{24, 27.0f, kSituationOpenPlay, 0, false},
                       Case{0, 0.0f, kSituationOpenPlay, 1, false}, Case{25, 20.0f, kSituationOpenPlay, 1, false},
                       Case{0, 0.0f, kSituationCorner, 0, false}}) {
    set_game_state(1, c.situation);
    g_ball_play.keeper_ball_flag = c.keeper_flag;
    MatchPlayer& p = kvtest::place_scenario_player({.id = 5, .x = -1000.0f, .motion = c.motion});
    // Placing the player gives him the motion but no frame, so the frame under test has to be set
    // afterwards.
    set_motion_at_frame(motion_player_of(p), c.motion, c.frame);
    EXPECT_EQ(motion_interruptible(&p), c.interruptible)
        << c.motion << " frame " << c.frame << " situation " << int(c.situation) << " keeper " << int(c.keeper_flag);
  }
  // The registered banks are global, so the motion world is emptied again to keep them from
  // reaching later tests.
  kvtest::reset_motion_world();
}

TEST_F(Predicates, TurnOnSpotPicksItsMotionByGap) {
  g_ball_play.ball_owner = 3;  // in possession: small turns are not skipped
  MatchPlayer& p = kvtest::place_scenario_player({.id = 5, .x = -1000.0f, .facing = 0, .motion = 447});
  // With facing 0 the target angle is also the gap. A gap of 6144 (33.75 degrees) is still no
  // turn: the call returns 0 and the figure goes to motion 0. One unit more, 6145, starts turn
  // motion 897.
  EXPECT_EQ(turn_on_spot(&p, 6144, 1), 0);
  EXPECT_EQ(motion_player_of(p)->motion_id, 0);
  struct Case {
    std::uint16_t angle;
    std::uint16_t motion;
  };
  for (const Case c : {Case{6145, 897}, Case{12288, 899}, Case{24576, 898}}) {
    // He is placed again for each angle because a turn can change his facing, and the next gap
    // would then be measured from the wrong start. q and p are the same slot 5, so p shows the
    // result of the last row: facing 10240, part of the way to 24576.
    MatchPlayer& q = kvtest::place_scenario_player({.id = 5, .x = -1000.0f, .facing = 0, .motion = 447});
    EXPECT_EQ(turn_on_spot(&q, c.angle, 1), 1);
    EXPECT_EQ(motion_player_of(q)->motion_id, c.motion) << c.angle;
    EXPECT_EQ(motion_player_of(q)->mirror, 1);
  }
  // The big turn moves the facing at once.
  EXPECT_EQ(p.facing, 10240);
}

}  // namespace

namespace {

TEST_F(Predicates, TurnGestureFlagNeedsSkillAHeldDirectionAndTheAngle) {
  struct Case {
    const char* name;
    std::uint32_t skill;
    std::uint32_t direction_bits;
    std::uint16_t motion;
    std::uint16_t gesture_angle;
    std::uint8_t flag;
  };
  // Facing 0x2000, the held direction 0x2000: the gesture angle lies 0x2000
  // beyond it.
  const Case cases[] = {
      {"matching", 99, 0x10, 0, 0x4000, 1},
      {"no direction held", 99, 0, 0, 0x4000, 0},
      {"other angle", 99, 0x10, 0, 0x5000, 0},
      {"motion 85", 99, 0x10, 85, 0x4000, 0},
      {"little skill", 80, 0x10, 0, 0x4000, 0},
  };
  for (const Case& c : cases) {
    MatchPlayer& p = kvtest::place_scenario_player({.id = 5, .facing = 0x2000, .motion = c.motion});
    kvtest::set_squad_ability(p.team, p.squad_slot, 2, 14, c.skill);
    // direction_bits serves as a switch here: any non-zero value holds the direction for angle
    // 0x2000, and the 0x10 in the table never reaches the pad.
    g_match_pads.current_direction = c.direction_bits != 0 ? angle_to_pad_bits(0x2000) : 0;
    // With facing and held direction both 0x2000, the matching gesture angle is 0x2000 + 0x2000 =
    // 0x4000. The row with 0x5000 misses it by 0x1000 and gets no flag.
    p.aim_angle_c = c.gesture_angle;
    // The first row sets this byte to 1, so it must be cleared or the rows that expect 0 would see
    // the old flag.
    p.state_bytes[5] = 0;
    flag_turn_gesture(&p);
    EXPECT_EQ(p.state_bytes[5], c.flag) << c.name;
  }
}

class SceneTakeover : public ::testing::Test {
 protected:
  void SetUp() override { kvtest::reset_scenario(); }
};

TEST_F(SceneTakeover, ByActionStateAndSituation) {
  struct Case {
    std::uint8_t state;
    std::uint16_t sub_state;
    std::int32_t speed;
    std::uint8_t situation;
    bool free;
    std::uint8_t state_after;
  };
  // The answer and the state afterwards are separate results, since the call may itself move the
  // player to state 24. State 3 in situation 6 becomes 24 and he is free; in situation 2 it also
  // becomes 24 but he is not free yet; in situation 4 he is free and keeps state 3.
  for (const Case c : {Case{3, 0, 0, 6, true, 24}, Case{3, 0, 0, 2, false, 24}, Case{3, 0, 0, 4, true, 3},
                       Case{0, 0, 0, 2, true, 0}, Case{0, 0, 500, 2, false, 0},
                       Case{1, 48, 500, 2, true, 1}, Case{1, 0, 500, 2, false, 24}, Case{1, 48, 500, 8, false, 24},
                       Case{27, 0, 500, 6, true, 27}, Case{27, 0, 500, 2, false, 27},
                       Case{7, 4, 500, 2, true, 7}, Case{7, 11, 500, 2, false, 7}, Case{7, 1, 500, 2, false, 24},
                       Case{11, 0, 0, 12, true, 11}, Case{11, 0, 0, 2, false, 11},
                       Case{26, 2, 0, 2, false, 26}, Case{130, 0, 0, 2, false, 24}, Case{130, 0, 0, 12, false, 130},
                       Case{253, 0, 0, 22, true, 253}, Case{99, 0, 0, 2, false, 99}}) {
    // The reset is repeated for each row because the call can rewrite the action state and the row
    // before has set its own situation.
    SetUp();
    MatchPlayer& p = kvtest::place_scenario_player({.id = 5, .x = -1500.0f, .speed = c.speed, .motion = 0,
                                                     .action_state = c.state, .sub_state = c.sub_state});
    set_game_state(1, c.situation);
    EXPECT_EQ(player_free_for_scene(&p), c.free) << int(c.state) << " in " << int(c.situation);
    EXPECT_EQ(p.action_state, c.state_after) << int(c.state) << " in " << int(c.situation);
  }
}

TEST_F(SceneTakeover, NoTakeoverWhileTheStrideRunsOrInLockedMotions) {
  MatchPlayer& p = kvtest::place_scenario_player({.id = 5, .x = -1500.0f, .motion = 0});
  set_game_state(1, 2);
  EXPECT_TRUE(player_free_for_scene(&p));
  p.locomotion_timer = 3;
  EXPECT_FALSE(player_free_for_scene(&p));
  // The timer goes back to 0 so that the locked motion 707 is the sole reason for the second
  // refusal.
  p.locomotion_timer = 0;
  motion_player_of(p)->motion_id = 707;
  EXPECT_FALSE(player_free_for_scene(&p));
}

TEST_F(SceneTakeover, OffenderTackleFramesByMotion) {
  struct Case {
    std::uint16_t motion;
    float frame;
    std::uint8_t state;
    bool in_window;
  };
  // For motion 725 in state 13 the window includes both ends, 30 and 46, and is shut at 29 and 47.
  // State 50 is judged differently: frame 50 of the same motion still counts. Motion 17 is refused
  // at frame 30, where 725 passes.
  for (const Case c : {Case{725, 29.0f, 13, false}, Case{725, 30.0f, 13, true}, Case{725, 46.0f, 13, true},
                       Case{725, 47.0f, 13, false}, Case{725, 50.0f, 50, true}, Case{729, 36.0f, 13, true},
                       Case{730, 40.0f, 50, true}, Case{733, 37.0f, 13, false}, Case{735, 56.0f, 13, true},
                       Case{17, 30.0f, 13, false}}) {
    MatchPlayer& p = kvtest::place_scenario_player({.id = 5, .x = -1500.0f, .motion = c.motion, .action_state = c.state});
    motion_player_of(p)->frame = c.frame;
    g_match_flow.restart_x = 0.0f;  // mid-pitch: no box test
    g_match_flow.restart_taker = 5;
    EXPECT_EQ(offender_tackle_in_window(&p), c.in_window) << c.motion << " at " << c.frame;
    // The test applies to the player named in restart_taker; with 6 there, player 5 is refused
    // even on a frame inside the window.
    g_match_flow.restart_taker = 6;
    EXPECT_FALSE(offender_tackle_in_window(&p));
  }
}

TEST_F(Predicates, FreeToSupportUnlessAroundTheBallOrExposed) {
  struct Case {
    const char* name;
    void (*setup)(MatchPlayer&);
    bool free;
  };
  // Player 6 belongs to side 0, so index 0 is his own side and index 1 the opponents. The missing
  // cover that refuses him in the second row is overruled when team-mate 7 has the ball, but not
  // when opponent 17 has it.
  const Case cases[] = {
      {"nothing special", [](MatchPlayer&) {}, true},
      {"his side has no cover", [](MatchPlayer&) { g_team_analysis.no_cover_flag[0] = 1; }, false},
      {"the opponents have an open run", [](MatchPlayer&) { g_rule_event.open_lane[1] = 1; }, false},
      {"his own side's open run does not matter", [](MatchPlayer&) { g_rule_event.open_lane[0] = 1; }, true},
      {"second of the active pair", [](MatchPlayer&) { g_active_player_pair[0].second = 6; }, false},
      {"near-ball pair", [](MatchPlayer&) { g_team_positions.near_ball_pair[0][1] = 6; }, false},
      {"team-mate on the ball, no cover",
       [](MatchPlayer&) {
         g_team_analysis.no_cover_flag[0] = 1;
         g_ball_play.ball_owner = 7;
         g_ball_play.touch_ids[0] = 7;
       },
       true},
      {"opponent on the ball, no cover",
       [](MatchPlayer&) {
         g_team_analysis.no_cover_flag[0] = 1;
         g_ball_play.ball_owner = 17;
         g_ball_play.touch_ids[0] = 17;
       },
       false},
  };
  for (const Case& c : cases) {
    // These flags are globals that a row leaves set, so without the reset a refusal from one row
    // would carry over into the next.
    SetUp();
    MatchPlayer& p = kvtest::place_scenario_player({.id = 6, .x = -3000.0f});
    p.control_kind = 2;
    c.setup(p);
    EXPECT_EQ(player_free_to_support(&p), c.free) << c.name;
  }
}

// A computer striker (id 9) 2465 from the goal he attacks, a loose ball
// rolling at him from `ahead` units in front on his line to the goal.
MatchPlayer& first_time_chance(float ahead) {
  kvtest::reset_scenario();
  kvtest::place_moving_ball(11000.0f + ahead, kBallRestHeight, 0.0f, 0x8000, 2000);
  MatchPlayer& p = kvtest::place_scenario_player({.id = 9, .x = 11000.0f, .speed = 2000});
  p.control_kind = 2;
  p.vx = 8.0f;
  // The byte starts at 1 so that the tests can see what the call does with it: a chance taken
  // clears it to 0, a refusal leaves it at 1.
  p.state_bytes[1] = 1;
  kvtest::place_scenario_player({.id = 12, .x = 13400.0f});
  g_active_player_pair[0] = {.active = 9, .second = 255};
  // This comes last because the distances and bearings are worked out from the positions just set.
  // A test that moves a figure afterwards has to refresh them again.
  kvtest::refresh_player_geometry();
  return p;
}

TEST_F(Predicates, FirstTimeGoalChance) {
  {
    MatchPlayer& p = first_time_chance(200.0f);
    EXPECT_TRUE(ball_first_time_goal_chance(&p)) << "on his line to goal";
    EXPECT_EQ(p.state_bytes[1], 0);
  }
  {
    MatchPlayer& p = first_time_chance(1200.0f);
    EXPECT_FALSE(ball_first_time_goal_chance(&p)) << "the ball does not reach him soon";
    // The ball is still 1200 ahead at 12200; the keeper moving from 13400 to 11500, just 500 from
    // the striker, is what changes the answer.
    g_match_players.slots[12].x = 11500.0f;
    kvtest::refresh_player_geometry();
    EXPECT_TRUE(ball_first_time_goal_chance(&p)) << "the keeper comes out: play it at once";
  }
  struct Case {
    const char* name;
    void (*setup)(MatchPlayer&);
  };
  // Each row starts from the set-up with the ball 200 ahead, which is accepted above, and breaks
  // one condition, so a refusal can be traced to that condition.
  const Case refusals[] = {
      {"pad player", [](MatchPlayer& p) { p.control_kind = 0; }},
      {"ball owned", [](MatchPlayer&) { g_ball_play.ball_owner = 15; }},
      {"landing point set", [](MatchPlayer&) { g_ball_play.landing_point_x = 11000; }},
      {"far from goal",
       [](MatchPlayer& p) {
         // The goal lies at 11000 + 2465 = 13465, so from 5000 he is 8465 away.
         p.x = 5000.0f;
         kvtest::refresh_player_geometry();
       }},
      {"ball behind him",
       [](MatchPlayer& p) {
         // The ball lies at 11200, now 200 behind him. He is nearer the goal than in the accepted
         // case, so distance cannot be the reason for the refusal.
         p.x = 11400.0f;
         kvtest::refresh_player_geometry();
       }},
  };
  for (const Case& c : refusals) {
    MatchPlayer& p = first_time_chance(200.0f);
    c.setup(p);
    EXPECT_FALSE(ball_first_time_goal_chance(&p)) << c.name;
    EXPECT_EQ(p.state_bytes[1], 1) << c.name;
  }
}

}  // namespace
