// Task 5, the runner pass: the player dribbles, forward or across along the
// freest preferred direction, until a team-mate makes a run he can find;
// then he turns toward him and hands over to the pass task, into the
// runner's path (pass step 64) or to his feet (pass step 1). He gives the
// ball to the flank attack in the wide attacking zone, to the carry when
// the way to goal is clear, and to the lay-off when the ball should be
// cleared.
//
//   1, 2  dribble (2 is the first step)
//   3     play to a team-mate found standing
//   4     play into a runner's path
#include "match/ai/decisions/ai_task_handlers.h"
#include "match/actions/contest/ball_hunt.h"
#include "match/ai/decisions/attack_task_calls.h"
#include "match/ai/decisions/attack_task_local.h"
#include "match/ai/decisions/attack_task_routines.h"
#include "match/ai/decisions/decision_fields.h"
#include "match/ai/decisions/pass_receiver_choice.h"
#include "match/ai/decisions/shot_decision.h"
#include "match/ai/decisions/zone_grid.h"
#include "match/ai/tactics/team_analysis.h"
#include "match/core/match_random.h"
#include "match/core/pitch.h"
#include "match/core/pitch_zones.h"
#include "match/motion/computer_input.h"
#include "match/motion/dribble_directions.h"

using namespace attack_task;
using namespace decision_fields;

namespace {

constexpr std::int32_t kPathPassX = 9753;
constexpr float kWideHeadingZ = 5657.0f;
constexpr std::uint32_t kPathPassStep = 64, kFeetPassStep = 1;
constexpr std::uint8_t kRoleRunner = 3, kRoleDasher = 0;

// The point ahead of a runner where a ball into his path meets him.
std::uint16_t path_angle(const MatchPlayer* p, const MatchPlayer* m) {
  const float ahead = decision_geometry::side_sign(p) * static_cast<float>(decision_geometry::trunc_abs(p->z - m->z) / 2);
  return angle_to_point(p->x, p->z, m->x + ahead, m->z);
}

// The preference pick with a minimum pressure, or none.
std::uint16_t pick(int list, int n, std::uint8_t t) { return pick_sector_entry(list, n, t); }

}  // namespace

int choose_run_receiver(MatchPlayer* p) {
  const SideAiState& s = side_ai(p);
  const std::int32_t d = rated(p, kAbilityD, 30);
  const float sgn = decision_geometry::side_sign(p);
  // 1.
  if (keep_ball_reason(p) != 0) return 0;
  // 2.
  std::uint32_t w = 16;
  switch (player_zone_code(p->id)) {
    case 2: w = 14; break;
    case 3: w = 12; break;
    case 5: w = 10; break;
    default: break;
  }
  w += static_cast<std::uint32_t>((99 - d) / 20);
  // 3. The runners, from the highest id down; each new one wins unless a
  //    draw of one in two ends the search.
  const auto reach = static_cast<std::uint32_t>(d * 25 + 4096);
  const int first = first_id_of_side(p->side & 1);
  std::uint8_t candidate = 0;
  for (int i = kPlayersPerSide - 1; i >= 1; --i) {
    MatchPlayer& m = player_by_id(static_cast<std::uint8_t>(first + i));
    if (m.id == p->id || !player_is_active(&m) || pass_readiness(&m) <= 1) continue;
    if (sgn * p->x > sgn * m.x || nearest_opponent_within(&m, 768.0f)) continue;
    const std::uint32_t d2 = p->dist_sq[player_slot(m.id)];
    if (d2 < sq(512) || d2 > reach * reach) continue;
    const auto spread = static_cast<std::uint32_t>(decision_geometry::trunc_abs(p->z - m.z) / 1024 + 20);
    if (lane_is_clear(p, path_angle(p, &m), w, d2) && lane_is_clear(&m, m.wanted_angle, 32, sq(1024)) &&
        lane_is_clear(&m, m.wanted_angle, 26, sq(2048)) && lane_is_clear(&m, m.wanted_angle, spread, sq(6144))) {
      candidate = m.id;
      if (match_random_below(2) == 1) break;
    }
  }
  if (candidate != 0) {
    p->ai_target = candidate;
    return 1;
  }
  // 4.
  if (open_way(p) != 0) return 0;
  // 5. Early after a kick, keep the ball a while.
  const std::int32_t alert = g_team_analysis.attack_alert;
  if (play_deep_opp_3008(p)) {
    if (s.frames_since_kick_task < static_cast<std::uint32_t>(fps() + frames_for_sim_rate(d + 24 * alert)) &&
        count_opponents_near(p, 2048.0f) < s.take_on + 2)
      return 0;
  } else if (s.frames_since_kick_task < static_cast<std::uint32_t>(fps() + frames_for_sim_rate(16 * alert)) &&
             lane_is_clear(p, p->wanted_angle, 16, sq(1024))) {
    return 0;
  }
  // 6.
  if (flag(p, kFlagR) != 0 && !play_deep_own_3008(p) &&
      s.frames_since_kick_task < static_cast<std::uint32_t>(frames_for_sim_rate(256)))
    return 0;
  // 7. A team-mate standing.
  std::uint8_t r = choose_pass_receiver(p, ai_player_heading(p), 80, 0x4000);
  if (ball_held() && r == kNoPassReceiver) r = choose_pass_receiver(p, p->wanted_angle, 50, 0x4000);
  if (r == kNoPassReceiver) return 0;
  p->ai_target = r;
  return 2;
}

