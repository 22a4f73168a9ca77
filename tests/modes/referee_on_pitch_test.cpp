// The referee in the running game: two generated clubs played through the
// shell to the kick-off and into play. He takes the field with the teams,
// stands at his place while the kick-off waits, is shown and posed, and
// follows play once it runs.
#include <gtest/gtest.h>

#include <cmath>

#include "graphics/characters/character_model.h"
#include "match/core/match_frame.h"
#include "match/core/match_player.h"
#include "match/core/referee_model.h"
#include "match/motion/motion_player.h"
#include "support/shell_run.h"

namespace {

bool kick_off_whistled() {
  // The kick-off's last step: everyone stands in his place until the taker
  // plays the ball.
  constexpr std::uint8_t kKickOffRunning = 16;
  return get_game_state(0) == kPhasePlay && get_game_state(1) == kSituationKickOff &&
         get_game_state(2) == kKickOffRunning;
}

TEST(RefereeOnPitch, TakesTheFieldIsShownAndFollowsPlay) {
  kvtest::ShellRun shell;
  kvtest::ShellRunStop stop{shell};
  ASSERT_TRUE(kvtest::run_to_generated_match(shell, 64, 65));
  for (int i = 0; i < 1800 && !kick_off_whistled(); ++i) shell.frames(1);
  ASSERT_TRUE(kick_off_whistled());
  ASSERT_TRUE(referee_in_use());
  MatchPlayer& r = g_match_players.slots[0];
  const MotionPlayer* mp = motion_player_of(r);
  ASSERT_NE(mp, nullptr);
  EXPECT_EQ(mp->active, 1) << "the referee's motion player is inactive";
  EXPECT_FALSE(r.x == 0.0f && r.z == 0.0f) << "the referee stands on the centre spot";

  // He is drawn: his character model is shown, built and not culled, and
  // the motion he plays poses it.
  const CharacterModel* model = charmodel_of(r.motion_slot);
  ASSERT_NE(model, nullptr);
  EXPECT_EQ(model->visible, 1);
  EXPECT_EQ(model->state, 2);
  EXPECT_EQ(model->culled, 0);
  EXPECT_EQ(mp->model_visible, 1);
  EXPECT_NE(mp->motion_id, 0xffff);

  // Play runs: he follows it.
  for (int i = 0; i < 600 && get_game_state(1) != kSituationOpenPlay; ++i) shell.frames(1);
  ASSERT_EQ(get_game_state(1), kSituationOpenPlay);
  const float x0 = r.x, z0 = r.z;
  shell.frames(300);
  EXPECT_EQ(mp->active, 1);
  EXPECT_GT(std::hypot(r.x - x0, r.z - z0), 256.0f) << "the referee stands still while play runs";
}

}  // namespace
