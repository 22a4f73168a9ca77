// A computer player standing on a loose ball takes it on in the carry run
// of his foot style: the run starts once and plays on past its loop start,
// at both logic rates, instead of being started again every frame with the
// player stuck at its first frame.
#include <gtest/gtest.h>

#include <algorithm>

#include "match/actions/carry/ball_carry.h"
#include "match/core/ball.h"
#include "match/core/match_player.h"
#include "match/core/sim_rate.h"
#include "match/core/team_data.h"
#include "match/harness/match_harness.h"
#include "match/harness/rate_cases.h"
#include "match/harness/scenario.h"
#include "match/motion/motion_player.h"
#include "match/motion/motion_table.h"

namespace {

constexpr std::uint8_t kCarrier = 7;
constexpr std::uint8_t kParkedState = 100;  // a state without a handler
constexpr int kStyleBit = 8;                // word 0, two bits: the dribble style

struct StyleCase {
  std::uint32_t style;
  std::uint16_t run;
};

struct CarryStart {
  int starts = 0;       // frames the run was (re)started at its first frame
  float furthest = 0;   // the furthest frame of the run he reached
};

CarryStart take_the_ball_on(int fps_kind, const StyleCase& c) {
  kvtest::reset_motion_world();
  kvtest::register_catalogue_base_banks();
  kvtest::reset_scenario(4545, fps_kind);
  // Everyone else stays where he is parked: only the carrier plays.
  for (std::uint8_t id = 1; id <= 22; ++id) g_match_players.slots[id].action_state = kParkedState;
  MatchPlayer& p = kvtest::place_scenario_player({.id = kCarrier, .x = 0.0f, .z = 0.0f, .facing = 0});
  p.control_kind = 2;
  std::uint32_t& word = g_team_data.squads[p.team][p.squad_slot].ability[0];
  word = (word & ~(3u << kStyleBit)) | (c.style << kStyleBit);
  kvtest::place_ball(40.0f, kBallRestHeight, 0.0f);
  g_ball_play.ball_controller = kCarrier;
  kvtest::refresh_player_geometry();
  start_ball_carry(&p, 1);
  CarryStart r;
  const MotionPlayer* mp = motion_player_of(p);
  for (int f = 0; f < g_sim_rate.sim_fps; ++f) {
    kvtest::run_scenario_frames(1);
    if (mp->motion_id != c.run) continue;
    if (mp->frame == 0.0f) ++r.starts;
    r.furthest = std::max(r.furthest, mp->frame);
  }
  kvtest::reset_motion_world();
  return r;
}

class CarryRunStart : public ::testing::TestWithParam<kvtest::RateCase> {};

TEST_P(CarryRunStart, TheRunOfEachFootStylePlaysOnPastItsLoopStart) {
  for (const StyleCase& c : {StyleCase{0, 554}, StyleCase{2, 562}, StyleCase{3, 555}}) {
    SCOPED_TRACE(testing::Message() << "motion " << c.run);
    const CarryStart r = take_the_ball_on(GetParam().fps_kind, c);
    EXPECT_LE(r.starts, 2);
    EXPECT_GT(r.furthest, 2.0f * static_cast<float>(record_window_start_half(motion_record(c.run))));
  }
}

INSTANTIATE_TEST_SUITE_P(Rates, CarryRunStart, ::testing::ValuesIn(kvtest::kRates),
                         [](const auto& info) { return info.param.fps_kind == 0 ? "Hz60" : "Hz50"; });

}  // namespace
