// A person's dribble at speed in the running game: two generated clubs
// played through the shell into play, the keyboard's player given the ball
// in his own half with a defender of the computer's side standing in his
// way, and the keyboard's forward key held with the sprint. He runs with the
// ball in the running state at speed, pushing it on ahead of him, keeps it
// within his reach and goes past the defender with it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "match/core/action_codes.h"
#include "match/core/ball.h"
#include "match/core/controlled_players.h"
#include "match/core/controller_rows.h"
#include "match/core/loose_ball.h"
#include "match/core/match_frame.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/sim_rate.h"
#include "match/harness/match_harness.h"
#include "platform/dik_codes.h"
#include "support/shell_run.h"

namespace {

bool in_open_play() { return get_game_state(0) == kPhasePlay && get_game_state(1) == kSituationOpenPlay; }

// Every player but the two is moved far out on the far touch line's side
// of the pitch, out of the play for the few seconds the run lasts.
void clear_the_way(std::uint8_t runner, std::uint8_t defender, float x) {
  for (std::uint8_t id = 1; id <= 22; ++id) {
    if (id == runner || id == defender || is_keeper_id(id)) continue;
    MatchPlayer& p = g_match_players.slots[id];
    p.x = x + static_cast<float>(id) * 120.0f - 1300.0f;
    p.z = -7600.0f;
    p.speed = 0;
  }
}

// The shell runs on its steady clock: each step is one frame of play, so
// where the defender is placed and what the camera turns the keys to are
// the same on every run, however busy the machine.
TEST(DribbleWindow, APersonsPlayerDribblesAtSpeedPastADefenderWithTheBallInReach) {
  kvtest::ShellRun shell;
  shell.steady_clock = true;
  kvtest::ShellRunStop stop{shell};
  ASSERT_TRUE(kvtest::run_to_generated_match(shell, 64, 65));
  for (int i = 0; i < 3000 && !in_open_play(); ++i) shell.frames(1);
  ASSERT_TRUE(in_open_play()) << "play never ran";
  shell.frames(30);
  ASSERT_TRUE(in_open_play());

  // The keyboard (controller 0) takes a midfielder of the home side through
  // the first controller row, held on him.
  constexpr std::uint8_t runner = 7;
  MatchPlayer& p = player_by_id(runner);
  ControllerSlot& row = g_controller_slots.rows[0];
  row.mode = 0;
  row.controller_index = 0;
  row.team_index = p.team;
  row.first_player_id = runner;
  row.driven_player_id = runner;
  shell.frames(1);
  ASSERT_TRUE(is_pad_controlled(&p)) << "the keyboard does not drive him";
  const int side = p.side & 1;
  const float s = side == 0 ? 1.0f : -1.0f;
  const std::uint8_t defender = side == 0 ? 16 : 5;
  MatchPlayer& d = player_by_id(defender);

  // He stands in his own half, the ball at his feet. The keyboard's keys
  // point the way the match camera shows the pitch, which turns with the
  // play, so the defender is placed once he runs at speed: 1,500 ahead on
  // his line of run, 200 off it, facing him.
  const float x0 = -2400.0f * s, z0 = -3600.0f;
  p.x = x0;
  p.z = z0;
  p.facing = p.move_angle = 0x4000;
  p.speed = 0;
  p.action_state = kActStand;
  p.sub_state = 2;
  d.x = x0 + 200.0f;
  d.z = z0 + 2400.0f;
  d.facing = d.move_angle = 0xc000;
  d.speed = 0;
  d.action_state = kActStand;
  d.sub_state = 0;
  clear_the_way(runner, defender, x0);
  kvtest::place_ball(x0, kBallOnGroundHeight, z0 + 80.0f);
  record_ball_touch(runner);
  // He has had the ball at his feet a while: the pad counts at once.
  g_loose_ball.frames_since_touch = 120.0f;
  g_ball_play.ball_owner = runner;
  g_ball_play.ball_controller = runner;

  const int fps = g_sim_rate.sim_fps;
  shell.input.set_key(plat::kDikRight, true);
  shell.input.set_key(plat::kDikE, true);
  int at_speed = 0, pushes = 0, his = 0, uneven_steps = 0;
  float farthest = 0.0f, beyond = -1.0e9f;
  bool placed = false;
  float ux = 0.0f, uz = 0.0f;
  std::int32_t last_ball_speed = g_ball.m.speed;
  for (int f = 0; f < 8 * fps && in_open_play(); ++f) {
    const std::uint32_t frame = g_match_frame.frame_counter;
    shell.frames(1);
    if (g_match_frame.frame_counter != frame + 1) ++uneven_steps;
    const bool owns = g_ball_play.ball_owner == runner || g_ball_play.touch_ids[0] == runner;
    if (p.action_state == kActRunAtSpeed) {
      if (!placed) {
        placed = true;
        ux = static_cast<float>(dir_step_x(p.move_angle, 1024)) / 1024.0f;
        uz = static_cast<float>(dir_step_z(p.move_angle, 1024)) / 1024.0f;
        d.x = p.x + 1500.0f * ux - 200.0f * uz;
        d.z = p.z + 1500.0f * uz + 200.0f * ux;
        d.facing = d.move_angle = static_cast<std::uint16_t>(p.move_angle + 0x8000);
        d.speed = 0;
        d.action_state = kActStand;
        d.sub_state = 0;
      }
      ++at_speed;
      if (g_ball_play.touch_ids[0] == runner && g_ball.m.speed > last_ball_speed + 512) ++pushes;
    }
    last_ball_speed = g_ball.m.speed;
    if (!owns) continue;
    ++his;
    farthest = std::max(farthest, std::hypot(g_ball.m.x - p.x, g_ball.m.z - p.z));
    if (placed) beyond = std::max(beyond, (p.x - d.x) * ux + (p.z - d.z) * uz);
    if (beyond > 512.0f) break;
  }
  shell.input.release_all_keys();
  std::printf("%d Hz: %d frames at speed, %d pushes, %d frames his, ball at most %.0f away, %.0f beyond the defender\n",
              fps, at_speed, pushes, his, farthest, beyond);
  EXPECT_EQ(uneven_steps, 0) << "a step did not run exactly one frame of play";
  EXPECT_GE(at_speed, fps) << "he never ran at speed with the ball";
  EXPECT_GE(pushes, 2) << "no pushes of the ball at speed";
  EXPECT_LT(farthest, 640.0f) << "the ball ran out of his reach";
  EXPECT_GT(beyond, 512.0f) << "he did not get past the defender with the ball";
}

}  // namespace
