// The idle acts of the players outside the celebration at both rates: an
// act code starts its motion or motion sequence, the sequence's next part
// follows, and the act hands the player back to stand and walk to his place;
// in a goal scene the conceding side plays its acts and the scene still
// ends in the kick-off with nobody left celebrating.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "match/core/match_random.h"
#include "match/harness/rate_cases.h"
#include "match/scenes/celebration_scene_harness.h"

namespace {

using namespace celebration_test;

// A field player of the conceding side, standing in the scene.
MatchPlayer& conceding_player() {
  const std::uint8_t scorer = g_match_flow.restart_taker;
  const int side = side_of_id(scorer) ^ 1;
  return g_match_players.slots[first_id_of_side(side) + 5];
}

struct ActCase {
  int act;
  int first_sub;               // the sub-state the act code dispatches to
  std::vector<int> motions;    // the motions he plays, in order (either of a pair: the first)
  std::vector<int> alternates; // the other motion of a pair at the same place (0: none)
};
const ActCase kActs[] = {
    {2, 115, {1052}, {0}},
    {64, 115, {424}, {0}},
    {1, 117, {1048, 1130}, {0, 1131}},
    {54, 117, {1118}, {1120}},
    {0, 120, {1047, 1050}, {0, 1049}},
    {6, 120, {1056}, {1055}},
    {56, 124, {1075}, {0}},
    // Act 18 goes on as act 16 at a new target.
    {18, 115, {1071, 1070}, {0, 0}},
};

class IdleActs : public ::testing::TestWithParam<kvtest::RateCase> {};

TEST_P(IdleActs, EachActPlaysItsMotionsAndHandsBack) {
  const MotionWorldCleanup cleanup;
  for (const ActCase& c : kActs) {
    SCOPED_TRACE("act " + std::to_string(c.act));
    goal_with_kind(GetParam().fps_kind, 4242, 13);
    MatchPlayer& p = conceding_player();
    PlayerTableEntry e = player_entry(&p);
    p.action_state = kActScripted;
    p.speed = 0;
    e.control->reaction_code = static_cast<std::uint8_t>(c.act);
    celebration_reaction_substate(e);
    EXPECT_EQ(p.sub_state, c.first_sub);
    std::vector<int> played;
    int frames = 0;
    while (p.action_state == kActScripted && p.sub_state >= 115 && p.sub_state <= 125 && frames < 20 * fps()) {
      kvtest::run_match_frames(1);
      ++frames;
      const MotionPlayer* mp = motion_player_of(p);
      const int m = mp ? mp->motion_id : 0;
      if (played.empty() || played.back() != m) played.push_back(m);
    }
    EXPECT_LT(frames, 20 * fps()) << "the act never ended";
    EXPECT_TRUE(p.sub_state == 108 || p.sub_state == 106 || p.action_state != kActScripted) << p.sub_state;
    // The act's motions appear in order among those he played.
    std::size_t at = 0;
    for (std::size_t i = 0; i < c.motions.size(); ++i) {
      while (at < played.size() && played[at] != c.motions[i] && played[at] != c.alternates[i]) ++at;
      EXPECT_LT(at, played.size()) << "motion " << c.motions[i] << " never played";
    }
  }
}

// A goal scene: the conceding side plays its acts, and the scene ends in
// the kick-off with nobody left celebrating; the same seed plays the same.
TEST_P(IdleActs, TheConcedingSidePlaysItsActsAndTheSceneEnds) {
  const MotionWorldCleanup cleanup;
  std::uint64_t hash[2] = {};
  for (int run = 0; run < 2; ++run) {
    goal_with_kind(GetParam().fps_kind, 4242, 13);
    const std::uint8_t scorer = g_match_flow.restart_taker;
    std::set<int> acting;
    int frames = 0;
    while (in_goal() && frames < 30 * fps()) {
      kvtest::run_match_frames(1);
      ++frames;
      for (int id = 1; id <= 22; ++id) {
        const MatchPlayer& m = g_match_players.slots[id];
        if (m.action_state == kActScripted && side_of_id(static_cast<std::uint8_t>(id)) != side_of_id(scorer) &&
            m.sub_state >= 116 && m.sub_state <= 125 && m.sub_state != 117 && m.sub_state != 120 && m.sub_state != 124)
          acting.insert(id);
      }
    }
    EXPECT_GE(acting.size(), 3u) << "the conceding players played no acts";
    EXPECT_EQ(get_game_state(1), kSituationKickOff);
    for (int id = 1; id <= 22; ++id) EXPECT_NE(g_match_players.slots[id].action_state, kActScripted) << id;
    hash[run] = match_state_hash();
  }
  EXPECT_EQ(hash[0], hash[1]);
}

// The conceding keeper's turning act after the goal: each of the seven
// draws gives its act and turns him as the act asks, and the act starts.
TEST_P(IdleActs, TheKeeperTurnActFollowsItsDraw) {
  const MotionWorldCleanup cleanup;
  goal_with_kind(GetParam().fps_kind, 4242, 13);
  const int side = side_of_id(g_match_flow.restart_taker) ^ 1;
  MatchPlayer& k = g_match_players.slots[first_id_of_side(side)];
  ASSERT_EQ(k.role, 0);
  PlayerTableEntry e = player_entry(&k);
  std::set<int> picks;
  for (std::uint32_t state = 1; state < 400 && picks.size() < 7; ++state) {
    set_match_random_state(state);
    const int pick = match_random_below(7);
    set_match_random_state(state);
    k.facing = 0x2000;
    k.wanted_angle = 0x1234;
    choose_keeper_turn_act(e);
    picks.insert(pick);
    const int act = e.control->reaction_code;
    const std::uint16_t centre = angle_to_point(k.x, k.z, 0.0f, k.z);
    SCOPED_TRACE("draw " + std::to_string(pick));
    EXPECT_EQ(k.sub_state, 124);
    switch (pick) {
      case 0: EXPECT_EQ(act, 60); EXPECT_EQ(k.wanted_angle, centre); break;
      case 1: EXPECT_TRUE(act == 60 || act == 58); EXPECT_EQ(k.wanted_angle, centre); break;
      case 2: EXPECT_EQ(act, 59); break;
      case 3: EXPECT_EQ(act, 56); break;
      case 4: EXPECT_EQ(act, 57); EXPECT_EQ(k.wanted_angle, centre); break;
      case 5: EXPECT_EQ(act, 61); EXPECT_EQ(k.wanted_angle, centre); break;
      default: EXPECT_TRUE(act == 62 || (act == 57 && k.wanted_angle == centre)); break;
    }
    if (pick == 2 || pick == 3) {
      const float dx = (k.side & 1) != 0 ? 256.0f : -256.0f;
      EXPECT_EQ(k.wanted_angle, angle_to_point(k.x, k.z, k.x + dx, k.z));
    }
  }
  EXPECT_EQ(picks.size(), 7u);
}

INSTANTIATE_TEST_SUITE_P(Rates, IdleActs, ::testing::ValuesIn(kvtest::kRates),
                         [](const auto& info) { return std::string(info.param.fps_kind == 0 ? "At60Hz" : "At50Hz"); });

}  // namespace