bool choose_wide_run_direction(MatchPlayer* p) {
  SideAiState& s = side_ai(p);
  // 1.
  s.preset_press = 0;
  std::uint16_t h = kNoAngle;
  // 2. Early after a kick: inward while free.
  if (s.frames_since_kick_task < static_cast<std::uint32_t>(frames_for_sim_rate(128))) {
    if (within(p->facing, 0x4000, 0x2000)) h = pick(inward_list(true), 4, 0);
    else if (within(p->facing, 0xc000, 0x2000)) h = pick(inward_list(false), 4, 0);
  }
  // 3.
  if (within(p->facing, p->wanted_angle, 0x2000)) h = pick(straight_list(p->side), 5, 0);
  // 4.
  const bool upper = p->z >= 0.0f;
  if (h == kNoAngle) h = pick(inward_list(upper), 4, 0);
  // 5. Heading out toward the near touch line.
  const std::uint16_t heading = ai_player_heading(p);
  const bool b = !((within(heading, 0x4000, 0x2000) && p->z < -kWideHeadingZ) ||
                   (within(heading, 0xc000, 0x2000) && p->z > kWideHeadingZ));
  // 6.
  if (h == kNoAngle) {
    h = pick(inward_list(upper), 4, 30);
    if (h == kNoAngle) return false;
    store_run_direction(p, h);
    return true;
  }
  // 7.
  if (!b) {
    store_run_direction(p, h);
    return true;
  }
  // 8. The dash.
  const bool able = flag(p, kFlagR) != 0 || rated(p, kAbilityD, 30) >= 80;
  if (able || match_random_below(100) < find_set_piece_role(p, kRoleRunner) ||
      match_random_below(100) < find_set_piece_role(p, kRoleDasher) ||
      match_random_below(100) < find_set_piece_role(p, kRoleDasher)) {
    s.preset_press = 1;
    if (play_deep_opp_3008(p) && within(p->facing, p->wanted_angle, 0x2000))
      s.counter = static_cast<std::uint8_t>(scaled_frames(1));
  }
  // 9.
  if (angle_distance(p->facing, h) > 0x2000) s.preset_press = 0;
  store_run_direction(p, h);
  return true;
}

