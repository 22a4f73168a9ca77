// Task 2: carrying the ball while an opponent is close, mostly in his own
// half. Each frame it tries a shot and a pass, then picks a direction away
// from the pressure, releases the ball to a near team-mate when that
// direction is poor, and hands back to the carry task once the pressure is
// gone, to the wide task in the deep wide zone, to the lay-off when the way
// would run back into danger and to task 15 when turned away deep in his
// own half.
#include "match/ai/decisions/task_pressed_carry.h"

#include <cmath>
#include <initializer_list>

#include "match/actions/shared/opponent_queries.h"
#include "match/ai/decisions/ai_task_handlers.h"
#include "match/ai/decisions/ai_task_record.h"
#include "match/ai/decisions/ball_player_tests.h"
#include "match/ai/decisions/ball_starters.h"
#include "match/ai/decisions/computer_decisions.h"
#include "match/ai/decisions/decision_fields.h"
#include "match/ai/decisions/pass_receiver_choice.h"
#include "match/ai/decisions/pass_task.h"
#include "match/ai/decisions/shot_decision.h"
#include "match/ai/decisions/strike_decisions.h"
#include "match/ai/decisions/pass_decision.h"
#include "match/ai/decisions/release_routines.h"
#include "match/core/ball.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/pitch.h"
#include "match/core/pitch_zones.h"
#include "match/core/proximity.h"
#include "match/core/rule_event.h"
#include "match/core/sim_rate.h"
#include "match/motion/computer_input.h"
#include "match/motion/motion_geometry.h"
#include "match/motion/sectors_and_lanes.h"

using namespace decision_fields;
using namespace decision_geometry;

namespace {

// Marks a missing angle. Keep it apart from kNoDirection, which is a result code of
// pressed_carry_direction and not an angle.
constexpr std::uint16_t kNoAngle = 0xffff;
constexpr std::uint16_t kNoDirection = 0xff;
constexpr std::uint8_t kWideDeepZone = 4;
constexpr std::uint8_t kStateDribble = 2;
constexpr std::uint8_t kSkillQuickTurn = 11;
// A plain frame count, not scaled to the rate.
constexpr std::uint32_t kCarryPatience = 768, kPressedPassWait = 80;
constexpr float kNearTouchLineZ = 7961.0f;

bool near(MatchPlayer* p, std::uint16_t a, std::uint8_t k, std::uint32_t w) {
  return choose_pass_receiver_near(p, a, k, w);
}
int own_list(const MatchPlayer* p) { return (p->side & 1) == 0 ? kListA : kListB; }

// The first free octant of the side's own list over 8 entries, with the
// pressure thresholds tried in turn.
std::uint16_t free_octant(const MatchPlayer* p, std::initializer_list<std::uint8_t> thresholds) {
  // A lower threshold wins outright. A later one is tried only when the whole list gave nothing.
  for (std::uint8_t t : thresholds) {
    const std::uint16_t d = pick_sector_entry(own_list(p), 8, t);
    if (d != kNoAngle) return d;
  }
  return kNoAngle;
}

}  // namespace

// Two vetoes come first, then the pressure test. The random draw is made only when every other
// condition holds and the task is not already running, so a carry in progress is not ended by
// chance. With a rating of 80 the draw succeeds 20 times in 80, one in four.
bool wants_task_2(MatchPlayer* p) {
  const SideAiState& s = side_ai(p);
  const MatchPlayer& k = opposing_active(p);
  // Widens the limits once the task runs, so it does not flicker on and off at the edge: an
  // opponent must come within 1280 to start it but get beyond 1792 to end it.
  const float e = p->ai_task == kTaskPressedCarry ? 512.0f : 0.0f;
  const float sg = side_sign(p);
  // 1.
  if (lane_is_clear(p, p->wanted_angle, 32, sq(4096)) && sg * p->x - e > sg * k.x) return false;
  // 2.
  if (g_rule_event.open_lane[p->side & 1] != 0 || s.take_on != 0) return false;
  // 3.
  if (std::fabs(p->z) <= 7193.0f + e && nearest_opponent_within(p, e + 0x500) &&
      (s.attack_plan == 0 || s.attack_plan > 3) &&
      (p->ai_task == kTaskPressedCarry ||
       match_random_below(static_cast<std::uint32_t>(rated(p, kAbilityB, 40))) < 20))
    return true;
  return false;
}

