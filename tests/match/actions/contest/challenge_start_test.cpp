// Starting a challenge: the standing poke at a holder who stands or
// dribbles within reach wins the ball at both rates, the closing-down run
// and the slide out of a turn keep their gates.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <tuple>

#include "match/actions/contest/challenge_start.h"
#include "match/actions/contest/challenge_state.h"
#include "match/ai/tactics/team_positions.h"
#include "match/core/active_player_pair.h"
#include "match/core/ball.h"
#include "match/core/controller_rows.h"
#include "match/core/loose_ball.h"
#include "match/core/match_frame.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/match_scores.h"
#include "match/core/match_state.h"
#include "match/core/match_stats.h"
#include "match/core/sim_rate.h"
#include "match/harness/rate_cases.h"
#include "match/harness/scenario.h"
#include "match/motion/motion_player.h"

namespace {

constexpr std::uint8_t kHolder = 5;
constexpr std::uint8_t kDefender = 14;

using kvtest::kRates;
using kvtest::RateCase;

// A holder's speed with the challenger's place, walking at the ball: the
// poke's foot meets the ball a stride ahead of him on its key frame, so he
// stands that far beyond it.
struct PokeCase {
  std::int32_t holder_speed;
  float x, z;
};
constexpr PokeCase kPokes[] = {{0, 220.0f, 40.0f}, {1024, 260.0f, 40.0f}};

class ChallengeStart : public ::testing::TestWithParam<std::tuple<RateCase, PokeCase>> {
 protected:
  void SetUp() override {
    kvtest::reset_motion_world();
    kvtest::register_catalogue_base_banks();
    // The poke meets the ball at the holder's feet four frames before its
    // key frame, and his reaction is a match-stream draw. When it is the
    // tumble on, the ball comes straight off his foot in the same frame,
    // lifted, and is the poker's only where it then strikes his body (over
    // streams 1-30: 26 tumbles of 28 at 60 Hz, 16 of 23 at 50 Hz; every
    // plain reaction wins). This stream gives the plain reaction at both
    // rates.
    kvtest::reset_scenario(4, rate().fps_kind);
  }
  void TearDown() override { kvtest::reset_motion_world(); }
  static const RateCase& rate() { return std::get<0>(GetParam()); }
  static const PokeCase& poke() { return std::get<1>(GetParam()); }
  // Side 0's player on the ball at the centre, running toward +x at speed:
  // the side's active player, driven by a pad that gives no input, so he
  // keeps his ball (a player with no control level leaves it for the walk
  // of state 7, and the computer would play it away from the poke).
  static MatchPlayer& holder(std::int32_t speed) {
    MatchPlayer& h = kvtest::place_scenario_player({.id = kHolder, .speed = speed});
    h.vx = static_cast<float>(speed) / 256.0f;
    ControllerSlot& row = g_controller_slots.rows[0];
    row.controller_index = 0;
    row.team_index = h.team;
    row.driven_player_id = kHolder;
    kvtest::place_moving_ball(40.0f, kBallRestHeight, 0.0f, 0, speed);
    g_ball_play.ball_owner = kHolder;
    g_ball_play.touch_ids[0] = kHolder;
    g_ball_play.out_of_possession[1] = 1;
    // Possession as the team-AI tick has already seen it: the play starts
    // in the middle of a spell, not at a change of possession.
    g_team_positions.out_of_possession_seen[1] = 1;
    g_loose_ball.frames_since_touch = 100.0f;
    g_active_player_pair[0].active = kHolder;
    return h;
  }
  // Side 1's computer player at (x, z), walking at the ball.
  static MatchPlayer& defender(float x, float z, std::int32_t speed) {
    MatchPlayer& d = kvtest::place_scenario_player({.id = kDefender, .x = x, .z = z, .speed = speed,
                                                    .action_state = 22, .sub_state = 2});
    d.control_kind = 1;
    g_active_player_pair[1].active = kDefender;
    kvtest::refresh_player_geometry();
    d.facing = d.move_angle = d.ball_angle;
    kvtest::refresh_player_geometry();
    return d;
  }
};

// Close to a holder who stands or jogs, a computer player walking at the
// ball starts the standing poke of state 12 at him and plays the ball away
// within a second: the newest toucher is the challenger.
TEST_P(ChallengeStart, PokeAtAHolderWithinReachWinsTheBall) {
  const std::int32_t speed = poke().holder_speed;
  holder(speed);
  MatchPlayer& d = defender(poke().x, poke().z, 1800);
  ASSERT_TRUE(try_start_challenge(&d)) << rate().name << " holder speed " << speed;
  EXPECT_EQ(d.action_state, 12);
  EXPECT_EQ(d.sub_state, 36) << rate().name << " holder speed " << speed;
  EXPECT_EQ(d.stored_direction, kHolder);
  bool touched = false;
  for (int f = 0; f < g_sim_rate.sim_fps && !touched; ++f) {
    kvtest::run_scenario_frames(1);
    touched = g_ball_play.touch_ids[0] == kDefender;
  }
  EXPECT_TRUE(touched) << rate().name << " holder speed " << speed;
}

INSTANTIATE_TEST_SUITE_P(RatesAndHolders, ChallengeStart,
                         ::testing::Combine(::testing::ValuesIn(kRates), ::testing::ValuesIn(kPokes)),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).fps_kind == 0 ? "Hz60" : "Hz50") +
                                  (std::get<1>(info.param).holder_speed == 0 ? "Standing" : "Dribbling");
                         });

