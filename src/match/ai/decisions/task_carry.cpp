// Task 1, the carry: the sub-task machine, its release order and the three
// routines only it uses (going wide, moving inside, the sprint burst). The
// direction block that most sub-tasks end in is in carry_steering.cpp.
#include "match/ai/decisions/carry_task.h"

#include <cmath>

#include "match/actions/contest/ball_hunt.h"
#include "match/ai/decisions/ai_task_handlers.h"
#include "match/ai/decisions/attack_task_calls.h"
#include "match/ai/decisions/attack_task_local.h"
#include "match/ai/decisions/ball_starters.h"
#include "match/ai/decisions/decision_fields.h"
#include "match/ai/decisions/pass_receiver_choice.h"
#include "match/ai/decisions/shot_decision.h"
#include "match/ai/decisions/task_pressed_carry.h"
#include "match/ai/decisions/zone_grid.h"
#include "match/ai/tactics/team_analysis.h"
#include "match/ai/tactics/team_positions.h"
#include "match/core/match_random.h"
#include "match/core/pitch_zones.h"
#include "match/motion/computer_input.h"

using namespace attack_task;
using namespace decision_fields;
using decision_geometry::dist_sq_between;

namespace {

constexpr std::uint8_t kZoneWide = 4, kZoneGoal = 5;
constexpr std::uint8_t kRoleUrgent = 14, kRoleRunner = 1, kRoleBoxRunner = 13;
constexpr std::uint8_t kSkillHoldRun = 7, kSkillQuickTurn = 11;
constexpr std::uint8_t kSideTeamMates = 2, kSideOpponents = 1;
constexpr float kGoWideX = 9241.0f, kWideZoneX = 6681.0f, kInsideTakeOverX = 11289.0f, kCornerX = 12057.0f;
constexpr float kCornerZ = 5160.0f, kNearCentreZ = 2344.0f, kInsideZ = 4136.0f, kCrossingZ = 4221.33f;
constexpr float kCutBackX = 8217.0f, kCutBackZ = 4392.0f, kCutBackFarZ = 3368.0f, kDeepCrossX = 10649.0f;
constexpr float kInsideTouchZ = 7705.0f, kFarTouchZ = 8217.0f, kStayInsideZ = 2048.0f, kLineEdgeX = 11929.0f;
constexpr float kLineEdgeZ = 7193.0f;

bool open(const MatchPlayer* p) { return open_way(p) != 0; }
bool turned_away(const MatchPlayer* p) { return side_ai(p).active_turned_away != 0; }
std::uint8_t zone(const MatchPlayer* p) { return player_zone_code(p->id); }
void sub(MatchPlayer* p, std::uint32_t s, std::int32_t timer) {
  ai_set_subtask(p, s);
  p->ai_timer = timer;
}
bool keeper_within(const MatchPlayer* p, std::uint32_t d) {
  return dist_sq_between(p, &decision_geometry::opposing_keeper(p)) < sq(d);
}
std::uint16_t inward_direction(const MatchPlayer* p) { return p->z >= 0.0f ? 0x4000 : 0xc000; }

// Sub-task 1: the releases in their order, then the steering.
void decide(MatchPlayer* p) {
  SideAiState& s = side_ai(p);
  // 1 to 4.
  if (try_quick_pass(p, 0) || try_quick_pass(p, 1) || try_quick_pass(p, 3)) return;
  if (try_shot(p)) return;
  int urgent = 0;
  if (!ball_held() && g_ball.state_timer >= g_scaled_frames.entry[16]) {
    std::int32_t v = rated(p, kAbilityD, 30) / 2;
    if (flag(p, kFlagK) != 0) v += 30;
    if (skill() >= 3) v += 30;
    if (match_random_below(100) < v || match_random_below(100) < find_set_piece_role(p, kRoleUrgent)) urgent = 1;
  }
  if (try_pass(p, urgent)) return;
  if (try_wing_run(p) || try_pass_to_runner(p)) return;
  // 5.
  if (wants_task_2(p)) {
    ai_set_task(p, kTaskPressedCarry);
    return;
  }
  // 6.
  if (try_sprint_burst(p) || try_pass_under_pressure(p) || try_lead_pass(p) || choose_skill_move(p)) return;
  // 7 to 10.
  if (ai_hold_or_burst(p)) return sub(p, 4, frames_for_sim_rate(48));
  if (plan_dribble_run(p)) return sub(p, 7, scaled_frames(16));
  if (try_go_wide(p, 0)) return sub(p, 3, frames_for_sim_rate(128));
  if (should_move_inside(p, 0)) return sub(p, 2, frames_for_sim_rate(48));
  // 11. Near the goal line the wide task takes over.
  if (play_deep_opp_8729(p)) {
    const std::uint8_t z = zone(p);
    if (z == kZoneWide && (within(p->facing, inward_direction(p), 0x2000) || std::fabs(p->x) > kGoWideX)) {
      ai_set_task(p, kTaskFlankAttack);
      return;
    }
    if (z == kZoneGoal && !open(p) && std::fabs(p->z) > kCrossingZ &&
        (s.active_turned_away != 0 || !lane_is_clear(p, g_ball.ball_goal_angle, 32, sq(1024)))) {
      ai_set_task(p, kTaskFlankAttack);
      return;
    }
  }
  // 12.
  carry_direction_block(p);
}

void moving_inside(MatchPlayer* p) {
  const SideAiState& s = side_ai(p);
  p->ai_timer = scaled_frames(16);
  if (zone(p) == kZoneWide &&
      (!lane_is_clear(p, s.preset_direction, 48, sq(1536)) || std::fabs(p->x) > kInsideTakeOverX)) {
    ai_set_task(p, kTaskFlankAttack);
    return;
  }
  const std::uint8_t r = ahead_x(p) > decision_geometry::side_sign(p) * g_team_positions.lines.mid_x[p->side & 1] ? 50 : 80;
  if (choose_pass_receiver_near(p, p->facing, r, 0x2000)) return;
  if (!should_move_inside(p, 1) &&
      (std::fabs(p->z) < kInsideZ || g_team_analysis.attack_alert != 0 || (turned_away(p) && opponent_within(p, 1024.0f))))
    return sub(p, 1, frames_for_sim_rate(48));
  if (r == 80 && choose_pass_receiver_near(p, p->own_goal_angle, 80, 0x2000)) return;
  carry_direction_block(p);
}

void dribble_run(MatchPlayer* p) {
  SideAiState& s = side_ai(p);
  const bool cut_back_step = p->ai_subtask == 8;
  // 1.
  if (zone(p) == kZoneGoal && try_shot(p)) return;
  if (try_pass(p, 0) || choose_skill_move(p)) return;
  // 2 to 4.
  if (!try_go_wide(p, 1)) {
    ai_set_subtask(p, 1);
    return;
  }
  if (std::fabs(p->x) > kCornerX && std::fabs(p->z) > kCornerZ) return sub(p, 6, frames_for_sim_rate(48));
  if (!cut_back_step && plan_dribble_run(p)) return sub(p, 7, scaled_frames(16));
  // 5.
  if ((p->goal_dist_sq < sq(4608) || keeper_within(p, 2048)) && try_shot(p)) return;
  // 6. The cut back.
  const std::uint16_t w = p->wanted_angle, back = a16(w + 0x8000u);
  const float az = std::fabs(p->z);
  if (!open(p) && !carrier_lane_clear() && s.active_turned_away == 0 && az < kCutBackZ && ahead_x(p) > kCutBackX &&
      angle_distance(p->facing, p->goal_angle) > 0x3000 && lane_is_clear(p, back, 48, sq(1536)) &&
      lane_is_clear(p, a16(turn_angle_toward(p->goal_angle, back, 0x3000)), 32, sq(1792)) && az > kNearCentreZ &&
      az < kCutBackFarZ)
    return sub(p, 8, frames_for_sim_rate(96));
  // 7.
  carry_direction_block(p);
}

void cross_or_cut_back(MatchPlayer* p) {
  SideAiState& s = side_ai(p);
  const std::uint8_t z = zone(p);
  if ((z == kZoneWide || (z == kZoneGoal && turned_away(p) && std::fabs(p->z) >= kNearCentreZ &&
                          std::fabs(p->x) >= kDeepCrossX)) &&
      should_cross(p, 0)) {
    ai_set_task(p, kTaskFlankAttack);
    return;
  }
  if (!open(p) && turned_away(p)) {
    std::uint8_t q = choose_pass_receiver_ex(p, p->goal_angle, 50, 0x5000, 1, 1);
    if (!is_player_id(q)) q = choose_pass_receiver_ex(p, p->goal_angle, 20, 0x5000, 1, 1);
    if (is_player_id(q)) {
      ai_set_pass_task(p, q, 1, 0);
      if (player_by_id(q).goal_dist_sq < sq(6144)) {
        s.one_two[0][0] = q;
        s.one_two[0][1] = 4;
      }
      return;
    }
  }
  dribble_run(p);
}

void hold_or_burst(MatchPlayer* p) {
  if (!ai_hold_or_burst(p)) return sub(p, 1, frames_for_sim_rate(48));
  if (ball_held() && p->speed > 0) ai_run_skill_move(p, kSkillHoldRun);
}

void turn_out_of_trouble(MatchPlayer* p) {
  if (keeper_within(p, 2048) && try_shot(p)) return;
  if (should_cross(p, 0)) {
    ai_set_task(p, kTaskFlankAttack);
    return;
  }
  if (std::fabs(p->z) < kNearCentreZ || keeper_within(p, 1792) || zone(p) < kZoneWide)
    return sub(p, 1, frames_for_sim_rate(48));
  carry_direction_block(p);
}

void planned_run(MatchPlayer* p) {
  if (can_go_past_all_ahead(p)) {
    ai_run_skill_move(p, kSkillQuickTurn);
    return;
  }
  const std::uint8_t z = zone(p);
  if (plan_dribble_run(p)) {
    p->ai_timer = scaled_frames(16);
    if (try_shot(p)) return;
    if (z == kZoneWide && std::fabs(p->x) > kGoWideX && lane_is_clear(p, p->goal_angle, 32, sq(1536))) {
      std::int32_t c = rated(p, kAbilityE, 40) / 10;
      if (match_random_below(100) < find_set_piece_role(p, kRoleRunner)) c += 20;
      else if (match_random_below(100) < find_set_piece_role(p, kRoleBoxRunner)) c += 50;
      if (match_random_chance(c) && count_box_runners(p, 0) != 0) {
        ai_set_subtask(p, 6);
        return;
      }
    }
    try_pass(p, 1);
    return;
  }
  if (z == kZoneGoal && try_shot(p)) return;
  if (try_pass(p, 0)) return;
  const std::uint16_t back = a16(p->wanted_angle + 0x8000u);
  if (z >= kZoneWide && !open(p) && !carrier_lane_clear() && std::fabs(p->z) > kNearCentreZ &&
      !lane_is_clear(p, p->goal_angle, 48, sq(1536)) && lane_is_clear(p, back, 48, sq(1536)) &&
      lane_is_clear(p, a16(turn_angle_toward(p->goal_angle, back, 0x4000)), 32, sq(1792)))
    return sub(p, 8, frames_for_sim_rate(96));
  p->ai_timer = frames_for_sim_rate(48);
  if (z == kZoneWide &&
      (!lane_is_clear(p, p->goal_angle, 64, sq(1792)) || !lane_is_clear(p, p->goal_angle, 80, sq(1280)))) {
    ai_set_subtask(p, 6);
    return;
  }
  ai_set_subtask(p, try_go_wide(p, 0) ? 3 : 1);
  if (z == kZoneGoal) try_shot(p);
}

// Running at a line he is close to.
bool toward_near_line(const MatchPlayer* p) {
  const std::uint16_t f = p->facing;
  return (p->x > kLineEdgeX && within(f, 0, 0x3000)) || (p->x < -kLineEdgeX && within(f, 0x8000, 0x3000)) ||
         (p->z > kLineEdgeZ && within(f, 0xc000, 0x3000)) || (p->z < -kLineEdgeZ && within(f, 0x4000, 0x3000));
}

void sprint(MatchPlayer* p) {
  if (motion_id_in_turn_set(p) && p->speed < 0x1000 && count_opponents_near(p, 0x600) != 0) {
    ai_set_subtask(p, 0);
    return;
  }
  if (opponent_within(p, 512.0f) && try_pass(p, 1)) return;
  if (opponent_within(p, static_cast<float>((skill() + 4) * 256))) {
    ai_set_subtask(p, 0);
    return;
  }
  if (!toward_near_line(p)) {
    set_wanted_direction(p, kReleasePad, 0);
    return;
  }
  ai_set_subtask(p, 0);
  carry_direction_block(p);
}

void after_turn(MatchPlayer* p) {
  if (should_cross(p, 0)) {
    ai_set_task(p, kTaskFlankAttack);
    return;
  }
  if (try_shot(p) || try_pass(p, 0) || try_pass_under_pressure(p)) return;
  if (p->speed > 6144 - 12 * p->speed_cap && (turned_away(p) || !motion_id_in_turn_set(p))) {
    ai_set_subtask(p, 0);
    return;
  }
  carry_direction_block(p);
}

}  // namespace

