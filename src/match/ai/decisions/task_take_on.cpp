// Task 4, the take-on: the player runs at goal along the freest of three
// goalward directions (straight at goal, toward the near touch line, or
// inward near the box), shoots when the shot decision says so, hands over
// to the flank attack when team-mates wait in the box, passes when he has
// to turn, and turns back when the box ahead is crowded. While it runs the
// side's take-on flag is up.
//
//   1  look for a run, a move or a pass, then find the goalward way
//   2  run along it, with a dash when it is free
//   3  turn back toward his own goal
//   4  turn again toward goal inside the box
#include "match/ai/decisions/ai_task_handlers.h"
#include "match/ai/decisions/attack_task_calls.h"
#include "match/ai/decisions/attack_task_local.h"
#include "match/ai/decisions/decision_fields.h"
#include "match/ai/decisions/shot_decision.h"
#include "match/ai/decisions/shot_task_routines.h"
#include "match/core/match_random.h"
#include "match/core/pitch.h"
#include "match/core/pitch_zones.h"
#include "match/motion/computer_input.h"

using namespace attack_task;
using namespace decision_fields;

namespace {

constexpr float kMidfieldX = 6732.5f;
constexpr std::int32_t kCentralZ = 2344, kDashX = 10265, kTurnInX = 12825, kLineX = 12441, kLineWideX = 12697;
constexpr std::uint8_t kStartPressure = 95;

std::uint16_t turn_back_direction(const MatchPlayer* p) {
  std::uint16_t t = a16(turn_angle_toward(p->goal_angle, p->own_goal_angle, 0x2000));
  if (direction_sector_value(p->own_goal_angle) < direction_sector_value(t)) t = p->own_goal_angle;
  return t;
}

void dribble_tail(MatchPlayer* p) {
  const SideAiState& s = side_ai(p);
  if (choose_dribble_direction(p) == kNoAngle) {
    if (in_attacking_box(p)) ai_set_subtask(p, 4);
    else ai_set_task(p, kTaskCarry);
    return;
  }
  set_wanted_direction(p, s.preset_direction, s.preset_press);
}

}  // namespace

bool pick_goalward_direction(MatchPlayer* p, int a) {
  SideAiState& s = side_ai(p);
  // 1.
  s.preset_press = 0;
  if (skill() < 2) return false;
  // 2. The freest of the candidates; a later one wins a tie.
  std::uint16_t best = kNoAngle;
  std::uint8_t least = kStartPressure;
  const auto consider = [&](std::uint16_t d) {
    const std::uint8_t v = direction_sector_value(d);
    if (v <= least) {
      least = v;
      best = d;
    }
  };
  consider(p->goal_angle);
  const float ax = static_cast<float>(abs_x(p));
  if (ax >= kMidfieldX && abs_z(p) >= kCentralZ) {
    const std::uint32_t step = (p->side & 1) == 0 ? 0x2000u : 0xe000u;  // s x 0x2000
    consider(p->z >= 0.0f ? a16(p->goal_angle - step) : a16(p->goal_angle + step));
  }
  if (abs_x(p) >= static_cast<std::int32_t>(kBoxLineX) && abs_z(p) >= kCentralZ) {
    std::uint16_t in = inward(p);
    if (abs_x(p) > kTurnInX) in = a16(turn_angle_toward(p->wanted_angle + 0x8000u, in, 0x2000));
    if (at_most(p->facing, in, 0x1800) || lane_is_clear(p, in, 48, sq(2048))) consider(in);
  }
  // 3. Near the goal line, not along the way he already wants.
  if (best == kNoAngle) return false;
  const std::int32_t r = static_cast<std::int32_t>(angle_gap(p->wanted_angle, best));
  if (abs_x(p) > kLineX + 256 * a && r < 16 - 2 * a) return false;
  if (abs_x(p) > kLineWideX + 256 * a && r <= 32 - 4 * a) return false;
  store_run_direction(p, best);
  return true;
}

bool box_crowded_ahead(MatchPlayer* p) {
  return open_way(p) == 0 && in_attacking_box(p) && abs_z(p) > kCentralZ && within(p->facing, p->wanted_angle, 0x1000) &&
         opponent_within(p, 256.0f) && count_players_in_cone(p, p->goal_angle, 32, sq(1024), 1) >= 2;
}

bool ai_task_take_on(MatchPlayer* p) {
  SideAiState& s = side_ai(p);
  // 1.
  s.take_on = 1;
  if (p->ai_subtask == 0) {
    ai_set_subtask(p, 1);
    p->ai_timer = scaled_frames(16);
  }
  // 2.
  if (try_shot(p)) return true;
  switch (p->ai_subtask) {
    case 1: {
      // 3.
      if (plan_dribble_run(p) || choose_skill_move(p)) return true;
      if (player_zone_code(p->id) == 4 && count_box_runners(p, 0) > 2) {
        ai_set_task(p, kTaskFlankAttack);
        return true;
      }
      if (rated(p, kAbilityG, 40) < match_random_below(100) && open_way(p) == 0 &&
          static_cast<float>(abs_x(p)) < kMidfieldX && count_players_in_cone(p, p->wanted_angle, 40, sq(3072), 1) > 2 &&
          try_turn_pass(p, 0))
        return true;
      if (angle_distance(p->wanted_angle, s.preset_direction) >= 0x2000 && try_pass(p, 0)) return true;
      if (p->ai_timer == 0 && pick_goalward_direction(p, 0)) {
        ai_set_subtask(p, 2);
        p->ai_timer = frames_for_sim_rate(48);
      }
      dribble_tail(p);
      return true;
    }
    case 2: {
      // 4.
      if (!pick_goalward_direction(p, 1)) {
        ai_set_subtask(p, 1);
        dribble_tail(p);
        return true;
      }
      const std::uint16_t d = s.preset_direction;
      if (direction_sector_value(d) == 0 && at_most(p->facing, d, 0x2000)) s.preset_press = 1;
      if (in_attacking_box(p) && abs_x(p) < kDashX && lane_is_clear(p, d, 8, sq(4096)) && lane_is_clear(p, d, 16, sq(2048)))
        s.preset_press = 1;
      if (box_crowded_ahead(p)) {
        ai_set_subtask(p, 3);
        dribble_tail(p);
        return true;
      }
      if (try_pass(p, 0)) return true;
      set_wanted_direction(p, d, s.preset_press);
      return true;
    }
    case 3:
      // 5.
      if (s.active_turned_away == 0) set_wanted_direction(p, turn_back_direction(p), 0);
      else ai_set_subtask(p, in_attacking_box(p) ? 4 : 2);
      return true;
    case 4: {
      // 6.
      std::uint16_t t = turn_back_direction(p);
      if (direction_sector_value(p->goal_angle) < direction_sector_value(t)) t = p->goal_angle;
      else s.preset_press = 1;
      if (in_attacking_box(p) && p->speed <= 7342 - 16 * static_cast<std::int32_t>(p->speed_cap))
        set_wanted_direction(p, t, s.preset_press);
      else
        ai_set_subtask(p, 2);
      return true;
    }
    default: dribble_tail(p); return true;
  }
}