// The slide out of the about-turn 192: the ball crossing behind the turning
// player, owned by the other side. Each gate refuses on its own.
struct SlideCase {
  const char* name;
  float x, z;               // where the scene stands (the ball is placed beside it)
  std::uint8_t option;      // the match option byte
  std::uint8_t owner;       // the ball's owner
  std::uint8_t mirror;      // the turn's mirror flag
  bool slides;
};
constexpr SlideCase kSlides[] = {
    {"in midfield", 0.0f, 0.0f, 1, kHolder, 0, true},
    {"option off", 0.0f, 0.0f, 0, kHolder, 0, false},
    {"option 3", 0.0f, 0.0f, 3, kHolder, 0, false},
    {"own side's ball", 0.0f, 0.0f, 1, 20, 0, false},
    {"turning the ball's way", 0.0f, 0.0f, 1, kHolder, 1, false},
    {"near the +x goal", 9200.0f, 0.0f, 1, kHolder, 0, false},
    {"near the -x goal", -9200.0f, 1000.0f, 1, kHolder, 0, false},
    {"wide of the goal", 9200.0f, 5200.0f, 1, kHolder, 0, true},
};

TEST(SlideFromTurn, GatesOfTheSlideOutOfTheTurn) {
  for (const SlideCase& c : kSlides) {
    kvtest::reset_motion_world();
    kvtest::register_catalogue_base_banks();
    kvtest::reset_scenario(99, 0);
    g_match_stats_values.option_byte = c.option;
    // The ball runs away behind the player's left shoulder (about 124
    // degrees off his facing).
    kvtest::place_scenario_player({.id = c.owner, .x = c.x - 160.0f, .z = c.z - 240.0f});
    kvtest::place_moving_ball(c.x - 100.0f, kBallRestHeight, c.z - 150.0f, 0x5800, 1000);
    g_ball_play.ball_owner = c.owner;
    g_ball_play.touch_ids[0] = c.owner;
    MatchPlayer& d = kvtest::place_scenario_player({.id = kDefender, .x = c.x, .z = c.z, .speed = 3000, .motion = 192});
    d.control_kind = 1;
    if (MotionPlayer* mp = motion_player_of(d)) mp->mirror = c.mirror;
    kvtest::refresh_player_geometry();
    const int started = try_start_sliding_challenge(&d, 1);
    EXPECT_EQ(started, c.slides ? 1 : 0) << c.name;
    if (started) {
      EXPECT_EQ(d.action_state, 12) << c.name;
      EXPECT_EQ(d.sub_state, 1) << c.name;
      EXPECT_EQ(d.stored_direction, c.owner) << c.name;
    } else {
      EXPECT_EQ(d.action_state, 0) << c.name;
    }
  }
  kvtest::reset_motion_world();
}

}  // namespace
