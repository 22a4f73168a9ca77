// Task 3, the flank attack: the ball player out wide drives at goal when
// the way is free, takes on the opposing active player, plays a stop-and-go
// feint, crosses or cuts the ball back from near the goal line, lays the
// ball off to a team-mate behind him when he is turned away from goal, and
// with a one-goal lead late in the match runs the ball to the corner flag.
//
// Each run: a new task picks its first step (3 drive, 1 look around, 16 the
// corner run) and starts the task timer; the zone hand-over may give the
// player back to the carry task; then the step runs. Steps with no row of
// their own (1, 10 and above 16) end in the dribble tail, which steers by
// the flank dribble direction. Everything is written as pad commands.
#include "match/ai/decisions/ai_task_handlers.h"
#include "match/ai/decisions/attack_task_calls.h"
#include "match/ai/decisions/attack_task_local.h"
#include "match/ai/decisions/decision_fields.h"
#include "match/ai/decisions/flank_routines.h"
#include "match/ai/decisions/pass_receiver_choice.h"
#include "match/ai/decisions/shot_decision.h"
#include "match/actions/shared/squared_distance.h"
#include "match/core/action_codes.h"
#include "match/core/active_player_pair.h"
#include "match/core/match_scores.h"
#include "match/core/match_random.h"
#include "match/core/pitch.h"
#include "match/motion/computer_input.h"
#include "match/motion/dribble_directions.h"

using namespace attack_task;
using namespace decision_fields;

