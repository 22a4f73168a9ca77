// The ball services around the receiving states (see the header).
//
// active_player_ball_check, in open play, for the first player T of his
// side's active pair: the second player S, when he stands within 1024 of T,
// is a computer player in the support state (7) and is not escorting
// already, either
//   - keeps clear of T with the keep-clear cycle (step 17 around T) when he
//     is more than 512 from T and at least 385 from the ball, or
//   - runs with him: action state 69 with `receiver` T, the escort mode of
//     the call, T's action state, and for mode 1 the ball's work point with
//     the direction from it to S; the keep-clear placement around T gives
//     his first point.
// Players in other states are left to their own states.
//
// touch_ball_for_motion plays the carrier's touch with the carry's knock on
// (its reach and cooldown are the contact frame's gate). motion_contact_kind
// keeps the contact kind the state has set: the per-motion table of the
// receiving touches is not kept by this game yet.
#include "match/actions/receive/ball_touch_services.h"

#include "match/actions/shared/action_local.h"
#include "match/actions/carry/ball_carry.h"
#include "match/actions/off_ball/escort_run.h"
#include "match/actions/receive/meeting_fields.h"
#include "match/actions/off_ball/positioning_services.h"
#include "match/core/action_codes.h"
#include "match/core/active_player_pair.h"
#include "match/core/controlled_players.h"
#include "match/core/neighbour_calls.h"

using namespace action_local;

namespace {

constexpr std::uint32_t kEscortReachSq = 1024u * 1024u;
constexpr std::uint32_t kCloseEscortSq = 512u * 512u;
constexpr std::uint32_t kNearBall = 385;
constexpr std::uint8_t kKeepClearAround = 17;

}  // namespace

void active_player_ball_check(MatchPlayer* p, int mode) {
  if (!ball_in_play()) return;
  const ActivePlayerPair& pair = g_active_player_pair[p->side & 1];
  if (pair.active != p->id) return;
  MatchPlayer* s = pair.second == 0 ? nullptr : player_if_any(pair.second);
  if (!s || s == p || s->side != p->side || s->action_state != kActMoveToTarget || is_pad_controlled(s)) return;
  const std::uint32_t d2 = dist_sq_int(p->x, p->z, s->x, s->z);
  if (d2 > kEscortReachSq) return;
  if (d2 > kCloseEscortSq && s->ball_dist >= kNearBall) {
    s->mark_step = kKeepClearAround;
    s->marked_player = p->id;
    return;
  }
  enter_state(s, kActEscortRun, kSubEntry);
  s->receiver = p->id;
  escort_fields::escort_mode(s) = static_cast<std::uint8_t>(mode == 1 ? 1 : 0);
  escort_fields::escorted_state(s) = p->action_state;
  if (mode == 1) {
    escort_fields::escort_point_x(s) = static_cast<std::int32_t>(g_ball.sim.x);
    escort_fields::escort_point_z(s) = static_cast<std::int32_t>(g_ball.sim.z);
    meeting_fields::play_angle(s) = angle_to_point(g_ball.sim.x, g_ball.sim.z, s->x, s->z);
  }
  mark_target_position(s, p->id);
}

int touch_ball_for_motion(MatchPlayer* p, std::uint16_t direction) {
  if (g_ball_play.ball_owner != p->id) return 0;
  return knock_ball_on(p, direction);
}

void motion_contact_kind(MatchPlayer*) { note_neighbour_call("motion_contact_kind"); }
