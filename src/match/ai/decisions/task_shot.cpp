// Task 13, the attack on goal. Each run first measures the shot: how wide
// the goal mouth looks (G, and W = G + 1 the lane half-width toward it),
// his heading H and its gap g to the goal, the facing class c (2 or 3
// square on, 1 at an angle, 0 turned away), the lane class L (0 blocked ..
// 3 wide open), the opposing keeper K with his distance and bearing, the
// shot direction D and whether it fits his foot (R). Then the step runs:
//
//   0, 1  the main choice: give up out wide, run on when the keeper is
//         far, meet a keeper rushing out, take him on, or shoot, then the
//         final check (the shot at once, a pass, the steering toward goal)
//   2     a better angle             7   shoot when an opponent is nearer
//   3     shoot                      8   the keeper is far: run on
//   4     run on                     9   the keeper duel
//   5     close range                10  run past the keeper, shoot at 0
//   6     full pace, then a move     11  turn toward goal, then shoot
//   12    the shot press, every frame while the step lasts
//
// "Shoot" is ai_start_shot_task, which may itself choose step 2, 4 or 11
// first.
#include "match/ai/decisions/ai_task_handlers.h"
#include "match/ai/decisions/attack_task_calls.h"
#include "match/ai/decisions/attack_task_local.h"
#include "match/ai/decisions/decision_fields.h"
#include "match/ai/decisions/shot_task_routines.h"
#include "match/actions/shared/player_predicates.h"
#include "match/actions/shared/squared_distance.h"
#include "match/core/action_codes.h"
#include "match/core/match_random.h"
#include "match/core/pitch.h"
#include "match/core/pitch_zones.h"
#include "match/motion/computer_input.h"
#include "match/motion/dribble_directions.h"

using namespace attack_task;
using namespace decision_fields;

