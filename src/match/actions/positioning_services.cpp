#include "match/actions/positioning_services.h"

#include <algorithm>
#include <cmath>

#include "match/actions/action_local.h"
#include "match/actions/action_states.h"
#include "match/actions/ball_carry.h"
#include "match/actions/kick_power.h"
#include "match/actions/player_services.h"
#include "match/actions/stopping.h"
#include "match/actions/turn_moves.h"
#include "match/core/abilities.h"
#include "match/core/controlled_players.h"
#include "match/core/match_frame.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/neighbour_calls.h"
#include "match/motion/locomotion.h"
#include "match/motion/motion_geometry.h"


bool start_press_chase(MatchPlayer*) {
  note_neighbour_call("start_press_chase");
  return false;
}

bool start_run_to_ball(MatchPlayer*) {
  note_neighbour_call("start_run_to_ball");
  return false;
}

void mark_target_position(MatchPlayer*, std::uint8_t) { note_neighbour_call("mark_target_position"); }

namespace {
using action_local::motion_of;
using action_local::reblend;
using action_local::start_motion;

constexpr std::uint32_t kSprintBit = 0x800;

// A speed cap written N: N less 12 for each point of fatigue.
std::int32_t fatigue_cap(const MatchPlayer* p, std::int32_t n) { return n - 12 * static_cast<std::int32_t>(p->fatigue); }

std::int32_t clamp_speed(std::int32_t v, std::int32_t lo, std::int32_t hi) { return v < lo ? lo : (v > hi ? hi : v); }

// Players refresh the bearing to the target and the watch angle on
// alternate frames, staggered by id: one bearing per player per frame.
bool watch_frame(const MatchPlayer* p) { return ((g_match_frame.frame_counter ^ p->id) & 1u) != 0; }

struct Bearings {
  std::uint16_t w;  // bearing to the target
  std::uint16_t o;  // watch angle
};

Bearings refresh_bearings(MatchPlayer* p) {
  if (watch_frame(p)) {
    p->aim_angle_c = p->ball_angle;
  } else {
    p->action_param_d = static_cast<std::int32_t>((static_cast<std::uint32_t>(p->action_param_d) & 0xffff0000u) |
                                                  bearing_to_target(p));
  }
  return {static_cast<std::uint16_t>(p->action_param_d & 0xffff), p->aim_angle_c};
}

// The wanted speed W of a fresh start.
void set_wanted_speed(MatchPlayer* p) {
  const std::int32_t top = fatigue_cap(p, 6400);
  p->action_param_a = (p->command_bits & kSprintBit) != 0 ? top : clamp_speed(p->action_param_a, fatigue_cap(p, 2816), top);
}

bool arrived(const MatchPlayer* p, std::uint32_t s) {
  const std::int64_t margin = static_cast<std::int64_t>(p->tackle_limit) + static_cast<std::int64_t>(p->speed) * p->speed / 3072;
  return static_cast<std::int64_t>(s) < margin;
}

// The target has moved far enough off for a standing player to set off.
bool target_moved_off(const MatchPlayer* p, std::uint32_t s) {
  return s >= 65537 && static_cast<float>(s) > 1.2f * static_cast<float>(p->tackle_limit);
}

void start_move(MatchPlayer* p) {
  p->sharpness = static_cast<std::uint8_t>(rescale_percent(action_local::ability(p, 84, 16), 20));
  p->touch_value = static_cast<std::uint8_t>(rescale_percent(action_local::ability(p, 88, 0), 50));
  p->aim_angle_c = p->ball_angle;
  const std::uint16_t w = bearing_to_target(p);
  p->action_param_d = static_cast<std::int32_t>((static_cast<std::uint32_t>(p->action_param_d) & 0xffff0000u) | w);
  p->wanted_angle = w;
  if (p->speed < 2048) p->move_angle = w;
  set_wanted_speed(p);
  p->y = 0;
  p->locomotion_timer = 0;
  p->wait_timer = 0;
  p->sub_state = 1;
}

// Sub-state 1: runs toward the target at the wanted speed, watching the
// ball, and stops turning toward it on arrival.
void moving(MatchPlayer* p, std::uint32_t s) {
  if ((p->command_bits & kSprintBit) != 0) p->action_param_a = fatigue_cap(p, 6400);
  const std::int32_t speed = clamp_speed(p->action_param_a, fatigue_cap(p, 4864), fatigue_cap(p, 6400));
  const Bearings b = refresh_bearings(p);
  p->wanted_angle = b.w;
  if (arrived(p, s)) {
    turn_and_stop_motion(p, b.o);
    p->sub_state = 11;
    return;
  }
  // Ease in over the last stretch so the stop does not slide past the target.
  const auto d = static_cast<std::int32_t>(sqrt_f(static_cast<float>(s)));
  update_locomotion(p, b.w, b.o, std::min(speed, 1024 + 4 * d), d);
}

// Sub-states 4 and 5: standing, turning to keep the ball in view; the run
// starts again once the target has moved off.
void standing(MatchPlayer* p, std::uint32_t s) {
  const Bearings b = refresh_bearings(p);
  if (p->sub_state == 4 && (motion_of(p) == 897 || motion_of(p) == 0)) p->sub_state = 5;
  reduce_player_speed(p, 1024);
  if (p->speed == 0) p->move_angle = p->facing;
  if (p->wait_timer == 0 && p->speed == 0 && target_moved_off(p, s)) {
    p->move_angle = b.w;
    p->sub_state = 12;
    return;
  }
  stand_in_place_update(p);
  p->facing = static_cast<std::uint16_t>(turn_angle_toward_scaled(b.o, p->facing, 0x400));
  if (p->speed == 0) p->move_angle = p->facing;
}
}  // namespace

