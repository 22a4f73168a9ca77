/*
 * Runs one frame of a player's run to a ball he does not hold. It first checks whether the run is
 * over, then takes a target from the predicted ball path, or the ball itself when close, and steps
 * toward it.
 */
#include "match/actions/run_to_ball.h"

#include <cmath>

#include "match/actions/ball_chase.h"
#include "match/actions/ball_views.h"
#include "match/actions/squared_distance.h"
#include "match/core/active_player_pair.h"
#include "match/core/ball.h"
#include "match/core/loose_ball.h"
#include "match/core/match_frame.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"

namespace {
constexpr std::uint8_t kStandingContact = 1;
constexpr std::uint8_t kEasingOffState = 24;
constexpr std::uint8_t kOnBallState = 1;
}  // namespace

void player_state_27_update(MatchPlayer* p) {
  const std::uint8_t owner = g_ball_play.ball_owner;
  const std::uint8_t controller = g_ball_play.ball_controller;
  if (owner == p->id || controller == p->id) {
    p->action_state = kOnBallState;
    p->sub_state = 0;
    return;
  }
  // An owner of 0 skips the side test, so a free ball or one held by a teammate does not end the
  // run, while an opponent's does.
  if (get_game_state(1) != kSituationOpenPlay || g_active_player_pair[p->side & 1].active != p->id ||
      (owner != 0 && side_of_id(owner) != p->side)) {
    p->action_state = kEasingOffState;
    p->sub_state = 0;
    return;
  }
  // The prediction cursor is shared, and loading the view or predicting the path can move it, so
  // it is saved here and put back once the target has been read.
  const float cx = g_ball.sim.x, cy = g_ball.sim.y, cz = g_ball.sim.z;
  const std::uint8_t cf = g_ball.target_frame;
  if (!load_player_ball_view(p, p)) {
    predict_ball_path(0.0f, 0);
    refresh_player_ball_view(p);
  }
  // Near the ball he runs at the ball itself.
  float tx = g_ball.sim.x, tz = g_ball.sim.z;
  if (p->ball_dist < 512) {
    tx = g_ball.m.x;
    tz = g_ball.m.z;
  }
  g_ball.sim.x = cx;
  g_ball.sim.y = cy;
  g_ball.sim.z = cz;
  g_ball.target_frame = cf;
  const std::int32_t d = static_cast<std::int32_t>(std::sqrt(static_cast<double>(squared_distance(p->x, p->z, tx, tz))));
  run_step_toward(p, angle_to_point(p->x, p->z, tx, tz), p->ball_angle, pace_cap(p, 6400), d + 256);
  p->contact_kind = kStandingContact;
}
