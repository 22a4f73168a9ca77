// A throw-in in the running game: two generated clubs played through the
// shell into play, then the ball sent out over a touch line for a side the
// computer plays. The whistle's pause, the fade, the walk to the places
// played while the screen is black, the referee's place, the taker with
// the ball over his head and the computer's throw, as the window plays
// them frame by frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "core/fade.h"
#include "match/core/action_codes.h"
#include "match/core/ball.h"
#include "match/core/controlled_players.h"
#include "match/core/match_flow.h"
#include "match/core/match_frame.h"
#include "match/core/match_player.h"
#include "match/core/out_of_play.h"
#include "match/core/pitch.h"
#include "match/core/sim_rate.h"
#include "match/motion/motion_packs.h"
#include "match/motion/motion_player.h"
#include "match/setpieces/restart_walk_fields.h"
#include "match/setpieces/restarts.h"
#include "support/shell_run.h"

namespace {

constexpr std::uint8_t kStepWalk = 9, kStepLive = 13;
constexpr int kHoldOverheadKind = 71, kHoldLoopKind = 72;
// The head of a figure of middle height over the ground.
constexpr float kHeadHeight = 400.0f;

bool in_open_play() { return get_game_state(0) == kPhasePlay && get_game_state(1) == kSituationOpenPlay; }

// The ball out over the touch line at (x, 8800), last touched by a player
// of the other side: `side` throws in.
void ball_out_for(int side, float x) {
  const std::uint8_t toucher = side == 0 ? 16 : 5;
  g_ball.prev_x = x;
  g_ball.prev_z = 8736.0f;
  g_ball.m.x = x;
  g_ball.m.z = 8800.0f;
  record_ball_touch(toucher);
  g_match_flow.out_toucher = toucher;
}

TEST(ThrowInWindow, TheWhistlePauseFadeWalkTakerAndComputersThrow) {
  kvtest::ShellRun shell;
  kvtest::ShellRunStop stop{shell};
  ASSERT_TRUE(kvtest::run_to_generated_match(shell, 64, 65));
  for (int i = 0; i < 3000 && !in_open_play(); ++i) shell.frames(1);
  ASSERT_TRUE(in_open_play()) << "play never ran";
  shell.frames(60);
  ASSERT_TRUE(in_open_play());
  // The side whose players no pad drives.
  const int side = is_pad_controlled(&g_match_players.slots[7]) ? 1 : 0;
  ASSERT_FALSE(is_pad_controlled(&g_match_players.slots[side == 0 ? 7 : 18])) << "both sides are driven by pads";
  const int fps = g_sim_rate.sim_fps;
  ASSERT_TRUE(screen_shown());
  ball_out_for(side, 3000.0f);
  ASSERT_GT(handle_ball_out(), 0);
  ASSERT_EQ(get_game_state(1), kSituationThrowIn);
  const std::uint8_t taker = g_match_flow.restart_taker;
  ASSERT_TRUE(is_player_id(taker));
  EXPECT_EQ(side_of_id(taker), side);

  // The whistle's pause: the screen stays shown for 1.5 s, then fades.
  int shown = 0;
  while (screen_shown() && shown < 5 * fps) {
    shell.frames(1);
    ++shown;
  }
  EXPECT_NEAR(shown, fps / 2 + fps, 3) << "the pause before the fade";

  // The walk while the screen is black: at most 128 simulated frames in one
  // logic frame, and nobody moves farther in a simulated frame than a
  // sprint carries him.
  MatchPlayer& referee = g_match_players.slots[0];
  int most = 0;
  float fastest = 0.0f;
  float referee_first = -1.0f, referee_last = -1.0f;
  std::uint32_t frame = g_match_frame.frame_counter;
  float last_x[23], last_z[23];
  auto remember = [&] {
    for (int id = 0; id <= 22; ++id) last_x[id] = g_match_players.slots[id].x, last_z[id] = g_match_players.slots[id].z;
  };
  remember();
  for (int i = 0; i < 40 * fps && get_game_state(1) == kSituationThrowIn && get_game_state(2) < kStepLive; ++i) {
    const bool walking = get_game_state(2) == kStepWalk;
    shell.frames(1);
    const int step = static_cast<int>(g_match_frame.frame_counter - frame);
    frame = g_match_frame.frame_counter;
    most = std::max(most, step);
    if (walking && step > 0 && get_game_state(2) == kStepWalk) {
      for (int id = 1; id <= 22; ++id) {
        const MatchPlayer& p = g_match_players.slots[id];
        if (std::fabs(p.x) > 20000.0f || std::fabs(last_x[id]) > 20000.0f) continue;  // parked off the pitch
        fastest = std::max(fastest, std::hypot(p.x - last_x[id], p.z - last_z[id]) / static_cast<float>(step));
      }
      referee_last = std::hypot(referee.x - referee.target_x, referee.z - referee.target_z);
      if (referee_first < 0.0f) referee_first = referee_last;
    }
    remember();
  }
  ASSERT_EQ(get_game_state(2), kStepLive) << "the throw-in was not set up";
  EXPECT_LE(most, 128) << "the fast-forward ran more than 128 frames in one logic frame";
  EXPECT_LT(fastest, 48.0f * 60.0f / static_cast<float>(fps)) << "a player jumped during the walk";
  // The referee walks toward his place while the screen is black and
  // stands on it, facing the spot, once the throw-in is set up.
  // His place follows the taker's spot: a referee who starts the walk
  // near it may fall behind it while the taker walks, so the walk toward it
  // is checked only when he starts well away.
  if (referee_first > 1024.0f) {
    EXPECT_LT(referee_last, referee_first - 512.0f) << "the referee did not walk toward his place";
  }
  EXPECT_LT(std::hypot(referee.x - referee.target_x, referee.z - referee.target_z), 2.0f);
  const float s = side == 0 ? 1.0f : -1.0f;
  const float spot_x = player_by_id(taker).x;
  EXPECT_NEAR(referee.target_x, s * spot_x <= 768.0f ? spot_x + s * (std::fabs(spot_x) / 10 + 2048.0f) : spot_x - s * 1280.0f, 16.0f);

  // The taker holds the ball over his head outside the line until the
  // computer throws.
  const MatchPlayer& t = player_by_id(taker);
  bool held = false;
  // The throw starts when the taker's buttons are pressed (the restart
  // then counts as taken): what he saw of his receiver at that frame.
  std::uint8_t receiver = kNoPlayer;
  std::int32_t receiver_speed = 0, previous_speed = 0, started_at = -1;
  for (int i = 0; i < 10 * fps && !in_open_play(); ++i) {
    if (is_player_id(t.receiver)) previous_speed = player_by_id(t.receiver).speed;
    shell.frames(1);
    if (started_at < 0 && g_match_flow.restart_kind == kRestartKindTaken) {
      started_at = g_restart_wait.situation_frames;
      receiver = t.receiver;
      if (is_player_id(receiver)) receiver_speed = player_by_id(receiver).speed;
    }
    if (t.action_state != kActThrowIn || g_ball_play.ball_owner != taker) continue;
    held = true;
    const MotionPlayer* mp = motion_player_of(t);
    ASSERT_NE(mp, nullptr);
    if (t.sub_state == 5) {
      const int kind = kind_for_motion(mp->motion_id);
      EXPECT_TRUE(kind == kHoldOverheadKind || kind == kHoldLoopKind) << "motion " << mp->motion_id;
      EXPECT_LT(g_ball.m.y, -kHeadHeight) << "the ball is not held over his head";
    }
    EXPECT_GT(std::fabs(t.z), kTouchLineZ) << "the taker stands inside the line";
  }
  ASSERT_TRUE(in_open_play()) << "the throw-in was not taken";
  EXPECT_TRUE(held);
  EXPECT_EQ(g_ball.state, kBallThrownIn);
  EXPECT_EQ(g_ball_play.touch_ids[0], taker);
  // The computer holds the ball at least half a second before he throws;
  // before 3 s only to a receiver who has stopped running.
  ASSERT_GE(started_at, 0) << "the throw never started";
  EXPECT_GT(started_at, fps / 2) << "thrown at once";
  if (started_at <= 3 * fps) {
    ASSERT_TRUE(is_player_id(receiver)) << "thrown before 3 s without a receiver, at frame " << started_at;
    EXPECT_LT(std::min(receiver_speed, previous_speed), 1665) << "thrown before 3 s to a running receiver";
  }
}

}  // namespace