std::uint16_t bearing_to_target(const MatchPlayer* p) { return angle_to_point(p->x, p->z, p->target_x, p->target_z); }

void move_to_target_tail(MatchPlayer* p) {
  if (action_local::keeper_possession()) return;
  if (turn_moves::is_claimant(p)) {
    p->chase_word_a = 0;
    start_ball_carry(p, 1);
    return;
  }
  if (get_game_state(1) != kSituationOpenPlay || player_control_level(p) == 0) return;
  if (p->speed == 0) {
    action_local::enter_state(p, 0, 0);
  } else if (p->control_kind == 0) {
    action_local::enter_state(p, 22, 0);
    p->state_bytes[4] = static_cast<std::uint8_t>(g_sim_rate.sim_fps / 2);
  } else {
    action_local::enter_state(p, 1, 0);
  }
}

void move_to_target_update(MatchPlayer* p) {
  note_neighbour_call("move_to_target_update");
  p->contact_kind = 2;
  const std::uint32_t s = action_local::dist_sq_int(p->x, p->z, p->target_x, p->target_z);
  p->return_state = kNoActionState;
  p->frame_guard_x = p->target_x;
  p->frame_guard_z = p->target_z;
  change_player_stamina(p, -100);
  switch (p->sub_state) {
    case 1:
      change_player_stamina(p, -100);
      moving(p, s);
      break;
    case 4:
    case 5:
      standing(p, s);
      break;
    case 10:
      change_player_stamina(p, -100);
      turn_and_stop_motion(p, p->ball_angle);
      p->sub_state = 11;
      break;
    case 11:
      change_player_stamina(p, -100);
      if (s > 0xFFFFF && stop_player_motion(p, 0)) {
        p->sub_state = 12;
      } else if (!stop_player_motion(p, 1) && target_moved_off(p, s) && motion_interruptible(p)) {
        reduce_player_speed(p, 1024);
        start_motion(p, 0, 0);
        reblend(p, 4);
        p->sub_state = 12;
      }
      break;
    default:
      p->chase_word_a = 128;
      [[fallthrough]];
    case 12:
      start_move(p);
      moving(p, s);
      break;
  }
  move_to_target_tail(p);
}