bool ai_task_runner_pass(MatchPlayer* p) {
  SideAiState& s = side_ai(p);
  const std::int32_t d = rated(p, kAbilityD, 30);
  // 1.
  if (p->ai_subtask == 0) ai_set_subtask(p, 2);
  if (p->ai_subtask != 3 && p->ai_subtask != 4) {
    const int r = choose_run_receiver(p);
    if (r != 0) {
      ai_set_subtask(p, r == 1 ? 4 : 3);
      p->ai_timer = fps() + frames_for_sim_rate((d * 6) / 10);
    }
  }
  // 2.
  if (try_shot(p)) return true;
  if ((carrier_lane_clear() || s.counter != 0) && plan_dribble_run(p)) return true;
  // 3.
  if (player_zone_code(p->id) == 4 && should_cross(p, 0)) {
    ai_set_task(p, kTaskFlankAttack);
    return true;
  }
  if (open_way(p) != 0) {
    ai_set_task(p, kTaskCarry);
    return true;
  }
  if (try_pass(p, 0)) return true;
  // 4.
  s.preset_press = 0;
  const std::uint16_t heading = ai_player_heading(p);
  std::uint16_t h = kNoAngle;
  const std::uint8_t target = static_cast<std::uint8_t>(p->ai_target);
  if ((p->ai_subtask == 3 || p->ai_subtask == 4) && (!is_player_id(target) || target >= kMatchPlayerSlots))
    ai_set_subtask(p, 2);
  if (p->ai_subtask == 3 || p->ai_subtask == 4) {
    // 6. Play to the chosen team-mate.
    const MatchPlayer& t = player_by_id(target);
    const std::uint32_t d2 = p->dist_sq[player_slot(target)];
    std::int32_t k2 = (99 - d) / 10 - ((flag(p, kFlagR) != 0 || flag(p, kFlagS) != 0) ? 2 : 0);
    if (k2 < 0) k2 = 0;
    std::uint32_t e = 0;
    if (k2 <= 1) e = d2 < sq(3072) && lane_is_clear(p, p->wanted_angle, 24, sq(1024)) ? 0x8000 : 0x1800;
    else if (k2 == 2) e = 0x1800;
    else if (k2 == 3) e = 0x1000;
    else if (k2 <= 7) e = 0x700;
    std::uint16_t a;
    if (p->ai_subtask == 4 && abs_x(p) < kPathPassX) {
      a = path_angle(p, &t);
      if (lane_is_clear(p, a, 16, d2) && angle_distance(heading, a) <= e + 0x3000) {
        ai_set_task_sub(p, kTaskPass, kPathPassStep);
        return true;
      }
    } else {
      a = angle_to_point(p->x, p->z, t.x, t.z);
      if (angle_distance(heading, a) <= e + 0x3800) {
        if (!pass_to_task_target(p, &player_by_id(target), d2)) ai_set_task_sub(p, kTaskPass, kFeetPassStep);
        return true;
      }
    }
    if (p->ai_timer != 0 && !lane_is_clear(p, a, 16, d2)) {
      ai_set_subtask(p, 0);
      h = choose_escape_direction(p);
    } else {
      h = a;
      if (opponent_within(p, 1536.0f)) {
        const std::uint32_t gg = angle_gap(heading, a);
        if (!lane_is_clear(p, a, (gg / 48 + 3) * 16, (gg + 128) * (gg + 128) * 64)) {
          h = a16(turn_angle_toward(a, p->ball_angle, 0x2000));
          const std::uint32_t len = (gg + 96) * (gg + 96) * 64;
          if (ball_held() || !lane_is_clear(p, h, 48, len)) {
            const std::uint16_t l = a16(a - 0x2800u), r = a16(a + 0x2800u);
            h = lane_is_clear(p, l, 48, len) ? l : (lane_is_clear(p, r, 48, len) ? r : a);
          }
        }
      }
    }
  } else {
    // 5. Dribble.
    if (choose_wide_run_direction(p) || choose_dribble_direction(p) == 0) {
      h = s.preset_direction;
      if (should_clear_ball(p, h)) {
        ai_set_task(p, kTaskLayOff);
        return true;
      }
    } else {
      h = least_pressure_direction();
    }
  }
  // 7.
  if (player_zone_code(p->id) == 4 && lane_is_clear(p, p->wanted_angle, 48, sq(1536)) && !opponent_within(p, 512.0f)) {
    ai_set_task(p, kTaskFlankAttack);
    return true;
  }
  // 8.
  if (should_clear_ball(p, h)) {
    ai_set_task(p, kTaskLayOff);
    return true;
  }
  set_wanted_direction(p, h, s.preset_press);
  return true;
}