bool try_go_wide(MatchPlayer* p, int forced) {
  SideAiState& s = side_ai(p);
  // 1 to 3.
  if (!open(p) && s.active_turned_away != 0) return false;
  if (play_deep_own_3008(p)) return false;
  if (std::fabs(p->x - g_team_positions.lines.offside_x[p->side & 1]) <= 1024.0f) return false;
  if (!play_deep_opp_3008(p) &&
      count_players_in_cone(p, p->own_goal_angle, 32, p->own_goal_dist_sq, kSideTeamMates) <= 1)
    return false;
  if (g_computer_players.in_play_ticks <= scaled_frames(10)) return false;
  // 4.
  bool certain = forced != 0;
  if (zone(p) == kZoneWide) {
    if (std::fabs(p->x) <= kWideZoneX) return false;
    const std::uint16_t gb = p->goal_angle;
    if (!lane_is_clear(p, gb, 32, sq(768)) || !lane_is_clear(p, gb, 64, sq(512)) || !lane_is_clear(p, gb, 96, sq(256)))
      return false;
    certain = true;
  }
  // 5.
  const bool found = choose_dribble_direction(p) == 0;
  s.preset_press = 0;
  if (!found) return false;
  // 6.
  std::int32_t c = flag(p, kFlagP) != 0 || s.take_on != 0 ? 25 : 5;
  if (s.attack_plan == 3 || s.attack_plan == 13 || certain) c = 100;
  if (!match_random_chance(c)) return false;
  // 7.
  return std::fabs(p->x) < kGoWideX && std::fabs(g_ball.m.x) < kGoWideX;
}

