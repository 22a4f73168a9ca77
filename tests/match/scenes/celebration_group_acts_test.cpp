// The group acts of the goal celebration at both rates: the kind is staged
// after a goal, the scorer leads, the team-mates that join take their
// places, the act plays, and everybody walks back in time for the kick-off
// with nobody left celebrating; the same seed gives the same match twice.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "match/harness/rate_cases.h"
#include "match/scenes/celebration_scene_harness.h"

namespace {

using namespace celebration_test;

class GroupStunts : public ::testing::TestWithParam<kvtest::RateCase> {};

struct StuntCase {
  int kind;
  int leader_stunt;                // the leader's stunt sub-state
  std::set<int> follower_waits;    // the followers' wait sub-states
  std::set<int> follower_acts;     // their act sub-states
};
const StuntCase kStuntCases[] = {
    {7, 40, {41, 43}, {42, 44}},
    {8, 75, {76, 78, 80}, {77, 79, 81}},
    {9, 48, {49, 51, 53}, {50, 52, 54}},
    {10, 58, {59, 61, 63}, {60, 62, 64}},
};

// For each stunt kind: the scorer leads and starts his stunt, team-mates
// queue and wait in their places, the handshake moves on, and the scene
// ends in the kick-off with nobody left celebrating and nobody standing
// still in one sub-state for ten seconds; the same seed plays the same
// scene twice.
TEST_P(GroupStunts, EachKindPlaysItsStuntAndEndsInTheKickOff) {
  const MotionWorldCleanup cleanup;
  int followers_in = 0;
  for (const StuntCase& c : kStuntCases) {
    SCOPED_TRACE("kind " + std::to_string(c.kind));
    std::uint64_t hash[2] = {};
    static MatchState first;
    for (int run = 0; run < 2; ++run) {
      // Seed 3: with the defenders marking, seed 2's goal at 60 Hz drew no
      // team-mate into a stunt (seeds 3, 4, 5 and 9 do at both rates).
      goal_with_kind(GetParam().fps_kind, 3, c.kind);
      const ActWatch w = watch(c.follower_acts);
      EXPECT_TRUE(w.scorer_subs.count(c.leader_stunt)) << "the scorer never started his stunt";
      EXPECT_GE(w.top_handshake, 1u);
      bool waited = false;
      for (const int sub : c.follower_waits) waited = waited || w.mate_subs.count(sub) > 0;
      EXPECT_TRUE(waited) << "no team-mate took a place";
      EXPECT_LT(w.longest_still, 10 * fps()) << "a figure stalled";
      EXPECT_EQ(get_game_state(1), kSituationKickOff);
      for (int id = 1; id <= 22; ++id)
        EXPECT_NE(g_match_players.slots[id].action_state, kActScripted) << "player " << id << " still celebrates";
      if (run == 0) followers_in += w.followers_started;
      hash[run] = match_state_hash();
      if (run == 0) first = g_match_state;
    }
    EXPECT_EQ(hash[0], hash[1]) << "the same seed played differently: " << match_state_first_difference(first, g_match_state);
  }
  EXPECT_GE(followers_in, 3) << "followers joined the stunts";
}

INSTANTIATE_TEST_SUITE_P(Rates, GroupStunts, ::testing::ValuesIn(kvtest::kRates),
                         [](const auto& info) { return std::string(info.param.fps_kind == 0 ? "At60Hz" : "At50Hz"); });

}  // namespace
