/*
 * Starts the turn onto a ball close to a running player. The tests work from the ball's predicted
 * height after K frames, the angles between him and the ball, and the reach of motion 802. Only
 * when the last has passed is the motion started and his direction, speed and state written.
 */
#include "match/actions/running_touches.h"

#include "match/actions/ability_scaling.h"
#include "match/actions/action_local.h"
#include "match/actions/all_players.h"
#include "match/actions/meeting_fields.h"
#include "match/actions/meeting_start.h"
#include "match/actions/return_states.h"
#include "match/actions/touch_services.h"
#include "match/motion/match_pad_records.h"
#include "match/motion/movement_routines.h"

using namespace action_local;
using namespace meeting_fields;

namespace {
constexpr std::uint16_t kTurnTouchMotion = 802;
constexpr int kTurnTouchStartFrame = 2;
}  // namespace

bool try_start_turn_touch(MatchPlayer* p) {
  const int K = frames_to_cover(4.0f, player_motion_rate(p));
  const std::uint8_t owner = g_ball_play.ball_owner;
  const std::uint16_t bd = g_ball.m.direction;
  const std::uint16_t J = p->ball_angle;
  // 1-4.
  if (owner == p->id && gap(p->facing, bd) >= 32) return false;
  if (g_ball_play.ball_controller == p->id) return false;
  if (!(static_cast<float>(scale_by_ability(p, -96)) < pred_y(K))) return false;
  if (owner == 0 && p->speed < g_ball.m.speed) return false;
  if (owner == p->id && g_player_frame.current_direction_bits != 0 && gap(p->facing, pad_direction(p)) >= 14)
    return false;
  // 5. The ball at his feet, a little aside.
  std::uint16_t c = choose_ball_chase_direction(p, K, p->facing);
  const std::uint32_t l = gap(p->facing, J);
  const std::uint32_t bds = p->ball_dist_sq;
  // The nearer the ball is to straight ahead, the closer it must be: about 25 units for a gap
  // under 24, 64 units under 32 and 96 units under 56. From 56 on, distance no longer matters
  // here.
  if (bds >= 640 && l < 56 && (l < 32 || bds >= 9216) && (l < 24 || bds >= 4096)) return false;
  // 6, 7.
  const int m = static_cast<std::uint16_t>(J - p->facing) <= 0x8000 ? 1 : 0;
  ContactReach r = contact_reach(p, kTurnTouchMotion, c, m, K);
  if (p->speed > 1024) {
    if (gap(p->facing, r.direction) >= 48) return false;
    const std::uint32_t w = gap(p->move_angle, r.direction);
    if (w >= 8) {
      c = shift_by_turn_from_move(p, r.direction, c, 4096);
      // The reach was worked out for the old c, so it is taken again after c is shifted, and the
      // speed test below uses the new one.
      r = contact_reach(p, kTurnTouchMotion, c, m, K);
    }
    if (w >= 24 || (owner == 0 && w >= 8)) return false;
  }
  // 8.
  if (r.speed > pace_limit(p, 6400)) return false;
  // 9.
  start_meeting_motion_at(p, kTurnTouchMotion, kTurnTouchStartFrame, m, K);
  reblend(p, 3);
  p->facing = c;
  p->move_angle = r.direction;
  p->speed = r.speed;
  ball_contact_mode(p) = 0;
  meet_choice_off(p) = 0;
  // This comes before enter_state, while action_state still holds the state he is leaving.
  remember_return_state(p);
  enter_state(p, 14, 48);
  return true;
}
