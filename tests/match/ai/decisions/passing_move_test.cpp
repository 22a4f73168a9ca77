// A passing move of three computer players in open play: A passes to B, B to
// C, C shoots; the keeper saves or the ball goes in, the statistics and the
// clock follow, and the same move plays out alike twice, at both rates.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "match/core/active_player_pair.h"
#include "match/core/ball.h"
#include "match/core/controlled_players.h"
#include "match/core/event_capture.h"
#include "match/core/match_clock.h"
#include "match/core/match_frame.h"
#include "match/core/match_player.h"
#include "match/core/match_statistics.h"
#include "match/core/pitch.h"
#include "match/setpieces/restarts.h"
#include "match/ai/decisions/computer_decisions.h"
#include "match/core/sim_rate.h"
#include "match/core/team_data.h"
#include "match/harness/match_harness.h"
#include "match/harness/rate_cases.h"
#include "match/harness/scenario.h"
#include "match/scenes/stoppage_handlers.h"

namespace {

using kvtest::kRates;
using kvtest::RateCase;

constexpr std::uint8_t kA = 6, kB = 8, kC = 9;
constexpr std::uint8_t kKeeper = 12;  // side 1's keeper, in the goal side 0 attacks

constexpr float kCPlaceX = 9500.0f, kCPlaceZ = -800.0f;

struct MoveResult {
  std::vector<std::uint8_t> touchers;  // the newest toucher each time it changed
  int shots = 0, goals = 0;
  std::int32_t clock_before = 0, clock_after = 0;
  bool ended = false;
};

class PassingMoveFixture : public ::testing::TestWithParam<RateCase> {
 protected:
  void SetUp() override {
    kvtest::reset_motion_world();
    kvtest::register_catalogue_base_banks();
  }
  void TearDown() override { kvtest::reset_motion_world(); }

  static MoveResult play_move(std::uint32_t seed) {
    kvtest::reset_scenario(seed, GetParam().fps_kind);
    prepare_ball_for_pitch();
    install_stoppage_handlers();
    set_game_state(0, kPhasePlay);
    set_game_state(1, kSituationOpenPlay);
    // Everybody else far out on the wings: side 0 in its own half, side 1
    // deep in its own half, goal-side of C so that nobody in the move is
    // offside.
    for (std::uint8_t id = 2; id <= 22; ++id) {
      const float wing = (id % 2 ? 1.0f : -1.0f) * (kTouchLineZ - 600.0f);
      const float deep = id <= 11 ? -12000.0f + 1000.0f * static_cast<float>(id % 11)
                                  : 9800.0f + 200.0f * static_cast<float>(id % 11);
      kvtest::place_player(id, deep, wing);
    }
    MatchPlayer& a = kvtest::place_scenario_player({.id = kA, .x = 0.0f, .z = 0.0f});
    kvtest::place_scenario_player({.id = kB, .x = 4000.0f, .z = 1500.0f});
    kvtest::place_scenario_player({.id = kC, .x = kCPlaceX, .z = kCPlaceZ});
    kvtest::place_scenario_player({.id = kKeeper, .x = 13000.0f, .z = 0.0f, .facing = 0x8000});
    kvtest::place_ball(60.0f, kBallRestHeight, 0.0f);
    g_ball_play.ball_owner = kA;
    g_ball_play.touch_ids[0] = kA;
    a.action_state = 1;
    // Both sides are the computer's, as in a match without a person, and
    // the match figures are kept from the start. A is his side's active
    // player, as a match makes the man on the ball, so his side's ball
    // player job plays the ball.
    refresh_control_kinds();
    g_active_player_pair[0].active = kA;
    // The computer players play at the skill a match is set up with.
    g_computer_players.skill_setting = MatchSettings{}.computer_skill;
    kvtest::start_match_statistics();
    kvtest::refresh_player_geometry();
    MoveResult r;
    r.touchers.push_back(kA);
    r.clock_before = g_match_clock.frames_left;
    const SideMatchRecord& side0 = g_match_statistics.sides[0];
    r.ended = kvtest::run_match_frames_until(
        [&] {
          const std::uint8_t t = g_ball_play.touch_ids[0];
          // C holds his striker's place until the ball comes his way: the
          // team's attacking shape would keep him there.
          MatchPlayer& c = player_by_id(kC);
          if (c.action_state == 7) {
            c.target_x = kCPlaceX;
            c.target_z = kCPlaceZ;
          }
          if (t != r.touchers.back() && t != kNoPlayer) r.touchers.push_back(t);
          return side0.goals > 0 || (side0.shots > 0 && t == kKeeper) || get_game_state(1) != kSituationOpenPlay;
        },
        20 * g_sim_rate.sim_fps);
    r.shots = side0.shots;
    r.goals = side0.goals;
    r.clock_after = g_match_clock.frames_left;
    return r;
  }
};

// How a move ended, for the record of the seeds that did not play out.
std::string move_outcome(const MoveResult& r) {
  if (!r.ended) return "time ran out";
  if (r.touchers.size() < 2 || r.touchers[1] != kB) return "B never had the ball";
  if (r.touchers.size() < 3) return r.shots > 0 ? "B shot himself" : "the move broke down after B";
  if (r.touchers[2] != kC) return r.touchers[2] > kPlayersPerSide ? "an opponent took B's pass" : "B played it elsewhere";
  if (r.shots == 0) return "C did not shoot";
  if (r.goals == 0 && r.touchers.back() != kKeeper) return "C's shot went wide or over";
  return "";
}

// The move is computer play with all its chances: the nearest defender
// comes across, B may shoot himself, a shot may go over or wide. The first
// seed whose move reaches C and ends in a shot that is saved or scores is
// the one checked; then the same seed plays the same move again.
TEST_P(PassingMoveFixture, ThreePlayerMoveEndsInAShot) {
  constexpr std::uint32_t kSeeds = 200;
  std::map<std::string, int> others;
  std::uint32_t seed = 0;
  MoveResult r;
  for (std::uint32_t s = 1; s <= kSeeds && seed == 0; ++s) {
    r = play_move(s);
    const std::string outcome = move_outcome(r);
    if (outcome.empty()) seed = s;
    else ++others[outcome];
  }
  std::string tally;
  for (const auto& [outcome, n] : others) tally += outcome + ": " + std::to_string(n) + "; ";
  ASSERT_NE(seed, 0u) << GetParam().name << ": no move of " << kSeeds << " played out (" << tally << ")";
  EXPECT_EQ(r.touchers[0], kA);
  EXPECT_GE(r.shots, 1);
  EXPECT_LT(r.clock_after, r.clock_before) << GetParam().name << ", seed " << seed;
  const kvtest::MatchSnapshot first = kvtest::capture_match();
  play_move(seed);
  EXPECT_EQ(kvtest::first_difference(first, kvtest::capture_match()), "") << GetParam().name << ", seed " << seed;
}

INSTANTIATE_TEST_SUITE_P(Rates, PassingMoveFixture, ::testing::ValuesIn(kRates),
                         [](const auto& info) { return info.param.fps_kind == 0 ? "At60" : "At50"; });

}  // namespace