namespace {

constexpr std::uint8_t kLayOffKind = 5, kPassMode = 16, kPassHint = 2;
constexpr std::int32_t kCentralZ = 2344, kShootingX = 11545, kFeintX = 12697;
constexpr std::int32_t kTailZ = 7705, kTailX = 12441, kCornerNearX = 12441;
constexpr std::int32_t kMoveSpeed = 4096, kSlowBall = 768;
constexpr float kCornerInset = 128.0f;

void plan_one_two(MatchPlayer* p, std::uint8_t r) {
  SideAiState& s = side_ai(p);
  s.one_two[0][0] = r;
  s.one_two[0][1] = kLayOffKind;
}

// A team-mate behind him for the lay-off: one more than 16 m away is
// refused once, named as the hint, and chosen again. 255 none.
std::uint8_t lay_off_receiver(MatchPlayer* p) {
  const std::uint16_t behind = a16(p->facing + 0x8000u);
  std::uint8_t r = choose_pass_receiver(p, behind, 80, 0x2000);
  if (r == kNoPassReceiver) return r;
  if (p->dist_sq[player_slot(r)] >= sq(4096)) {
    side_ai(p).receiver_hint = r;
    r = choose_pass_receiver(p, behind, 80, 0x2000);
    if (r == kNoPassReceiver || p->dist_sq[player_slot(r)] >= sq(4096)) return kNoPassReceiver;
  }
  return r;
}

void dribble_tail(MatchPlayer* p) {
  SideAiState& s = side_ai(p);
  std::int32_t score = 0;
  // 1.
  std::uint16_t h;
  if (choose_flank_dribble_direction(p) == 0) {
    h = s.preset_direction;
  } else {
    if (decide_cross(p, &score) || try_flank_cut_back(p) != 0) return;
    h = choose_escape_direction(p);
  }
  // 2. Not a sharp turn back at once inside the pitch.
  if (h != kNoAngle && p->action_state != kActTouch && abs_z(p) < kTailZ && abs_x(p) < kTailX) {
    const std::uint32_t d = angle_distance(p->facing, h);
    if (d > 0x5000 && d < 0x7000) h = a16(turn_angle_toward(h, p->facing, 0x4000));
  }
  // 3. No way at all: back to a team-mate, else toward the middle.
  if (h == kNoAngle) {
    if (choose_pass_receiver_near(p, p->own_goal_angle, 80, 0x3800)) return;
    const std::uint16_t c = angle_to_point(p->x, p->z, 0.0f, 0.0f);
    h = a16(turn_angle_toward(c, p->wanted_angle, 0x4000));
    if (!lane_is_clear(p, h, 28, sq(1536))) {
      h = a16(turn_angle_toward(h, p->wanted_angle, 0x2000));
      if (abs_x(p) >= kTailX || !lane_is_clear(p, h, 28, sq(1536))) h = least_pressure_direction();
    }
  }
  // 4.
  if (cross_run_ready(p, h)) {
    ai_cross_or_box_pass(p);
    return;
  }
  // 5.
  if (try_early_shot(p, h) || h == kNoAngle) return;
  // 6. Shield the ball from the opposing active player at speed.
  if (p->action_state == kActRunAtSpeed && s.preset_press == 0 && abs_z(p) < kTailZ && h == p->facing &&
      opponent_within(p, 768.0f)) {
    const MatchPlayer& o = decision_geometry::opposing_active(p);
    h = a16(turn_angle_toward(o.bearings[player_slot(p->id)], h, 0x2000));
  }
  // 7.
  set_wanted_direction(p, h, s.preset_press);
}

void step_look_around(MatchPlayer* p) {
  std::int32_t score = 0;
  // 1.
  if (try_shot(p) || try_pass(p, 0)) return;
  if (abs_z(p) < static_cast<std::int32_t>(kBoxHalfWidth) && try_pass_under_pressure(p)) return;
  if (decide_cross(p, &score) || try_flank_cut_back(p) != 0 || try_quick_pass(p, 3) || plan_dribble_run(p)) return;
  // 2. Turned inward with the ball under control: finish.
  if (ball_held() && angle_distance(p->facing, inward(p)) < 0x1000) {
    ai_set_subtask(p, 4);
    return;
  }
  // 3.
  if (wants_drive_at_goal(p)) {
    ai_set_subtask(p, 3);
    p->ai_timer = scaled_frames(32);
    return;
  }
  // 4. No cross considered: a lay-off into the wanted direction.
  if (score == 0) {
    const std::uint8_t r = choose_pass_receiver(p, p->wanted_angle, 50, 0x3000);
    if (r != kNoPassReceiver) {
      ai_set_pass_task(p, r, kPassMode, kPassHint);
      plan_one_two(p, r);
    }
  }
  // 5.
  dribble_tail(p);
}

void step_lay_off_run(MatchPlayer* p, bool toward_goal) {
  // 1.
  const std::uint16_t back = a16(p->wanted_angle + 0x8000u);
  const std::uint16_t d = toward_goal ? a16(turn_angle_toward(p->goal_angle, back, 0x2000)) : back;
  set_wanted_direction(p, d, 0);
  // 2.
  std::int32_t score = 0;
  if (p->ai_timer == 0 && !lane_is_clear(p, d, 32, sq(1536)) && decide_cross(p, &score)) return;
  // 3.
  if (p->action_state == kActTouch) return;
  // 4.
  const std::uint32_t turn = angle_distance(p->facing, p->wanted_angle);
  if (turn >= 0x4000) {
    ai_cross_or_box_pass(p);
    return;
  }
  if (turn >= 0x2000) return;
  // 5, 6.
  const std::uint8_t r = lay_off_receiver(p);
  if (r == kNoPassReceiver) return;
  ai_set_pass_task(p, r, kPassMode, kPassHint);
  plan_one_two(p, r);
}

void step_take_on_check(MatchPlayer* p, bool from_two) {
  // 1.
  if (skill() >= 3) {
    if (flag(p, kFlagP) != 0 || rated(p, kAbilityB, 40) > 50 + match_random_below(30) ||
        rated(p, kAbilityG, 40) > 70 + match_random_below(30)) {
      ai_set_subtask(p, 9);
      return;
    }
  }
  // 2.
  if (skill() >= 2 && p->action_state != kActTouch) {
    if (grade(p, kTrickChance) < match_random_below(8) || rated(p, kAbilityG, 40) < match_random_below(100)) {
      ai_set_subtask(p, 11);
      return;
    }
  }
  // 3.
  ai_set_subtask(p, from_two ? 12 : 13);
  step_lay_off_run(p, !from_two);
}

// The freest way toward goal for the drive, or none.
std::uint16_t drive_direction(const MatchPlayer* p) {
  const std::uint16_t gb = p->goal_angle;
  if (direction_sector_value(gb) <= 50) return gb;
  std::uint16_t t = a16(turn_angle_toward(p->own_goal_angle, gb, 0x2800));
  if (direction_sector_value(t) <= 50) return t;
  t = a16(turn_angle_toward(p->own_goal_angle, gb, 0x4800));
  if (direction_sector_value(t) <= 50) return t;
  const std::uint16_t f = pick_sector_entry(own_forward_list(p), 3, skill() < 4 ? 75 : 50);
  if (f != kNoAngle) return f;
  return pick_sector_entry(inward_list(p->z > 0.0f), 3, 50);
}

void step_drive(MatchPlayer* p) {
  // 1.
  if (try_shot(p)) return;
  // 2.
  const std::uint16_t h = drive_direction(p);
  // 3. Runners in the box and the goal ahead: a move, then the finish.
  if (holds_ball(p) && angle_distance(p->facing, p->goal_angle) < 0x2000 && count_box_runners(p, 0) > 0 &&
      at_most(p->facing, ai_player_heading(p), 0x2000)) {
    std::int32_t d = p->speed <= speed_cap(p) ? 2048 : 3072;
    if (skill() <= 1) d += 1024;
    else if (skill() == 2) d += 512;
    if (opponent_within(p, static_cast<float>(d))) {
      if (!lane_is_clear(p, p->goal_angle, 16, sq(1024)) && p->speed > kMoveSpeed) ai_run_skill_move(p, 5);
      ai_set_subtask(p, 4);
    } else if (match_random_below(2) == 1) {
      ai_run_skill_move(p, 9);
      ai_set_subtask(p, 4);
    } else if (abs_x(p) < kShootingX) {
      if (!(p->speed == 0 && p->action_state == kActStand)) ai_run_skill_move(p, 7);
      ai_set_subtask(p, 6);
    } else {
      ai_set_subtask(p, 4);
    }
    return;
  }
  // 4.
  if (abs_z(p) < kCentralZ) {
    ai_set_task(p, kTaskCarry);
  } else if (h != kNoAngle) {
    if (carrier_free_to_turn(p) && at_most(h, p->goal_angle, 0x2000)) ai_run_skill_move(p, 11);
    else set_wanted_direction(p, h, 0);
  } else if (p->ai_timer != 0) {
    dribble_tail(p);
  } else {
    ai_set_task_sub(p, kTaskFlankAttack, side_ai(p).active_turned_away != 0 ? 12 : 5);
  }
}

void step_finish(MatchPlayer* p) {
  if (try_quick_pass(p, 4)) return;
  ai_cross_or_box_pass(p);
  set_wanted_direction(p, p->facing, 0);
}

void step_wait_for_ball(MatchPlayer* p) {
  if (opponent_nearer_ball(p)) ai_cross_or_box_pass(p);
}

void step_full_pace(MatchPlayer* p) {
  if (p->speed >= speed_cap(p)) return;
  ai_run_skill_move(p, 12);
  ai_set_subtask(p, 7);
  p->ai_timer = frames_for_sim_rate(80);
  step_wait_for_ball(p);
}

void step_take_on(MatchPlayer* p, std::uint16_t h) {
  const std::uint8_t o = g_active_player_pair[(p->side & 1) ^ 1].active;
  // 1. Nobody, or an id no player has.
  if (!is_player_id(o) || o >= kMatchPlayerSlots) {
    ai_set_subtask(p, 3);
    return;
  }
  const MatchPlayer& op = player_by_id(o);
  const std::uint16_t to_o = p->bearings[player_slot(o)];
  // 2. Room inside: drive instead.
  if (p->dist_sq[player_slot(o)] > sq(1280) && angle_distance(h, inward(p)) < 0x5000 &&
      lane_is_clear(p, inward(p), 32, sq(1792))) {
    ai_set_subtask(p, 3);
    return;
  }
  // 3.
  if (can_go_past_all_ahead(p)) {
    ai_run_skill_move(p, 11);
    return;
  }
  // 4.
  if (decision_geometry::trunc_abs(p->x - op.x) > 256) {
    ai_set_subtask(p, 4);
    return;
  }
  // 5. He is not between the player and the goal.
  if (angle_distance(p->goal_angle, to_o) > 0x4000) {
    ai_set_subtask(p, 3);
    return;
  }
  // 6. He runs across: go along the line.
  if (op.speed > 0 && angle_distance(op.move_angle, to_o) > 0x4000) {
    const std::uint16_t v = a16(to_o + ((p->side & 1) != 0 ? 0x8000u : 0u));
    const std::uint16_t a = attack_direction(p);
    set_wanted_direction(p, v < 0x4000 || v > 0xc000 ? a : a16(a + 0x8000u), 0);
    return;
  }
  // 7.
  if (match_random_below(10) == 0 && !opponent_within(p, 384.0f) && opponent_within(p, 1280.0f)) {
    ai_set_subtask(p, 14);
  } else if (match_random_below(2) == 1) {
    ai_set_subtask(p, 4);
  } else {
    p->new_press_bits |= static_cast<std::int32_t>(kCmdDash);
    set_wanted_direction(p, kReleasePad, 0);
  }
}

void step_pass_back(MatchPlayer* p, std::uint16_t h) {
  if (angle_distance(h, p->goal_angle) > 0x2000) {
    ai_run_skill_move(p, 11);
    return;
  }
  const std::uint8_t r = lay_off_receiver(p);
  if (r == kNoPassReceiver) {
    ai_set_subtask(p, 9);
    return;
  }
  ai_set_pass_task(p, r, kPassMode, kPassHint);
  plan_one_two(p, r);
}

void step_feint_start(MatchPlayer* p, std::uint16_t h) {
  if (p->action_state == kActSkillMove) {
    ai_set_subtask(p, 9);
    return;
  }
  if (angle_distance(h, p->goal_angle) > 0x2000) {
    ai_run_skill_move(p, 11);
    return;
  }
  if (g_ball.m.speed > kSlowBall) {
    set_wanted_direction(p, kReleasePad, 0);
    p->ai_saved_bits = static_cast<std::int32_t>(kCmdDash);
    p->command_bits = kCmdDash;
    return;
  }
  // Facing snapped to a quarter, then a quarter turn either way; not back
  // toward the goal line when already near it.
  std::uint16_t f = a16((p->facing + 0x1fffu) & 0xc000u);
  f = match_random_below(2) == 1 ? a16(f + 0x4000u) : a16(f - 0x4000u);
  if (angle_distance(p->wanted_angle, f) < 0x4000 && ahead_x(p) > static_cast<float>(kFeintX)) f = a16(f + 0x8000u);
  side_ai(p).feint_angle_hi = static_cast<std::uint8_t>(f >> 8);
  p->ai_timer = 3 * scaled_frames(6);
  ai_set_subtask(p, 15);
  set_wanted_direction(p, f, 0);
  p->new_press_bits |= static_cast<std::int32_t>(p->command_bits);
}

void step_feint(MatchPlayer* p) {
  if (p->ai_timer > 0 && !opponent_within(p, 384.0f) && count_players_in_cone(p, p->facing, 16, sq(1280), 1) != 0 &&
      g_ball.m.speed <= kSlowBall) {
    // A tap of the direction every few frames, nothing between.
    const std::int32_t tap = scaled_frames(6);
    if (tap != 0 && p->ai_timer % tap == 0) {
      set_wanted_direction(p, static_cast<std::uint16_t>(side_ai(p).feint_angle_hi << 8), 0);
      p->new_press_bits |= static_cast<std::int32_t>(p->command_bits);
    } else {
      p->command_bits = 0;
      p->new_press_bits = 0;
    }
    return;
  }
  ai_set_subtask(p, 9);
}

void step_corner_run(MatchPlayer* p, std::uint16_t h) {
  // 1.
  p->ai_word = 0;
  // 2. The corner flag, inside both lines.
  float tx = decision_geometry::side_sign(p) * (kGoalLineX - kCornerInset);
  const float tz = p->z >= 0.0f ? kNearTouchZ : -kNearTouchZ;
  if (decision_geometry::trunc_abs(p->x - tx) < 1024) tx = (p->x + tx) / 2.0f;
  // 3.
  const std::uint16_t a = angle_to_point(p->x, p->z, tx, tz);
  const std::uint32_t d2 = squared_distance(p->x, p->z, tx, tz);
  // 4.
  if (!lane_is_clear(p, a, 48, sq(1536)) || !lane_is_clear(p, a, 64, sq(512)) || !lane_is_clear(p, h, 32, sq(768))) {
    ai_set_subtask(p, 1);
    return;
  }
  // 5.
  bool near = d2 < sq(384);
  if (angle_distance(a, h) >= 0xc00) {
    if (abs_x(p) > kCornerNearX && angle_distance(a, p->wanted_angle) < 0x3000) near = true;
    if (abs_z(p) > kTailZ && angle_distance(a, p->wanted_angle) >= 0x1000) near = true;
  }
  // 6.
  if (ball_held() && near) {
    if (p->speed == 0) set_wanted_direction(p, kReleasePad, 0);
    else ai_run_skill_move(p, 7);
  } else {
    set_wanted_direction(p, a, 0);
  }
}

}  // namespace

