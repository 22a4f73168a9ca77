// Task 9, the build-up: keep possession. The player dribbles along a free
// direction and looks, by step, for a pass ahead (steps 1 and 5), a pass
// that switches the play toward one flank or the other (2 toward smaller
// side-signed z, 3 toward larger) or a pass back (4); he plays a long ball,
// a back pass to his keeper, or hands over to the carrying tasks, the
// flank attack or the lay-off when the position calls for it. The switch
// is kept in the side's switch byte: 0 none, 1 toward smaller side-signed
// z (begun from the flank beyond it), 2 toward larger.
#include <cmath>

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
#include "match/ai/tactics/team_positions.h"
#include "match/core/action_codes.h"
#include "match/core/match_random.h"
#include "match/core/pitch.h"
#include "match/core/pitch_zones.h"
#include "match/motion/computer_input.h"

using namespace attack_task;
using namespace decision_fields;

namespace {

// A running switch that has taken the player beyond this side-signed z has done its work:
// choose_switch_side then clears the switch byte and sets the opposite search step, 3 after 2 or 2
// after 3.
constexpr float kSwitchFlank = 6184.0f;
constexpr std::int32_t kEndX = 12057;
// Just under 13465 * 13465 = 181306225. Cone and lane lengths are passed squared, so a new limit
// here must be squared too.
constexpr std::uint32_t kWideConeSq = 181306224;  // about the half-length of the pitch, squared
constexpr std::uint8_t kRoleLongBall = 1;
constexpr std::uint8_t kSwitchNone = 0, kSwitchSmaller = 1, kSwitchLarger = 2;

std::uint8_t cpr(MatchPlayer* p, std::uint16_t a, std::uint8_t k, std::uint32_t w) {
  return choose_pass_receiver(p, a, k, w);
}
bool found(std::uint8_t r) { return r != kNoPassReceiver; }

// The switch search of steps 2 and 3: along the wanted direction from the
// flank, then across it, then back.
std::uint8_t switch_receiver(MatchPlayer* p, std::uint16_t h, bool toward_smaller) {
  const std::uint16_t wd = p->wanted_angle;
  std::uint8_t r = kNoPassReceiver;
  if (abs_z(p) > static_cast<std::int32_t>(kBoxHalfWidth)) r = cpr(p, wd, 80, 0x3000);
  // The check direction lies a quarter turn off the wanted one, on the other side from the
  // searched one. With wd 0 and the switch toward smaller z, check is 0xc000 and the search goes
  // along 0x3000; a heading of 0xc000 bars it unless the ball is held, a heading of 0 does not.
  const std::uint16_t check = toward_smaller ? a16(wd - 0x4000u) : a16(wd + 0x4000u);
  if (!found(r) && (ball_held() || angle_distance(check, h) >= 0x3000) && !play_deep_own_8729(p)) {
    const std::uint16_t a = toward_smaller ? a16(wd + 0x3000u) : a16(wd - 0x3000u);
    r = cpr(p, a, 80, 0x3000);
    if (!found(r)) r = cpr(p, a, 50, 0x2000);
    // The search backward waits for a time that grows with the rating: a rated value of 60 gives 2
    // * 60 + 128 = 248, converted to frames.
    if (!found(r) && side_ai(p).frames_since_kick_task >
                         static_cast<std::uint32_t>(frames_for_sim_rate(2 * rated(p, kAbilityG, 40) + 128)))
      r = cpr(p, a16(turn_angle_toward(wd + 0x8000u, a, 0x3000)), 50, 0x3000);
  }
  return r;
}

// A dribble sector, replaced by a freer one when the way is shut for a
// loose ball behind him.
std::uint16_t dribble_sector(MatchPlayer* p, std::uint16_t h, int mode, int n, bool near_turn) {
  std::uint16_t d = pick_sector_by_kind(p, mode, n, 30);
  // None goes back at once, as the lane and angle tests below need a real direction; the caller
  // then tries its next, wider choice.
  if (d == kNoAngle) return d;
  if (!lane_is_clear(p, d, 128, sq(1024)) && !ball_held() && angle_distance(d, h) > 0x4000) {
    const std::uint16_t d2 = pick_sector_by_kind(p, 1, 5, 50);
    // The replacement counts only with nobody in its long cone; otherwise the first direction
    // stands, shut lane or not.
    if (d2 != kNoAngle && count_players_in_cone(p, d2, 32, kWideConeSq, 2) == 0) d = d2;
    // Only the first of the caller's two tries asks for this. The bend is worked out from d as it
    // now stands, so it may start from the replacement just taken.
    if (near_turn && opponent_within(p, 2048.0f)) {
      const std::uint16_t t = a16(turn_angle_toward(d, h, 0x4000));
      if (lane_is_clear(p, t, 48, sq(2048))) d = t;
    }
  }
  return d;
}

}  // namespace