namespace {

constexpr float kMouthZ = 963.0f;
constexpr std::int32_t kFastKeeper = 4352, kCentralZ = 2344, kCloseZ = 4392, kPostZ = 963;
constexpr float kCloseX = 8217.0f;

struct ShotView {
  std::uint32_t w;  // lane half-width toward goal
  std::uint16_t h;  // heading
  std::uint32_t g;  // gap from the heading to the goal
  int c;            // facing class
  int l;            // lane class
  const MatchPlayer* k;
  std::uint32_t dk2;
  std::uint16_t bk;
  std::uint16_t d;  // shot direction
  std::uint32_t ad;
  bool r;  // the direction fits
};

ShotView measure(MatchPlayer* p) {
  ShotView v{};
  const float gx = decision_geometry::side_sign(p) * kGoalLineX;
  const std::uint32_t mouth = angle_gap(angle_to_point(p->x, p->z, gx, kMouthZ), angle_to_point(p->x, p->z, gx, -kMouthZ));
  v.w = mouth + 1;
  v.h = ai_player_heading(p);
  v.g = angle_gap(v.h, p->goal_angle);
  v.c = v.g < 32 ? (p->speed >= speed_cap(p) - 128 ? 3 : 2) : (v.g < 80 ? 1 : 0);
  if (!lane_is_clear(p, p->goal_angle, v.w, sq(1280))) v.l = 0;
  else if (lane_is_clear(p, p->goal_angle, v.w + 8, sq(1536)) && lane_is_clear(p, p->goal_angle, v.w + 8, sq(2048)) &&
           !opponent_within(p, 1024.0f))
    v.l = 3;
  else if (!opponent_within(p, 512.0f)) v.l = 2;
  else v.l = 1;
  v.k = &decision_geometry::opposing_keeper(p);
  v.dk2 = p->dist_sq[player_slot(v.k->id)];
  v.bk = p->bearings[player_slot(v.k->id)];
  v.d = shot_direction(p);
  v.ad = angle_distance(v.h, v.d);
  v.r = shot_direction_fits(p, v.h, v.d, abs_z(p) < kPostZ ? 0x3000 : 0x1000);
  return v;
}

void shoot(MatchPlayer* p) { ai_start_shot_task(p, 0); }

bool ability_finish_chance(const MatchPlayer* p) {
  return match_random_chance((rated(p, kAbilityJ, 30) + rated(p, kAbilityL, 40) + rated(p, kAbilityO, 30)) / 3);
}
bool keeper_chance(const MatchPlayer* p) {
  return match_random_chance((rated(p, kAbilityL, 40) + rated(p, kAbilityO, 30)) / 2);
}

// The shot routines of the box in their order; true when one decided.
bool box_shots(MatchPlayer* p, const ShotView& v) {
  if (decide_shot_now(p, v.g, v.h, p->ai_subtask) != 0 || try_shot_on_view(p, v.h) || try_shot_past_keeper(p, v.h) != 0)
    return true;
  if (keeper_straight_ahead(p) && keeper_chance(p)) {
    ai_start_shot_task(p, 2);
    return true;
  }
  return false;
}

void final_check(MatchPlayer* p, const ShotView& v) {
  SideAiState& s = side_ai(p);
  const std::uint16_t gb = p->goal_angle, wd = p->wanted_angle;
  const float ax = ahead_x(p);
  // 1. The shot at once under pressure.
  if (p->action_state != kActTouch && abs_z(p) < kCloseZ && ax > kCloseX && !lane_is_clear(p, gb, 64, sq(1024)) &&
      s.frames_since_kick_task < static_cast<std::uint32_t>(fps()) && s.decided != 0 &&
      opponent_within(p, static_cast<float>((team_ai(p).late_urge + 4) * 128)) &&
      ((v.g <= 32 && !lane_is_clear(p, gb, 32, sq(1024))) || (flag(p, kFlagX) != 0 && v.c > 0 && v.l > 0))) {
    shoot(p);
    return;
  }
  // 2.
  if (open_way(p) == 0 && s.active_turned_away != 0 && ball_held() && try_pass(p, 0)) return;
  // 3.
  if (can_shoot(p)) {
    shoot(p);
    return;
  }
  if (shot_task_pass_off(p, v.g)) return;
  // 4. Receiving a pass square to goal.
  const float bx = decision_geometry::side_sign(p) * g_ball.m.x;
  if (p->action_state == kActReceivePass && g_ball.state_timer > scaled_frames(16) && g_ball.state_timer < scaled_frames(32) &&
      p->goal_dist_sq < sq(6144) && angle_gap(gb, wd) < 0x18 && bx > ax && v.l > 0 && !opponent_within(p, 512.0f)) {
    shoot(p);
    return;
  }
  // 5. A loose ball to meet.
  if (!ball_held()) {
    bool b = v.l == 1 && v.c >= 2 && p->ball_dist_sq > sq(768) && p->ball_dist_sq < sq(2048);
    if (open_way(p) != 0 && !opponent_within(p, 1280.0f)) b = false;
    if (!opponent_within(p, 2048.0f) && angle_distance(p->ball_angle, gb) > 0x4000 && !opponent_within(p, 1024.0f))
      b = false;
    const std::uint32_t ball_to_goal =
        squared_distance(g_ball.m.x, g_ball.m.z, decision_geometry::side_sign(p) * kGoalLineX, 0.0f);
    const auto range = static_cast<std::uint32_t>(rated(p, kAbilityF, 30) * 20 + 0x1800);
    if (b && (angle_distance(g_ball.m.direction, v.h) >= 0x4000 || ball_to_goal <= p->goal_dist_sq) &&
        p->goal_dist_sq < range * range &&
        angle_gap(gb, wd) < static_cast<std::uint32_t>(rated(p, kAbilityG, 40) / 8 + 24)) {
      shoot(p);
      return;
    }
  }
  // 6.
  if (box_shots(p, v)) return;
  // 7. The way to steer.
  std::uint16_t h = kNoAngle;
  if (player_zone_code(p->id) > 3 && abs_z(p) > kCentralZ) {
    h = pick_sector_entry(own_forward_list(p), 3, 30);
    if (h == kNoAngle) h = pick_sector_entry(own_forward_list(p), 3, 50);
  }
  if (h == kNoAngle) h = pick_sector_entry(straight_list(p->side), 8, 30);
  bool pressed_only = false;
  // 8.
  if (h == kNoAngle) {
    if (s.active_turned_away == 0) {
      shoot(p);
      return;
    }
    h = g_ball.ball_goal_angle;
    pressed_only = true;
  }
  if (!pressed_only) {
    // 9. Not a sharp turn with an opponent close.
    if (open_way(p) == 0 && opponent_within(p, 1024.0f) && angle_distance(v.h, h) > 0x3000) {
      const std::uint16_t t = a16(turn_angle_toward(h, v.h, 0x2000));
      if (lane_is_clear(p, t, 32, sq(1024)) && lane_is_clear(p, t, 48, sq(768)) && lane_is_clear(p, t, 64, sq(512))) h = t;
    }
    // 10. The skilled carry along his way.
    const std::int32_t ag = rated(p, kAbilityG, 40);
    if (ball_held() && ag > 60 && open_way(p) == 0 && s.active_turned_away == 0 &&
        abs_x(p) < static_cast<std::int32_t>(kBoxLineX) && v.g <= 32) {
      if (abs_z(p) >= (ag / 10) * 512 + kCentralZ || h == wd) {
        set_wanted_direction(p, wd, 0);
      } else {
        const std::uint16_t t = a16(turn_angle_toward(wd, v.h, 0x2000));
        const bool dash =
            angle_distance(v.h, wd) < 0x3000 && skill() >= 2 && lane_is_clear(p, wd, 16, sq(2048));
        set_wanted_direction(p, t, dash ? 1 : 0);
      }
      return;
    }
  }
  // 11.
  store_run_direction(p, h);
  pick_goalward_direction(p, 0);
  h = s.preset_direction;
  if (shoot_when_pressed(p, h, v.h, v.g, v.r)) return;
  set_wanted_direction(p, h, 0);
}

void step_main(MatchPlayer* p, const ShotView& v) {
  const std::int32_t level = skill();
  const bool zone5 = player_zone_code(p->id) == 5;
  // 1. Too wide: the shot is off.
  if (abs_z(p) > static_cast<std::int32_t>(kBoxHalfWidth)) {
    ai_set_task(p, kTaskChoose);
    return;
  }
  // 2. The keeper far away.
  if (zone5 && p->ai_timer == 0 && !opponent_within(p, 1536.0f) && v.dk2 > sq(2560)) {
    ai_set_subtask(p, 8);
    p->ai_timer = scaled_frames(16);
    final_check(p, v);
    return;
  }
  // 3. The keeper rushing out.
  const MatchPlayer& k = *v.k;
  const float closing = (k.vz + p->vz + 256.0f) * (k.vx + p->vx + 256.0f);
  if (open_way(p) != 0 && k.speed > kFastKeeper && angle_distance(p->goal_angle, k.move_angle) > 0x3000 &&
      static_cast<float>(v.dk2) > closing && v.dk2 < sq(2048) && level >= 3) {
    if (opposing_keeper_off_line(p) && ability_finish_chance(p)) {
      ai_set_subtask(p, 4);
    } else if (flag(p, kFlagP) != 0 || match_random_chance(rated(p, kAbilityB, 40))) {
      ai_set_subtask(p, 9);
      p->ai_timer = frames_for_sim_rate(128);
    } else {
      ai_set_subtask(p, 11);
    }
    final_check(p, v);
    return;
  }
  // 4. The keeper near with the way clear.
  if (open_way(p) != 0 && v.dk2 < sq(2048)) {
    const std::int32_t b = rated(p, kAbilityB, 40), g = rated(p, kAbilityG, 40);
    if (b >= 60 && match_random_below(3 * level) == 0 && !opponent_within(p, static_cast<float>((384 - g) * 4 - 2 * b))) {
      ai_set_subtask(p, 9);
      p->ai_timer = frames_for_sim_rate(128);
      final_check(p, v);
      return;
    }
    if (!opponent_within(p, 768.0f) && v.dk2 > sq(1280) && v.dk2 < sq(1536) &&
        angle_distance(p->goal_angle, v.bk) < 0x1000) {
      ai_set_subtask(p, 10);
      p->ai_timer = frames_for_sim_rate(128);
      final_check(p, v);
      return;
    }
  }
  // 5. In the box.
  if (zone5) {
    if (box_shots(p, v)) return;
    const std::uint16_t d2 = shot_direction(p);
    const std::uint8_t sv = direction_sector_value(d2);
    if (sv > 50) ai_set_task(p, kTaskChoose);
    if (shoot_when_pressed(p, d2, v.h, v.g, v.r)) return;
    if (sv == 0) {
      set_wanted_direction(p, d2, 1);
      const int f = scaled_frames(1);
      const std::uint32_t ahead = squared_distance(p->x + p->vx, p->z + p->vz, g_ball.prediction.x[f], g_ball.prediction.z[f]);
      if (player_zone_code(p->id) == 5 && p->speed > speed_cap(p) && v.ad < 0x2000 && ahead < p->ball_dist_sq) shoot(p);
      return;
    }
    if (sv <= 50) set_wanted_direction(p, d2, 0);
    return;
  }
  // 6.
  if (plan_dribble_run(p)) return;
  final_check(p, v);
}

void step_close_range(MatchPlayer* p, const ShotView& v) {
  const std::uint16_t gb = p->goal_angle;
  // 1.
  if (p->action_state != kActTouch) {
    if (!v.r && direction_sector_value(v.d) < 50) {
      set_wanted_direction(p, v.d, 0);
      return;
    }
    if (p->speed < speed_cap(p) / 2 && open_way(p) == 0 && holds_ball(p) && p->ball_dist_sq < sq(512) && v.l == 3 &&
        p->goal_dist_sq > sq(6144) && !opponent_within(p, 1536.0f) && v.r) {
      if (p->speed != 0) {
        ai_run_skill_move(p, 7);
        p->ai_timer = scaled_frames(20);
      }
      ai_set_subtask(p, 6);
      return;
    }
    if (v.l >= 2 && direction_sector_value(v.d) < 50) {
      set_wanted_direction(p, v.d, 0);
      return;
    }
  }
  // 2.
  bool b = false;
  if (ball_held()) b = (v.c == 3 && v.l >= 2) || (v.r && v.c >= 2 && v.l <= 1);
  if (angle_distance(gb, g_ball.m.direction) > 0x6000) b = true;
  // 3.
  std::uint8_t dash = 0;
  if (!opponent_within(p, 1536.0f) && lane_is_clear(p, gb, 32, sq(4096))) {
    dash = 1;
  } else if (b) {
    if (v.r || (v.c >= 2 && direction_sector_value(v.d) > 50)) {
      shoot(p);
      return;
    }
    if (!lane_is_clear(p, gb, v.w, sq(1024))) {
      if (v.ad >= 0x4000) {
        set_wanted_direction(p, a16(turn_angle_toward(v.d, v.h, 0x4000)), 0);
      } else {
        shoot(p);
        return;
      }
    }
  }
  // 4.
  if (lane_is_clear(p, gb, v.w + 8, sq(2560)) && lane_is_clear(p, gb, v.w + 16, sq(2048)) &&
      lane_is_clear(p, gb, v.w + 24, sq(1536))) {
    set_wanted_direction(p, a16(turn_angle_toward(p->wanted_angle, v.d, 0x1000)), dash);
    return;
  }
  // 5.
  const std::uint16_t t = a16(turn_angle_toward(v.d, v.h, 0x2800));
  if (!ball_held()) {
    if (v.ad < 0x3000) shoot(p);
    else set_wanted_direction(p, t, dash);
    return;
  }
  const std::uint32_t far = static_cast<std::uint32_t>((v.c + 10) * 512);
  if ((v.ad >= 0x3000 || (lane_is_clear(p, t, 24, sq(1280)) && lane_is_clear(p, t, 48, sq(1024)))) &&
      (v.ad >= 0x2000 || far * far <= p->goal_dist_sq))
    set_wanted_direction(p, t, dash);
  else
    shoot(p);
}

void step_keeper_far(MatchPlayer* p, const ShotView& v) {
  // 1.
  if (p->ai_timer == 0 && ball_held() && (opponent_within(p, 1536.0f) || v.dk2 < sq(2560))) {
    if (v.c > 0) {
      shoot(p);
    } else {
      ai_set_subtask(p, 1);
      p->ai_timer = scaled_frames(32);
    }
    return;
  }
  // 2.
  if (angle_distance(p->goal_angle, p->wanted_angle) > 0x3800) {
    const std::uint16_t t = a16(turn_angle_toward(p->own_goal_angle, p->goal_angle, 0x2800));
    if (sector_value_within(t, 50)) {
      set_wanted_direction(p, t, 0);
      return;
    }
  }
  // 3.
  if (!v.r) set_wanted_direction(p, v.d, 0);
  else final_check(p, v);
}

void step_keeper_duel(MatchPlayer* p, const ShotView& v) {
  // 1.
  if (decide_shot_now(p, v.g, v.h, 9) != 0) return;
  if (p->ai_timer == 0) {
    shoot(p);
    return;
  }
  // 2. Around the keeper; the second side wins when both are open.
  const std::uint16_t bgb = g_ball.ball_goal_angle;
  std::uint16_t h = p->goal_angle;
  if (v.dk2 < sq(1280) && !player_is_engaged(v.k) && !lane_is_clear(p, bgb, 32, sq(1536)) &&
      angle_distance(h, v.bk) < 0x1000) {
    const std::uint16_t left = a16(v.bk + 0x4000u), right = a16(v.bk - 0x4000u);
    if (lane_is_clear(p, left, 32, sq(1536))) h = left;
    if (lane_is_clear(p, right, 32, sq(1536))) h = right;
  }
  // 3. Wait for him, with a move.
  if (h == p->goal_angle && v.dk2 > sq(1280) && v.dk2 < sq(2560) && !opponent_within(p, 1280.0f)) {
    set_wanted_direction(p, kNoWantedDirection, 0);
    ai_run_skill_move(p, 11);
    if (open_way(p) != 0 && count_opponents_near(p, 1280.0f) == 0 && v.k->speed > kFastKeeper &&
        angle_distance(v.k->move_angle, p->goal_angle) > 0x3000)
      return;
    if (skill() < 3) return;
    ai_set_subtask(p, opposing_keeper_off_line(p) && ability_finish_chance(p) ? 4 : 0);
    return;
  }
  // 4.
  set_wanted_direction(p, h, 0);
}

}  // namespace

