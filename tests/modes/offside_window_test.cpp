// An offside in the running game: two generated clubs played through the
// shell into play, then an offside called against the side a pad plays.
// The ball runs out during the whistle's pause while the offender is still
// on the ground, so the assistant's flag scene plays: the referee's figure
// stands as the assistant on the touch line level with the offside, facing
// across the pitch, and then the computer's side takes the indirect free
// kick and play runs again, as the window plays it frame by frame.
#include <gtest/gtest.h>

#include <cmath>

#include "match/core/action_codes.h"
#include "match/core/ball.h"
#include "match/core/match_flow.h"
#include "match/core/match_frame.h"
#include "match/core/match_player.h"
#include "match/core/pitch.h"
#include "match/core/sim_rate.h"
#include "match/harness/scenario.h"
#include "match/scenes/flag_scenes.h"
#include "support/shell_run.h"

namespace {

constexpr std::uint8_t kFlagScene = 23;
constexpr std::uint16_t kAssistantSubState = 16;

bool in_open_play() { return get_game_state(0) == kPhasePlay && get_game_state(1) == kSituationOpenPlay; }

TEST(OffsideWindow, TheFlagSceneStandsTheAssistantOnTheTouchLineThenTheIndirectFreeKick) {
  kvtest::ShellRun shell;
  kvtest::ShellRunStop stop{shell};
  // The computer's side is given the free kick: the offender plays for the
  // side a pad drives.
  const int side = kvtest::run_generated_match_into_play(shell);
  ASSERT_GE(side, 0) << "play never ran, or pads drive both sides";
  ASSERT_TRUE(in_open_play());
  const int fps = g_sim_rate.sim_fps;
  const int first = side == 0 ? 1 : 12, other = side == 0 ? 12 : 1;
  const auto offender = static_cast<std::uint8_t>(other + 9), defender = static_cast<std::uint8_t>(first + 3);
  const float offside_x = g_match_players.slots[first].x < 0.0f ? -4000.0f : 4000.0f;
  kvtest::call_offside_at(offender, defender, offside_x, 1200.0f);
  shell.frames(1);
  ASSERT_EQ(get_game_state(1), kSituationOffside);

  // Play ran on after the whistle: the ball rolls out over the touch line
  // while the offender still lies where he fell.
  MatchPlayer& o = g_match_players.slots[offender];
  o.action_state = kActDown;
  o.sub_state = 0;
  g_ball.prev_x = g_ball.m.x = offside_x;
  g_ball.prev_z = 8736.0f;
  g_ball.m.z = 9400.0f;
  shell.frames(1);
  ASSERT_EQ(get_game_state(1), kFlagScene) << "no flag scene for the ball gone out in the pause";

  const MatchPlayer& referee = g_match_players.slots[0];
  bool assistant = false, free_kick = false, indirect = false, taker = false;
  float ax = 0.0f, az = 0.0f;
  std::uint16_t facing = 0;
  int frames = 0;
  for (; frames < 90 * fps && !(free_kick && in_open_play()); ++frames) {
    shell.frames(1);
    if (!assistant && get_game_state(1) == kFlagScene && referee.action_state == kActOffsideFlagScene &&
        referee.sub_state == kAssistantSubState) {
      assistant = true;
      ax = referee.x;
      az = referee.z;
      facing = referee.facing;
    }
    if (get_game_state(1) == kSituationFreeKick) {
      if (!free_kick) {
        EXPECT_TRUE(assistant) << "the free kick came before the assistant stood";
      }
      free_kick = true;
      indirect = indirect || g_match_flow.indirect_free_kick == 1;
      for (int id = first; id < first + 11; ++id) taker |= g_match_players.slots[id].action_state == kActFreeKick;
    }
  }
  ASSERT_TRUE(assistant) << "the assistant never stood";
  const AssistantSpot spot = assistant_spot(offside_x);
  EXPECT_FLOAT_EQ(ax, offside_x) << "level with the offside";
  EXPECT_GT(std::fabs(az), kTouchLineZ) << "on the touch line";
  EXPECT_FLOAT_EQ(az, spot.z);
  EXPECT_EQ(facing, spot.facing) << "facing across the pitch";
  EXPECT_TRUE(free_kick) << "no free kick after the scene";
  EXPECT_TRUE(indirect) << "the free kick was not indirect";
  EXPECT_TRUE(taker) << "the computer's side took no free kick";
  EXPECT_TRUE(in_open_play()) << "play did not run again within 90 s";
}

}  // namespace