// Sets the search step from the switch byte, or begins a switch when none is running. With no
// switch running, a player in the middle and a ball not travelling across the pitch, it returns
// without touching byte or step, so the caller must already have a valid step set.
void choose_switch_side(MatchPlayer* p) {
  SideAiState& s = side_ai(p);
  const float w = decision_geometry::side_sign(p) * p->z;
  const float flank = kBoxHalfWidth;
  switch (s.switch_side) {
    case kSwitchSmaller:
      // Passing the box's half width clears the byte but leaves step 2 set; passing 6184 sets step
      // 3 as well. At w = -7000 the byte ends at none and the step at 3. The larger case mirrors
      // this.
      if (w < -flank) s.switch_side = kSwitchNone;
      if (w < -kSwitchFlank) {
        s.switch_side = kSwitchNone;
        ai_set_subtask(p, 3);
      } else {
        ai_set_subtask(p, 2);
      }
      return;
    case kSwitchLarger:
      if (w > flank) s.switch_side = kSwitchNone;
      if (w > kSwitchFlank) {
        s.switch_side = kSwitchNone;
        ai_set_subtask(p, 2);
      } else {
        ai_set_subtask(p, 3);
      }
      return;
    default: break;
  }
  // A player out on a flank switches away from it, and the ball's direction counts only between
  // the flanks. The same ball direction gives opposite answers for the two sides, because z is
  // side-signed.
  const bool side0 = (p->side & 1) == 0;
  bool larger;
  if (w < -flank) larger = true;
  else if (w > flank) larger = false;
  else if (within(g_ball.m.direction, 0x4000, 0x2000)) larger = !side0;
  else if (within(g_ball.m.direction, 0xc000, 0x2000)) larger = side0;
  else return;
  s.switch_side = larger ? kSwitchLarger : kSwitchSmaller;
  ai_set_subtask(p, larger ? 3 : 2);
}