bool ai_task_shot(MatchPlayer* p) {
  if (!lane_is_clear(p, g_ball.ball_goal_angle, 32, sq(1024)) && choose_skill_move(p)) return true;
  ShotView v = measure(p);
  std::uint32_t step = p->ai_subtask;
  if (step == 0) {
    p->ai_timer = 0;
    ai_set_subtask(p, 1);
    update_sector_list_mode(p, 2);
    step = 1;
  }
  switch (step) {
    case 2: shot_task_take_angle(p); break;
    case 3: shoot(p); break;
    case 4: shot_task_run_on(p); break;
    case 5: step_close_range(p, v); break;
    case 6:
      if (p->speed >= speed_cap(p)) break;
      ai_run_skill_move(p, 12);
      ai_set_subtask(p, 7);
      p->ai_timer = frames_for_sim_rate(60);
      break;
    case 7:
      if (opponent_nearer_ball(p)) shoot(p);
      break;
    case 8: step_keeper_far(p, v); break;
    case 9: step_keeper_duel(p, v); break;
    case 10:
      if (decide_shot_now(p, v.g, v.h, 10) != 0) break;
      if (p->ai_timer != 0)
        set_wanted_direction(p, a16(turn_angle_toward(p->own_goal_angle, p->goal_angle, 0x2000)), 1);
      else
        shoot(p);
      break;
    case 11:
      if (angle_distance(p->facing, p->goal_angle) < 0x1400 || count_opponents_near(p, 512.0f) > 0 ||
          !lane_is_clear(p, p->goal_angle, 32, sq(1536)))
        shoot(p);
      else
        set_wanted_direction(p, p->goal_angle, 0);
      break;
    case 12:
      // The shot press, repeated while the step lasts.
      side_ai(p).frames_since_kick_task = 0;
      p->new_press_bits = static_cast<std::int32_t>(kCmdShoot);
      if (shot_variant(p) > 2) shot_variant(p) = 0;
      set_wanted_direction(p, p->goal_angle, 0);
      break;
    default: step_main(p, v); break;
  }
  return true;
}