bool ai_task_flank_attack(MatchPlayer* p) {
  const std::uint16_t h = ai_player_heading(p);
  // 1.
  if (p->ai_subtask == 0) {
    ai_set_subtask(p, wants_drive_at_goal(p) ? 3 : 1);
    if (late_lead_by_one(p)) ai_set_subtask(p, 16);
    p->ai_timer = scaled_frames(32);
  }
  // 2.
  if (flank_zone_handover(p)) return true;
  // 3.
  side_ai(p).preset_press = 0;
  // 4.
  switch (p->ai_subtask) {
    case 1: step_look_around(p); break;
    case 2: step_take_on_check(p, true); break;
    case 5: step_take_on_check(p, false); break;
    case 3: step_drive(p); break;
    case 4: step_finish(p); break;
    case 6: step_full_pace(p); break;
    case 7: step_wait_for_ball(p); break;
    case 8: break;
    case 9: step_take_on(p, h); break;
    case 11: step_pass_back(p, h); break;
    case 12: step_lay_off_run(p, false); break;
    case 13: step_lay_off_run(p, true); break;
    case 14: step_feint_start(p, h); break;
    case 15: step_feint(p); break;
    case 16: step_corner_run(p, h); break;
    default: dribble_tail(p); break;
  }
  return true;
}
