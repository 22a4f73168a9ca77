// The end-of-match steps of the in-match loop: the ending status waits two
// frames, and the closing walk of level 1 of the game-state stack.
#include "presentation/match_end_steps.h"

#include <gtest/gtest.h>

#include "match/core/match_frame.h"
#include "match/harness/match_harness.h"

namespace {

// Steps the two end-of-match helpers by repeated calls and checks what they return. The first test
// feeds a status in through the shared step state and watches its wait counter; the second starts
// level 1 of the stack at several values and counts the calls until the walk reports that it is
// done.
TEST(MatchEndSteps, EndingBecomesEndedOnTheThirdFrameOtherStatusesPassThrough) {
  reset_match_end_steps();
  g_match_end_steps.end_status = 1;
  EXPECT_EQ(end_match_wait(), 1);
  EXPECT_EQ(g_match_end_steps.end_wait_counter, 0);
  g_match_end_steps.end_status = kMatchEnding;
  EXPECT_EQ(end_match_wait(), 0);
  EXPECT_EQ(end_match_wait(), 0);
  EXPECT_EQ(end_match_wait(), kMatchEnded);
  EXPECT_EQ(g_match_end_steps.end_wait_counter, 0);
  EXPECT_EQ(end_match_wait(), kMatchEnded);
}

TEST(MatchEndSteps, ClosingWalkReachesLevelThree) {
  kvtest::reset_match_world();
  struct Case {
    std::uint8_t start;
    int calls_to_done;
  };
  for (const Case& c : {Case{0, 2}, Case{1, 3}, Case{2, 2}, Case{3, 1}, Case{7, 3}}) {
    SCOPED_TRACE(static_cast<int>(c.start));
    set_game_state(1, c.start);
    set_game_state(2, 5);
    // Starts at 1 because the call that returns true ends the loop without being counted.
    int calls = 1;
    while (!advance_post_match_state() && calls < 10) ++calls;
    EXPECT_EQ(calls, c.calls_to_done);
    EXPECT_EQ(get_game_state(1), 3);
    EXPECT_EQ(get_game_state(2), c.start == 3 ? 5 : 0) << "setting a level clears the deeper ones";
  }
  kvtest::reset_match_world();
}

}  // namespace
