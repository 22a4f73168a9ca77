/*
 * Checks how play events are built, committed and read back. An event takes shape in
 * g_rule_event.current, filled by hand or by a post function, and commit_rule_event moves it to
 * the front of the history, which the query functions then read. All of this is global state, so
 * the fixture resets it before each test, and the order of calls within a test matters.
 */
#include <gtest/gtest.h>

#include "match/harness/match_harness.h"

namespace {

class RuleEvents : public ::testing::Test {
 protected:
  void SetUp() override {
    kvtest::reset_match_world();
    // Must follow the reset: outside open play a commit leaves the history empty.
    kvtest::start_open_play();
  }
  // Posts an event of a player and commits it as the ball update does.
  void commit(std::uint8_t id, std::uint32_t code) {
    g_rule_event.current.player = id;
    g_rule_event.current.code = code;
    g_match_frame.frame_counter += 1;
    commit_rule_event();
  }
};

TEST_F(RuleEvents, HistoryKeepsTen) {
  // Eleven commits into ten entries: the newest, 11, sits at entry 0, 2 at entry 9, and 1 has
  // dropped out.
  for (int i = 1; i <= 11; ++i) commit(static_cast<std::uint8_t>(i), kEventCarry);
  EXPECT_EQ(g_rule_event.history[0].player, 11);
  EXPECT_EQ(g_rule_event.history[9].player, 2);
  EXPECT_EQ(g_rule_event.current.code, 0u);
  EXPECT_EQ(g_rule_event.current.player, 0);
}

TEST_F(RuleEvents, RunCounts) {
  commit(4, kEventCarry);
  commit(4, kEventCarry);
  // Each entry stores the run length as of its own commit, so the older one still reads 1.
  EXPECT_EQ(g_rule_event.history[0].run_count, 2u);
  EXPECT_EQ(g_rule_event.history[1].run_count, 1u);
  commit(5, kEventCarry);
  EXPECT_EQ(g_rule_event.history[0].run_count, 1u);
}

TEST_F(RuleEvents, PlainTouchAndOutsidePlayNeverReachTheHistory) {
  commit(4, kEventPlainTouch);
  EXPECT_EQ(g_rule_event.history[0].code, 0u);
  set_game_state(0, kPhaseKickoffPrep);
  commit(4, kEventCarry);
  EXPECT_EQ(g_rule_event.history[0].code, 0u);
  set_game_state(0, kPhasePlay);
  set_game_state(1, 10);
  commit(4, kEventCarry);
  EXPECT_EQ(g_rule_event.history[0].code, 0u);
  // Play is restored so that only the zero player id can hold back the last commit.
  set_game_state(1, 1);
  commit(0, kEventCarry);  // no player
  EXPECT_EQ(g_rule_event.history[0].code, 0u);
}

TEST_F(RuleEvents, PendingPassWaitsFourFrames) {
  MatchPlayer& passer = kvtest::place_player(3, 0.0f, 0.0f);
  kvtest::place_player(6, 1000.0f, 0.0f);
  kvtest::place_player(7, -1000.0f, 0.0f);
  g_rule_event.current.player = 3;
  post_pass_event(&passer, 6, 2, kPostPending);
  EXPECT_EQ(g_rule_event.current.code, kEventPass);
  // The loop leaves frame_counter alone: the wait is used up by commits, four held back and the
  // fifth written.
  for (int i = 0; i < 4; ++i) {
    commit_rule_event();
    EXPECT_EQ(g_rule_event.history[0].code, 0u) << i;
  }
  post_pass_event(&passer, 7, 9, kPostKeepOpen);  // only the target changes
  EXPECT_EQ(payload_u8(g_rule_event.current, 0), 7);
  // The kind stays 2 from the first post; the 9 passed later is ignored.
  EXPECT_EQ(payload_u8(g_rule_event.current, 1), 2);
  commit_rule_event();
  EXPECT_EQ(g_rule_event.history[0].code, kEventPass);
  // Squared distance from passer to target; both targets stand 1000 away, so it is the same for
  // either.
  EXPECT_EQ(payload_u32(g_rule_event.history[0], 8), 1000u * 1000u);
}

TEST_F(RuleEvents, PossessionChangeAndInterception) {
  commit(3, kEventCarry);
  MatchPlayer& opponent = kvtest::place_player(15, 0.0f, 0.0f);
  EXPECT_TRUE(post_possession_change(&opponent, 0));
  EXPECT_EQ(g_rule_event.current.code, kEventInterception);  // entry 0 was not a pass
  g_rule_event.current.code = 0;
  MatchPlayer& mate = kvtest::place_player(4, 0.0f, 0.0f);
  EXPECT_FALSE(post_possession_change(&mate, 0));
  EXPECT_EQ(g_rule_event.current.code, kEventPlainTouch);
  // Nothing was committed since the carry by 3, so only action state 12 turns the same change of
  // sides from an interception into a ball won.
  opponent.action_state = 12;
  g_rule_event.current.code = 0;
  EXPECT_TRUE(post_possession_change(&opponent, 0));
  EXPECT_EQ(g_rule_event.current.code, kEventBallWon);
  EXPECT_EQ(payload_u8(g_rule_event.current, 0), 2);
}

TEST_F(RuleEvents, BounceCountAndFrameMark) {
  count_ball_bounce();
  count_ball_bounce();
  MatchPlayer& shooter = kvtest::place_player(9, 10000.0f, 0.0f);
  g_rule_event.current.player = 9;
  post_shot_event(&shooter, 3);
  EXPECT_EQ(payload_u8(g_rule_event.current, 7), 2);
  commit_rule_event();
  EXPECT_EQ(g_rule_event.bounce_count, 0);
  mark_rule_event_frame();
  EXPECT_TRUE(rule_event_this_frame());
  // A new frame without a commit: marking again must drop the flag.
  g_match_frame.frame_counter += 1;
  mark_rule_event_frame();
  EXPECT_FALSE(rule_event_this_frame());
  clear_rule_event();
  EXPECT_EQ(g_rule_event.history[0].code, 0u);
}

TEST_F(RuleEvents, ShotOnTarget) {
  MatchPlayer& shooter = kvtest::place_player(9, 11000.0f, 0.0f);
  kvtest::place_ball(11000.0f, -28.0f, 0.0f);
  kick_ball(&shooter, 0, 20000, 2);
  simulate_ball_frames(prediction_length());
  EXPECT_TRUE(shot_on_target());
  kick_ball(&shooter, 0x1000, 20000, 2);
  simulate_ball_frames(prediction_length());
  EXPECT_FALSE(shot_on_target());
  EXPECT_EQ(pass_into_box_grade(0, 10000.0f, 0.0f), 2);
  // The same point grades 2 for one side and 0 for the other, as they attack opposite ends.
  EXPECT_EQ(pass_into_box_grade(1, 10000.0f, 0.0f), 0);
  EXPECT_EQ(pass_into_box_grade(1, -8000.0f, 6000.0f), 1);
}

TEST_F(RuleEvents, CarryFlagsFromTheNearestOpponent) {
  MatchPlayer& carrier = kvtest::place_player(8, 0.0f, 0.0f);
  MatchPlayer& keeper = kvtest::place_player(12, 200.0f, 0.0f);
  carrier.near_ids[1][0] = 12;
  carrier.near_ids[1][1] = 255;
  // Stored squared and indexed by player id; the carry event reports the root, 200.
  carrier.dist_sq[12] = 200 * 200;
  motion_player_of(keeper)->motion_id = 42;
  EXPECT_TRUE(keeper_closing_in(&carrier));
  g_rule_event.current.player = 8;
  post_carry_event(&carrier);
  EXPECT_EQ(payload_u8(g_rule_event.current, 1), 12);
  EXPECT_EQ(payload_u16(g_rule_event.current, 4), 200);
  EXPECT_EQ(payload_u8(g_rule_event.current, 8), 0x80);
  commit_rule_event();
  EXPECT_TRUE(recent_flagged_carry(&carrier));
  motion_player_of(keeper)->motion_id = 1;
  carrier.dist_sq[12] = 400 * 400;
  EXPECT_FALSE(keeper_closing_in(&carrier));
  // At the same 400 units, action state 12 alone is enough to count as closing in.
  keeper.action_state = 12;
  EXPECT_TRUE(keeper_closing_in(&carrier));
  commit(12, kEventInterception);
  EXPECT_FALSE(recent_flagged_carry(&carrier));  // his run ended
  // The newest entry is the opponent's, so the search must pass over it to reach the carry by 8.
  EXPECT_TRUE(last_own_side_touch_was_player(&carrier));
  EXPECT_FALSE(last_own_side_touch_was_player(&g_match_players.slots[9]));
}

TEST_F(RuleEvents, DominatingPlayer) {
  for (int i = 0; i < 4; ++i) commit(10, kEventCarry);
  EXPECT_TRUE(player_dominates_log(&g_match_players.slots[10]));
  // Player 10 still holds four of the five entries, yet one newer touch by a teammate ends his
  // dominance.
  commit(9, kEventCarry);
  EXPECT_FALSE(player_dominates_log(&g_match_players.slots[10]));
}

}  // namespace