bool should_move_inside(MatchPlayer* p, int check) {
  const SideAiState& s = side_ai(p);
  // 1.
  if (zone(p) != kZoneWide && s.take_on != 0) return false;
  if (play_deep_own_8729(p)) return false;
  // 2.
  if (pick_sector_entry(p->z <= 0.0f ? kListH : kListG, 3, 75) == kNoAngle) return false;
  const float az = std::fabs(p->z);
  if (check != 0 && az < kStayInsideZ) return false;
  const std::uint32_t F = static_cast<std::uint32_t>(fps());
  const std::uint32_t since = s.frames_since_kick_task;
  // 3 and 4.
  if (!play_deep_opp_6016(p) && !carrier_lane_clear() && g_team_analysis.attack_alert == 0 && az > kInsideTouchZ &&
      since < 2 * F)
    return true;
  if (az > kFarTouchZ && s.active_turned_away != 0) return true;
  // 5.
  const std::uint16_t centre = p->z > 0.0f ? 0x4000 : 0xc000;
  if (!open(p) && since % (2 * F) < 2 && az > kNearCentreZ && since > 4 * F && lane_is_clear(p, centre, 32, sq(1536)))
    return true;
  // 6. The team-mates ahead of him on his side of the pitch.
  bool nearer_centre = false, wider = false;
  const std::uint8_t first = first_id_of_side(p->side & 1);
  for (int i = 1; i < kPlayersPerSide; ++i) {
    const MatchPlayer& q = player_by_id(static_cast<std::uint8_t>(first + i));
    if (q.id == p->id || !player_is_active(&q)) continue;
    if (ahead_x(&q) <= ahead_x(p) || (q.z > 0.0f) != (p->z > 0.0f)) continue;
    if (std::fabs(q.z) < az) nearer_centre = true;
    else wider = true;
  }
  if (nearer_centre && !wider) return true;
  if (!nearer_centre && !wider && g_team_analysis.attack_alert == 0) {
    const int n = count_players_in_cone(p, p->wanted_angle, 40, sq(3072), kSideOpponents);
    if (n >= 2 || (n == 1 && s.active_turned_away != 0)) return true;
  }
  // 7.
  const bool free_kind = p->facing == p->wanted_angle || flag(p, kFlagR) != 0 || flag(p, kFlagS) != 0 ||
                         flag(p, kFlagP) != 0;
  if (free_kind && !opponent_within(p, 768.0f) && !nearer_centre && !wider) return true;
  // 8.
  return az > kWideZoneX && since > 4 * F && within(p->facing, centre, 0x2000);
}