// Runs one frame. The numbered blocks stand in order of priority, and a block that acts returns at
// once, so moving a block changes which action wins.
bool ai_task_build_up(MatchPlayer* p) {
  SideAiState& s = side_ai(p);
  const std::uint16_t h = ai_player_heading(p);
  const std::uint32_t fsk = s.frames_since_kick_task;
  const auto f2 = static_cast<std::uint32_t>(2 * fps());
  // 1.
  if (p->ai_subtask == 0) {
    s.switch_side = kSwitchNone;
    // Step 1 goes in first because choose_switch_side may leave the step alone; without it the
    // task would start afresh every frame.
    ai_set_subtask(p, 1);
    choose_switch_side(p);
    p->ai_timer = frames_for_sim_rate(48);
  }
  // 2.
  if (abs_z(p) < static_cast<std::int32_t>(kBoxHalfWidth) && (carrier_lane_clear() || s.counter != 0) &&
      plan_dribble_run(p))
    return true;
  // 3. Free with the ball at his feet: a move to run on.
  if (ball_held() && fsk < static_cast<std::uint32_t>(fps()) && at_most(h, p->wanted_angle, 0x2000) &&
      !opponent_within(p, 3584.0f) && p->ball_dist_sq < sq(256)) {
    if (p->speed != 0) ai_run_skill_move(p, 7);
    return true;
  }
  // 4. Two draws the task does not use; they keep the stream in step.
  match_random_chance(rated(p, kAbilityD, 30));
  match_random_below(60);
  // 5.
  if (try_pass(p, 0) || try_wing_run(p) || try_shot(p)) return true;
  // 6.
  const std::uint8_t zone = player_zone_code(p->id);
  if (p->action_state == kActRunAtSpeed && (open_way(p) != 0 || g_team_analysis.attack_alert != 0)) {
    ai_set_task(p, kTaskCarry);
    return true;
  }
  if (zone == 4 && (should_cross(p, 0) || abs_x(p) > kEndX)) {
    ai_set_task(p, kTaskFlankAttack);
    return true;
  }
  if (zone == 5 && open_way(p) != 0) {
    ai_set_task(p, kTaskCarry);
    return true;
  }
  // 7. The pass search.
  const std::uint8_t plan = s.attack_plan;
  // Skipping passes over the whole step switch as well: the timer of steps 1 and 5 is not looked
  // at, step 4 does not run, and control goes on to the keeper pass and the dribble.
  const bool skip = (plan == 4 || plan == 5 || plan == 6) && !holds_ball(p) && !opponent_within(p, 1024.0f);
  if (!skip) {
    std::uint8_t r = kNoPassReceiver;
    const std::uint16_t wd = p->wanted_angle;
    // a.
    switch (p->ai_subtask) {
      case 1:
      case 5:
        // The side is chosen again only when the timer has run out. The new step's search starts
        // on the next frame, since this frame's case is already picked and r stays none.
        if (p->ai_timer == 0) {
          choose_switch_side(p);
          p->ai_timer = frames_for_sim_rate(48);
        }
        break;
      case 2: r = switch_receiver(p, h, true); break;
      case 3: r = switch_receiver(p, h, false); break;
      case 4: {
        // Step 4 ends the frame on every path: a pass back, a dribble along a sector while the
        // timer runs, or a hand-over to the lay-off or the carry.
        const std::uint16_t back = a16(wd + 0x8000u);
        const std::uint16_t t = a16(turn_angle_toward(back, h, 0x4000));
        r = cpr(p, t, 80, 0x3000);
        if (!found(r)) {
          r = fsk > static_cast<std::uint32_t>(frames_for_sim_rate(128))
                  ? cpr(p, t, 80, 0x8000)
                  : cpr(p, a16(turn_angle_toward(back, h, 0x3000)), 50, 0x3000);
        }
        if (found(r)) {
          ai_set_pass_task(p, r, 1, 1);
          return true;
        }
        std::uint16_t d = pick_sector_by_kind(p, 2, 5, 0);
        if (d == kNoAngle) d = pick_sector_by_kind(p, 2, 5, 30);
        if (d != kNoAngle && p->ai_timer != 0) {
          set_wanted_direction(p, d, 0);
        } else {
          const float front = team_lines_of_side(p->side & 1).most_advanced_x;
          // An attack level of 2 gives (2 + 4) * 768 = 4608. The lay-off needs both a deep own
          // position and a gap to the foremost team-mate beyond this reach; otherwise he carries.
          const auto reach = static_cast<float>((team_attack_level(p->team & 1) + 4) * 768);
          ai_set_task(p, play_deep_own_3008(p) && std::abs(p->x - front) > reach ? kTaskLayOff : kTaskCarry);
        }
        return true;
      }
      default: break;
    }
    // b.
    const bool pressed = opponent_within(p, 1536.0f);
    if (pressed && !found(r)) r = cpr(p, wd, 50, 0x3000);
    // c.
    if (!(pressed && found(r)) && !found(r)) {
      if (play_midpoint_own_half(p) && opponent_within(p, 3072.0f)) {
        r = cpr(p, a16(turn_angle_toward(wd, h, 0x2000)), 80, 0x2000);
        if (!found(r)) r = cpr(p, a16(turn_angle_toward(wd, h, 0x3000)), 50, 0x2000);
      }
      if (!found(r) && (fsk > static_cast<std::uint32_t>(frames_for_sim_rate(rated(p, kAbilityG, 40) + 96)) ||
                        opponent_within(p, 1024.0f))) {
        bool open = false;
        const int first = first_id_of_side(p->side & 1);
        // Starts at 1 to leave out the side's first id, the keeper that block 8 passes back to.
        for (int i = 1; i < kPlayersPerSide; ++i) {
          const MatchPlayer& m = player_by_id(static_cast<std::uint8_t>(first + i));
          if (m.id == p->id || !player_is_active(&m)) continue;
          if (pass_readiness(&m) > 1) open = true;
          const int slot = player_slot(m.id);
          // A later team-mate overwrites an earlier one, so the last who qualifies is kept, not
          // the best.
          if ((plan == 1 || plan == 2 || plan == 3 || plan == 10 || plan == 11) && p->dist_sq[slot] < sq(9216) &&
              within(p->bearings[slot], h, 0x4000) && player_has_open_run_to_goal(&m))
            r = m.id;
          // The mate already in ai_target is taken on one draw in three. The draw is made for him
          // alone, so the use of the random stream depends on who is ready.
          if (pass_readiness(&m) >= 80 && (m.id != p->ai_target || match_random_below(3) == 0)) r = m.id;
        }
        if (!open && lane_is_clear(p, a16(wd + 0x8000u), 48, sq(2560)) &&
            (!lane_is_clear(p, wd, 32, sq(2560)) || !lane_is_clear(p, wd, 48, sq(1792)) || opponent_within(p, 1024.0f))) {
          // Nobody is ready, the way back is clear and the way ahead is shut or pressed: step 4
          // takes over from the next frame, with 64 on its timer.
          ai_set_subtask(p, 4);
          p->ai_timer = frames_for_sim_rate(64);
          return true;
        }
      }
    }
    // d.
    if (ball_held() && !found(r)) {
      // How long he may hold the ball before a pass is looked for. Flag R set, flag S clear and a
      // rated value of 80 give 0x300 + 0x80 = 0x380, as 99 - 80 = 19 is below 31.
      std::int32_t k = flag(p, kFlagR) != 0 ? 0x300 : 0x200;
      if (flag(p, kFlagS) != 0) k += 0x80;
      if (99 - rated(p, kAbilityD, 30) < 31) k += 0x80;
      if (fsk > static_cast<std::uint32_t>(frames_for_sim_rate(k)) && opponent_within(p, 3072.0f))
        r = cpr(p, a16(turn_angle_toward(wd, h, 0x2000)), 80, 0x2000);
    }
    // e.
    if (found(r) && (s.pass_lockout == 0 || s.receiver_hint == 255)) {
      ai_set_pass_task(p, r, 1, 2);
      return true;
    }
    // f. The long ball.
    std::int32_t l = side_tactic_2(p);
    // The tactic value is set against 120: a value of 30 raised by 50 wins 80 draws in 120. The
    // second draw is made only when the position allows the long ball.
    if (match_random_below(60) < find_set_piece_role(p, kRoleLongBall)) l += 50;
    if (long_ball_open(p) && fsk > f2 && !play_deep_opp_6016(p) && match_random_below(120) < l) {
      ai_set_task(p, kTaskLongBall);
      return true;
    }
  }
  // 8. Back to the keeper.
  if ((fsk > f2 || opponent_within(p, 768.0f)) && keeper_back_pass_open(p)) {
    ai_set_pass_task(p, first_id_of_side(p->side & 1), 1, 1);
    return true;
  }
  // 9. The dribble.
  const std::int32_t f = (flag(p, kFlagP) != 0 || flag(p, kFlagR) != 0) ? 1 : 0;
  const int mode = p->ai_subtask == 2 ? 3 : (p->ai_subtask == 3 ? 4 : 1);
  std::uint16_t d = dribble_sector(p, h, mode, f + 3, true);
  // 10.
  if (d == kNoAngle) d = dribble_sector(p, h, mode, 5, false);
  // Each fallback runs only when those before it found nothing, taking more entries or a looser
  // limit each time.
  if (d == kNoAngle) d = pick_sector_by_kind(p, 1, 5, 50);
  if (d == kNoAngle) d = pick_sector_by_kind(p, 1, 8, 30);
  if (d == kNoAngle) d = pick_sector_by_kind(p, 1, 8, 50);
  if (d == kNoAngle) {
    // No direction at all. With nobody near and no need to clear the ball, the frame ends without
    // a new order.
    if (opponent_within(p, 1792.0f))
      ai_set_task(p, p->speed <= speed_cap(p) || s.active_turned_away != 0 ? kTaskPressedCarry : kTaskCarry);
    else if (should_clear_ball(p, kNoAngle))
      ai_set_task(p, kTaskLayOff);
    return true;
  }
  // 11.
  if (at_most(d, h, 0x1800)) {
    set_wanted_direction(p, d, 0);
    return true;
  }
  // 12.
  if (at_most(h, p->wanted_angle, 0x2000) && angle_distance(d, p->wanted_angle) > 0x3000) {
    // He is on his line but the dribble would turn him sharply, so a pass straight ahead is tried
    // before the turn.
    const std::uint8_t r = cpr(p, h, 50, 0x2000);
    if (found(r)) {
      ai_set_pass_task(p, r, 1, 2);
      return true;
    }
  }
  // 13.
  const std::uint32_t len = !ball_held() || p->action_state == kActMeetBall ? sq(2048) : sq(1536);
  if (!lane_is_clear(p, d, 32, len)) {
    // The shut direction is kept when the straight list has nothing either, so d stays a real
    // direction for the call below.
    const std::uint16_t st = pick_sector_entry(straight_list(p->side), 6 + f, 0);
    if (st != kNoAngle) d = st;
  }
  set_wanted_direction(p, d, 0);
  // 14.
  if (carrier_free_to_turn(p) && s.active_turned_away != 0 && !opponent_within(p, 1024.0f) &&
      lane_is_clear(p, p->goal_angle, 32, sq(1536)))
    ai_run_skill_move(p, 11);
  return true;
}
