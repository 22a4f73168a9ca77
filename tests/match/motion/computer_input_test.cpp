// The computer player's virtual pad, the ball player's per-frame input, and
// in the harness a computer player on the ball who dribbles away from a
// closing opponent.
#include <gtest/gtest.h>

#include <cmath>

#include "match/ai/decisions/computer_decisions.h"
#include "match/ai/tactics/positioning_jobs.h"
#include "match/ai/tactics/team_positions.h"
#include "match/core/action_codes.h"
#include "match/core/active_player_pair.h"
#include "match/core/ball.h"
#include "match/core/match_frame.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/harness/match_harness.h"
#include "match/harness/scenario.h"
#include "match/motion/computer_input.h"
#include "match/motion/locomotion.h"
#include "match/motion/match_pad_records.h"
#include "match/motion/motion_geometry.h"
#include "match/motion/motion_player.h"
#include "match/motion/sectors_and_lanes.h"
#include "motion_fixture.h"
#include "movement_world.h"

namespace {

constexpr std::uint8_t kCarrier = 7;

MatchPlayer& ball_player(int fps_kind = 0) {
  kvtest::reset_motion_world();
  kvtest::register_catalogue_base_banks();
  kvtest::reset_scenario(31, fps_kind);
  for (int id = 1; id <= 22; ++id)
    kvtest::place_player(static_cast<std::uint8_t>(id), id <= 11 ? -11000.0f : 11000.0f,
                         static_cast<float>((id % 11) * 700 - 3500));
  MatchPlayer& p = kvtest::place_player(kCarrier, 0.0f, 0.0f, 0);
  p.attack_angle = 0;
  p.job = 12;
  p.return_state = kNoActionState;
  reset_sector_lists();
  return p;
}

TEST(VirtualPad, WritesThePadRecordsDirectionBitsAndRunButton) {
  MatchPlayer& p = ball_player();
  g_ball_play.ball_owner = kCarrier;
  struct Case {
    std::uint16_t angle;
    std::uint8_t press;
    std::uint16_t snapped;
  };
  for (const Case& c : {Case{0x1800, 0, 0x2000}, Case{0x0fff, 1, 0x0000}, Case{0xf200, 0, 0x0000},
                        Case{0x9000, 1, 0xa000}, Case{0x5000, 0, 0x6000}}) {
    const std::uint32_t bits = set_wanted_direction(&p, c.angle, c.press);
    EXPECT_EQ(bits & 0xf0u, angle_to_pad_bits(c.snapped)) << std::hex << c.angle;
    EXPECT_EQ((bits & 0x800u) != 0, c.press != 0);
    EXPECT_EQ(p.command_bits, bits);
    // The pad records read it back as the snapped direction.
    EXPECT_EQ(pad_bits_to_angle(bits & 0xf0u), c.snapped);
    EXPECT_EQ(static_cast<std::uint32_t>(p.ai_saved_bits), bits);
    EXPECT_EQ(g_computer_players.side[0].preset_direction, c.snapped);
  }
  // Releasing: no direction, no buttons, nothing saved for the ball player.
  EXPECT_EQ(set_wanted_direction(&p, kReleasePad, 1), 0u);
  EXPECT_EQ(p.command_bits, 0u);
  EXPECT_EQ(p.ai_saved_bits, 0);
  EXPECT_EQ(g_computer_players.side[0].preset_press, 0);
  // A player without the ball player's job keeps nothing of it.
  p.job = 8;
  p.ai_saved_bits = 0x55;
  set_wanted_direction(&p, 0x4000, 0);
  EXPECT_EQ(p.ai_saved_bits, 0x55);
  // Standing on a loose ball in state 1 he is steered at the ball.
  g_ball_play.ball_owner = 0;
  p.action_state = 1;
  p.ball_angle = 0xc000;
  set_wanted_direction(&p, 0x0000, 0);
  EXPECT_EQ(pad_bits_to_angle(p.command_bits & 0xf0u), 0xc000);
}

TEST(VirtualPad, FreerSideTieTurnsLeft) {
  MatchPlayer& p = ball_player();
  p.facing = 0x2000;
  g_sector_pressure = {};
  turn_to_freer_side(&p);
  EXPECT_EQ(pad_bits_to_angle(p.command_bits & 0xf0u), 0xe000);  // facing - 0x4000
  g_sector_pressure.value[sector_of_angle(0xe000)] = 60;
  turn_to_freer_side(&p);
  EXPECT_EQ(pad_bits_to_angle(p.command_bits & 0xf0u), 0x6000);
}

TEST(BallPlayerInput, LowestSkillGivesNoDribbleDirection) {
  MatchPlayer& p = ball_player();
  g_ball_play.ball_owner = kCarrier;
  p.action_state = 11;
  p.command_bits = 0xff;
  g_computer_players.skill_setting = 0;
  run_ai_task(&p);
  EXPECT_EQ(p.command_bits, 0u);
}

TEST(BallPlayerInput, SideHoldSkipsTheInputAndClearsTheSavedBitsAtTheEnd) {
  MatchPlayer& p = ball_player();
  g_ball_play.ball_owner = kCarrier;
  p.action_state = 11;
  p.ai_saved_bits = 0x40;
  p.command_bits = 0x10;
  g_computer_players.side[0].hold_countdown = 2;
  g_computer_players.side[0].hold_parameter = 9;  // a running skill move that writes nothing
  run_ai_task(&p);
  EXPECT_EQ(p.command_bits, 0x10u);  // nothing computed
  EXPECT_EQ(p.ai_saved_bits, 0x40);
  run_ai_task(&p);
  EXPECT_EQ(g_computer_players.side[0].hold_countdown, 0);
  EXPECT_EQ(p.ai_saved_bits, 0);
}

TEST(BallPlayerInput, AMoveThatEndsItselfEndsTheHoldAtOnce) {
  MatchPlayer& p = ball_player();
  g_ball_play.ball_owner = kCarrier;
  p.action_state = 11;
  p.speed = 0;
  p.ai_saved_bits = 0x40;
  // The dash burst ends when its player stands: the counter it clears must
  // not wrap to 255 and keep him in the hold.
  g_computer_players.side[0].hold_countdown = 50;
  g_computer_players.side[0].hold_parameter = 7;
  run_ai_task(&p);
  EXPECT_EQ(g_computer_players.side[0].hold_countdown, 0);
  EXPECT_EQ(p.ai_saved_bits, 0);
}

TEST(BallPlayerInput, StateNineRepeatsOnlyTurnPressBits) {
  MatchPlayer& p = ball_player();
  g_ball_play.ball_owner = kCarrier;
  p.action_state = 9;
  p.command_bits = 0;
  p.ai_saved_bits = 0x40;
  run_ai_task(&p);
  EXPECT_EQ(p.command_bits, 0u);
  p.ai_saved_bits = 0x240;
  run_ai_task(&p);
  EXPECT_EQ(p.command_bits, 0x240u);
}

// The direct input hands a carrier near the ball to a task: the lay-off
// task when his ball must be cleared (and the flank task when he should
// cross).
struct HandOverCase {
  const char* name;
  float x, z;
  std::uint16_t facing;
  float opponent_x, opponent_z;
  std::int32_t speed;
  int expect_result;
  std::uint8_t expect_task;
};

// The carrier at the case's place with the ball at his feet, one opponent
// in the case's place and everybody else far away.
MatchPlayer& hand_over_scene(const HandOverCase& c, int fps_kind) {
  MatchPlayer& p = ball_player(fps_kind);
  for (int id = 1; id <= 22; ++id) kvtest::place_player(static_cast<std::uint8_t>(id), 0.0f, 0.0f).pass_readiness = 0;
  for (int id = 1; id <= 22; ++id)
    kvtest::place_player(static_cast<std::uint8_t>(id), id <= 11 ? -30000.0f : 30000.0f, static_cast<float>(id * 300));
  kvtest::place_player(kCarrier, c.x, c.z, c.facing);
  p.action_state = kActReceivePass;
  p.speed = c.speed;
  p.attack_angle = 0;
  p.wanted_angle = c.facing;
  p.ai_task = 0;
  p.job = 12;
  p.role = 5;
  g_computer_players.skill_level = 3;
  g_ball_play.ball_owner = kCarrier;
  g_ball_play.out_of_possession[1] = 1;
  set_game_state(1, kSituationOpenPlay);
  // An opponent stands in his way (or, standing, shuts the lanes ahead).
  MatchPlayer& o = kvtest::place_player(14, c.opponent_x, c.opponent_z, 0x8000);
  o.action_state = 0;
  g_active_player_pair[0] = {kCarrier, 255};
  g_active_player_pair[1] = {14, 255};
  kvtest::place_ball(c.x + 60.0f, kBallRestHeight, c.z);
  for (int i = 0; i < prediction_length(); ++i) {  // the ball rests at his feet
    g_ball.prediction.x[i] = g_ball.m.x;
    g_ball.prediction.y[i] = g_ball.m.y;
    g_ball.prediction.z[i] = g_ball.m.z;
  }
  kvtest::refresh_player_geometry();
  reset_sector_lists();
  evaluate_direction_sectors(&p);
  return p;
}

class DribbleHandOver : public ::testing::TestWithParam<std::tuple<HandOverCase, int>> {};

TEST_P(DribbleHandOver, SetsTheTaskItsTestChooses) {
  const auto& [c, fps_kind] = GetParam();
  MatchPlayer& p = hand_over_scene(c, fps_kind);
  EXPECT_EQ(ai_dribble_input(&p), c.expect_result) << c.name;
  EXPECT_EQ(p.ai_task, c.expect_task) << c.name;
}

// A carrier standing on the ball with the way ahead shut (an opponent 2000
// ahead, outside 1536) gets a task and hands the frame to it; on the next
// frames, still standing, his task keeps running where it stands rather
// than being chosen again or skipped.
TEST(DribbleInput, AStandingCarrierWithTheWayShutHandsEveryFrameToHisTask) {
  for (int fps_kind : {0, 1}) {
    MatchPlayer& p = hand_over_scene({"Standing", 0.0f, 0.0f, 0, 2000.0f, 0.0f, 0, 2, 0}, fps_kind);
    // His side plays the carrying plan 2 (a side with no plan yet, as after
    // a reset, gives no task from its plan).
    g_computer_players.side[0].attack_plan = 2;
    EXPECT_EQ(ai_dribble_input(&p), 2) << fps_kind;
    ASSERT_NE(p.ai_task, 0) << fps_kind;
    const std::int32_t task = p.ai_task;
    p.ai_subtask = 2;
    for (int f = 0; f < 3; ++f) {
      EXPECT_EQ(ai_dribble_input(&p), 2) << fps_kind << " frame " << f;
      EXPECT_EQ(p.ai_task, task) << fps_kind;
      EXPECT_EQ(p.ai_subtask, 2u) << fps_kind;
    }
  }
  // The same man waiting for a ball that is not his yet (nobody holds it)
  // gets no task and stands.
  for (int fps_kind : {0, 1}) {
    MatchPlayer& p = hand_over_scene({"Waiting", 0.0f, 0.0f, 0, 2000.0f, 0.0f, 0, 1, 0}, fps_kind);
    g_ball_play.ball_owner = 0;
    EXPECT_EQ(ai_dribble_input(&p), 1) << fps_kind;
    EXPECT_EQ(p.ai_task, 0) << fps_kind;
  }
}

const HandOverCase kHandOvers[] = {
    // Deep in his own box, an opponent at 700 and nobody ready for a pass:
    // the ball must be cleared.
    {"ClearDeepInOwnBox", -9500.0f, 0.0f, 0, -8800.0f, 0.0f, 2000, 2, 12},
    // The same man at midfield: nothing to clear, no task from the input.
    {"NothingToClearAtMidfield", 0.0f, 0.0f, 0, 700.0f, 0.0f, 2000, 1, 0},
};

std::string hand_over_name(const ::testing::TestParamInfo<std::tuple<HandOverCase, int>>& info) {
  return std::string(std::get<0>(info.param).name) + (std::get<1>(info.param) == 0 ? "At60" : "At50");
}

INSTANTIATE_TEST_SUITE_P(BothRates, DribbleHandOver,
                         ::testing::Combine(::testing::ValuesIn(kHandOvers), ::testing::Values(0, 1)), hand_over_name);

// Done when: a computer player on the ball dribbles away from a closing
// opponent. The dribble state's own handler is not built yet, so the test
// steps the figure by the locomotion toward the direction his virtual pad
// gives each frame, the ball kept at his feet; the positioning dispatcher
// makes him the ball player (job 12) and runs his input.
class DribbleAway : public ::testing::TestWithParam<int> {};

TEST_P(DribbleAway, CarrierRunsAwayFromTheClosingOpponent) {
  ball_player(GetParam());
  MatchPlayer& p = kvtest::standing_figure(kCarrier, -2000.0f, 0.0f, 0);
  p.role = 10;
  p.attack_angle = 0;
  g_computer_players.skill_setting = 3;
  p.action_state = 11;
  p.job = 0;
  p.control_kind = 2;  // a computer-driven player is the side's ball player
  g_ball_play.ball_owner = kCarrier;
  g_ball_play.out_of_possession[1] = 1;
  set_game_state(1, kSituationOpenPlay);
  // The opponent comes straight at him from ahead.
  MatchPlayer& o = kvtest::place_player(14, 0.0f, 0.0f, 0x8000);
  g_active_player_pair[0] = {kCarrier, 255};
  g_active_player_pair[1] = {14, 255};
  const int frames = scaled_frames(180);
  float nearest = 1.0e9f;
  float start_gap = 0.0f;
  int directed = 0;
  for (int f = 0; f < frames; ++f) {
    // The opponent closes at a jog.
    const std::uint16_t chase = angle_to_point(o.x, o.z, p.x, p.z);
    o.vx = static_cast<float>(dir_step_x(chase, 12));
    o.vz = static_cast<float>(dir_step_z(chase, 12));
    o.x += o.vx;
    o.z += o.vz;
    kvtest::place_ball(p.x + static_cast<float>(dir_step_x(p.facing, 96)), kBallRestHeight,
                       p.z + static_cast<float>(dir_step_z(p.facing, 96)));
    kvtest::refresh_player_geometry();
    if (f == 0) start_gap = std::sqrt((o.x - p.x) * (o.x - p.x) + (o.z - p.z) * (o.z - p.z));
    g_match_frame.frame_counter += 1;
    run_positioning_job(&p);
    EXPECT_EQ(p.job, 12);
    advance_motion(motion_player_of(p));
    const std::uint16_t d = pad_bits_to_angle(p.command_bits & 0xf0u);
    if (d != 0xffff) {
      ++directed;
      update_locomotion(&p, d, d, 6400 - 12 * p.fatigue, 4096);
    } else {
      brake_player(&p, 256);
    }
    kvtest::tick_countdowns(p);
    move_player_by_speed(&p);
    nearest = std::fmin(nearest, std::sqrt((o.x - p.x) * (o.x - p.x) + (o.z - p.z) * (o.z - p.z)));
  }
  EXPECT_GT(directed, frames / 2) << "the virtual pad gave no direction";
  // He never let the opponent reach him; standing still he would have been
  // caught by now.
  EXPECT_GT(nearest, 600.0f);
  const float end_gap = std::sqrt((o.x - p.x) * (o.x - p.x) + (o.z - p.z) * (o.z - p.z));
  EXPECT_GT(end_gap, start_gap - 12.0f * static_cast<float>(frames) + 600.0f);
  // He went sideways or back, away from the opponent's line: not forward
  // into him.
  EXPECT_TRUE(std::fabs(p.z) > 1000.0f || p.x < -2000.0f) << p.x << "," << p.z;
}

INSTANTIATE_TEST_SUITE_P(BothRates, DribbleAway, ::testing::Values(0, 1));

}  // namespace