bool try_sprint_burst(MatchPlayer* p) {
  const SideAiState& s = side_ai(p);
  if (!ball_held() || p->speed < 0x1000) return false;
  const std::int32_t r = rated(p, kAbilityB, 40);
  std::int32_t c = r / 20;
  if (flag(p, kFlagZ) != 0) c += r / 4;
  if (pair_bits(p) == 3) c += r / 4;
  if (!match_random_chance(c)) return false;
  if (count_opponents_near(p, 0x400) != 0 || s.take_on != 0 || !play_midpoint_opp_half(p) || open(p) ||
      carrier_lane_clear() || s.active_turned_away != 0)
    return false;
  sub(p, 10, frames_for_sim_rate(256));
  return true;
}

bool ai_task_carry(MatchPlayer* p) {
  SideAiState& s = side_ai(p);
  // 1. He keeps running after a ball moving away on his saved command.
  if (g_ball.m.speed > 0x1000 && ai_saved_commands(p) != 0 && ball_moving_away(p) > 0) {
    ai_restore_commands(p);
    s.decided = 1;
    return true;
  }
  // 3.
  if (p->ai_subtask == 0) {
    if (try_go_wide(p, 0)) sub(p, 3, frames_for_sim_rate(128));
    else sub(p, 1, scaled_frames(16));
  }
  // 4.
  switch (p->ai_subtask) {
    case 1: decide(p); break;
    case 2: moving_inside(p); break;
    case 3: dribble_run(p); break;
    case 4: hold_or_burst(p); break;
    case 6: turn_out_of_trouble(p); break;
    case 7: planned_run(p); break;
    case 8: cross_or_cut_back(p); break;
    case 10: sprint(p); break;
    case 11: after_turn(p); break;
    default: carry_direction_block(p); break;
  }
  return true;
}
