// A person's pass request: the presses of the request button counted in
// their window become the level the computer player on the ball answers.
#include <gtest/gtest.h>

#include "match/actions/shared/pass_requests.h"
#include "match/core/active_player_pair.h"
#include "match/core/ball.h"
#include "match/core/controller_rows.h"
#include "match/core/match_player.h"
#include "match/harness/pad_script.h"
#include "match/harness/scenario.h"
#include "match/motion/match_pad_records.h"

namespace {

constexpr std::uint8_t kCarrier = 7, kAsker = 9;

// Side 0 on the ball with its computer carrier, the asker driven by pad 0.
MatchPlayer& asker() {
  kvtest::reset_scenario();
  kvtest::place_scenario_player({.id = kCarrier, .x = 0.0f});
  MatchPlayer& p = kvtest::place_scenario_player({.id = kAsker, .x = 2000.0f, .z = 1000.0f});
  g_ball_play.ball_owner = kCarrier;
  g_ball_play.touch_ids[0] = kCarrier;
  g_ball_play.out_of_possession[0] = 0;
  g_ball_play.out_of_possession[1] = 1;
  g_active_player_pair[0].active = kCarrier;
  kvtest::give_pad_0_to(kAsker);
  return p;
}

// One frame as the all-players update runs it: the levels first, then his
// own update counts what he pressed.
void frame(MatchPlayer& p, bool press) {
  update_pass_request_levels();
  p.new_press_bits = press ? static_cast<std::int32_t>(kPassRequestButton) : 0;
  count_pass_request_presses(&p);
}

TEST(PassRequests, PressesInTheWindowRaiseTheLevelAndTheWindowEndsIt) {
  MatchPlayer& p = asker();
  // Level after each of eleven presses, one a frame.
  const std::uint8_t want[] = {1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 3};
  for (std::uint8_t level : want) {
    frame(p, true);
    update_pass_request_levels();
    EXPECT_EQ(p.pass_request, level) << "after " << p.pass_request_count << " presses";
    EXPECT_EQ(controller_pass_request_level(0), level);
  }
  // The count goes 159 frames after the frame of the first press, whatever
  // was pressed since.
  for (int f = static_cast<int>(std::size(want)); f < kPassRequestWindowFrames - 1; ++f) frame(p, false);
  EXPECT_EQ(p.pass_request_count, 11u);
  frame(p, false);
  EXPECT_EQ(p.pass_request_count, 0u);
  update_pass_request_levels();
  EXPECT_EQ(p.pass_request, 0);
}

TEST(PassRequests, OnlyAnOpenCandidatesPlainPressCounts) {
  MatchPlayer& p = asker();
  frame(p, true);
  ASSERT_EQ(p.pass_request_count, 1u);
  // The modifier held turns the button into something else.
  g_match_pads.records[0].held = kPassRequestModifier;
  frame(p, true);
  EXPECT_EQ(p.pass_request_count, 1u);
  g_match_pads.records[0].held = 0;
  // On the ball himself he asks for nothing: the count goes at once.
  g_ball_play.ball_owner = kAsker;
  frame(p, true);
  EXPECT_EQ(p.pass_request_count, 0u);
  // Nor while the ball is on its way to him as the last toucher's receiver.
  g_ball_play.ball_owner = 0;
  player_by_id(kCarrier).receiver = kAsker;
  g_ball.state = 1;
  frame(p, true);
  EXPECT_EQ(p.pass_request_count, 0u);
}

TEST(PassRequests, WithNoControllerRowNobodyAsks) {
  MatchPlayer& p = asker();
  frame(p, true);
  ASSERT_EQ(p.pass_request_count, 1u);
  player_by_id(kCarrier).pass_throttle[1] = kAsker;  // an answer naming him
  g_controller_slots.rows[0].disabled = 1;
  update_pass_request_levels();
  EXPECT_EQ(p.pass_request_count, 0u);
  EXPECT_EQ(p.pass_request_window, 0);
  EXPECT_EQ(p.pass_request, 0);
  EXPECT_EQ(player_by_id(kCarrier).pass_throttle[1], 0) << "the lapsed request is no longer remembered";
  EXPECT_EQ(controller_pass_request_level(0), 0);
}

}  // namespace