// On a result of 1 the task, pass or move is already set, and the caller must return without
// giving a direction of its own. Under 768 from the active opponent the result is 1 in every case.
std::uint16_t pressed_carry_direction(MatchPlayer* p) {
  SideAiState& s = side_ai(p);
  const MatchPlayer& k = opposing_active(p);
  const std::uint32_t dk = dist_sq_between(p, &k);
  const bool turned = s.active_turned_away != 0;
  const std::uint16_t h = ai_player_heading(p);
  // 1.
  if (dk < sq(1280) && turned && play_midpoint_opp_half(p) && try_turn_pass(p, 1)) return 1;
  // 2.
  if (dk < sq(768)) {
    if (p->action_state != kStateDribble && play_deep_own_3008(p) && turned) {
      ai_set_task(p, kTaskForwardPass);
      return 1;
    }
    // Two attempts are made, with widths 0x2800 and 0x4000. The next value, 0x5800, ends the loop.
    for (std::uint32_t w = 0x2800; w < 0x5800; w += 0x1800)
      if (near(p, p->facing, 80, w)) return 1;
    // Below skill level 3 only the position on the pitch chooses between lay-off and carry. Higher
    // levels ask should_clear_ball along the goal bearing.
    if (g_computer_players.skill_level < 3)
      ai_set_task(p, play_deep_own_6016(p) ? kTaskLayOff : kTaskCarry);
    else
      ai_set_task(p, should_clear_ball(p, p->goal_angle) ? kTaskLayOff : kTaskCarry);
    return 1;
  }
  // 3.
  std::uint16_t d = pick_sector_by_kind(p, 1, 8, 0);
  if (d == kNoAngle) d = free_octant(p, {30});
  // A direction within 45 degrees of his heading is thrown away here. If no near pass follows,
  // step 5 reports no direction and the task looks for its own.
  if (d != kNoAngle && turned && dk < sq(2048) && p->ball_dist_sq < sq(256) && angle_distance(d, h) < 0x2000) {
    ai_saved_commands(p) = 0;
    d = kNoAngle;
    if (s.frames_since_kick_task > kPressedPassWait && near(p, p->facing, 80, 0x4000)) return 1;
  }
  // 4.
  if (std::fabs(p->z) > kNearTouchLineZ && d != kNoAngle &&
      (angle_distance(d, 0x4000) < 0x3000 || angle_distance(d, 0xc000) < 0x3000)) {
    // Replaces a run across the pitch by the wanted angle or its exact reverse. With a wanted
    // angle of 0 and b at 0x5000, the gap is at least 0x4000 and d becomes 0x8000. The cast wraps
    // the sum into 16 bits.
    const std::uint16_t b = opponent_bearing_with_lead(p, d, sq(512));
    d = angle_distance(b, p->wanted_angle) >= 0x4000 ? static_cast<std::uint16_t>(p->wanted_angle + 0x8000)
                                                      : p->wanted_angle;
  }
  // 5.
  if (d == kNoAngle) return kNoDirection;
  // 6.
  if (carrier_free_to_turn(p) && turned && p->speed > 0x800 && angle_distance(d, p->goal_angle) < 0x2000 &&
      angle_distance(h, p->goal_angle) > 0x4000) {
    // The chosen direction is within 45 degrees of goal while he heads more than 90 degrees from
    // it, so the move covers a turn of over 45 degrees.
    ai_run_skill_move(p, kSkillQuickTurn);
    return 1;
  }
  // 7.
  store_run_direction(p, d);
  return 0;
}

// Shot, zone change and pass are tried before any direction is chosen, and each ends the call when
// it succeeds. A direction that survives is still swapped for the lay-off if the ball should be
// cleared, or if it turns back while he is behind his own box line.
bool ai_task_pressed_carry(MatchPlayer* p) {
  SideAiState& s = side_ai(p);
  const std::uint16_t h = ai_player_heading(p);
  // 1.
  if (p->ai_subtask == 0) {
    ai_set_subtask(p, 1);
    // Sets a minimum stay: the hand-back to the carry task waits for this timer as well as for
    // wants_task_2 to fail.
    p->ai_timer = scaled_frames(16);
  }
  // 2 to 5.
  if (try_shot(p)) return true;
  if (player_zone_code(p->id) == kWideDeepZone) {
    ai_set_task(p, kTaskFlankAttack);
    return true;
  }
  if (try_pass(p, 0)) return true;
  if (p->ai_timer == 0 && !wants_task_2(p)) {
    ai_set_task(p, kTaskCarry);
    return true;
  }
  if (p->ai_subtask != 1) return false;
  // 6.1.
  const std::uint16_t w = p->wanted_angle;
  if (angle_distance(h, w) <= 0x3000 && play_deep_own_6016(p) && p->speed_cap >= 3 * frames_for_sim_rate(20) / 4 &&
      ai_clear_ball(p))
    return true;
  // 6.2.
  const std::uint16_t r = pressed_carry_direction(p);
  if (r == 1) return true;
  // Result 0 means the direction was left in preset_direction. Any other result reaching this line
  // becomes kNoAngle and leads to step 6.4.
  std::uint16_t d = r == 0 ? s.preset_direction : kNoAngle;
  // 6.3.
  if (play_midpoint_own_half(p) && (d == kNoAngle || angle_distance(p->facing, w) <= 0x2000) &&
      try_pass_under_pressure(p))
    return true;
  // 6.4.
  if (d == kNoAngle) {
    if (near(p, h, 80, 0x4800) || near(p, w, 50, 0x3800)) return true;
    // Pressure limits are relaxed from 0 to 50 only after both near passes have failed.
    d = free_octant(p, {0, 30, 50});
    if (d == kNoAngle || s.frames_since_kick_task > kCarryPatience) {
      ai_set_task(p, kTaskCarry);
      return true;
    }
  } else if (!(angle_distance(p->facing, d) < 0x4000 &&
               (angle_distance(d, w) <= 0x4800 || s.active_turned_away != 0))) {
    // 6.5.
    if (near(p, h, 80, 0x2000) || near(p, h, 80, 0x3800)) return true;
    // Reached when d is 90 degrees or more off his facing, or over 0x4800 off the wanted angle
    // with the active opponent not turned away. If no pass is found, d is still used below.
    if (play_midpoint_own_half(p) && near(p, h, 50, 0x3800)) return true;
  }
  // 6.6.
  if (!should_clear_ball(p, d) && (side_sign(p) * p->x >= -kBoxLineX || !direction_turns_back(p, d)))
    set_wanted_direction(p, d, 0);
  else
    ai_set_task(p, kTaskLayOff);
  return true;
}
