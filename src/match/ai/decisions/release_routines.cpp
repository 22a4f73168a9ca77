/*
 * Decides when a computer player on the ball lets go of it, by a quick pass, a pass out of
 * pressure, a ball to a mate ahead, a run inward or a shot. The routines are ladders of tests: the
 * first rung that succeeds ends the search with true, so the order of the steps is the order of
 * preference. They share the side's decision record, which holds the attack plan, the take-on
 * state and the frame count that opens and closes many rungs. The side's open-lane flag ends the
 * pass ladders at different points and lets the early shot skip its lane test.
 */
#include "match/ai/decisions/release_routines.h"

#include <cmath>

#include "match/actions/contest/ball_hunt.h"
#include "match/actions/shared/player_predicates.h"
#include "match/ai/decisions/ai_task_handlers.h"
#include "match/ai/decisions/ai_task_record.h"
#include "match/ai/decisions/ball_player_tests.h"
#include "match/ai/decisions/computer_decisions.h"
#include "match/ai/decisions/decision_fields.h"
#include "match/ai/decisions/forward_pass_tests.h"
#include "match/ai/decisions/pass_receiver_choice.h"
#include "match/ai/decisions/task_choice.h"
#include "match/ai/decisions/zone_grid.h"
#include "match/ai/tactics/team_positions.h"
#include "match/core/action_codes.h"
#include "match/core/active_player_pair.h"
#include "match/core/ball.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/pitch.h"
#include "match/core/pitch_zones.h"
#include "match/core/proximity.h"
#include "match/core/rule_event.h"
#include "match/core/sim_rate.h"
#include "match/motion/motion_geometry.h"
#include "match/motion/sectors_and_lanes.h"

using namespace decision_fields;
using namespace decision_geometry;

namespace {

constexpr std::uint8_t kPlanDefault = 2, kPlanTakeOn = 3, kPlanSecondGroupLast = 6, kPlanShot = 13;
constexpr std::uint8_t kZoneMiddle = 1, kZoneOwn = 2;
constexpr std::uint8_t kLastFieldRole = 23;
constexpr std::uint8_t kRoleLongBall = 1, kRoleWide = 13;
constexpr std::uint32_t kFeetPass = 1;
constexpr std::uint32_t kShotStep = 0, kLongShotStep = 5;
// The cut-back: the passer wide of the goal area, the receiver nearer the
// middle and level with him.
constexpr float kCutBackZ = 2344.0f, kByLineX = 12057.0f, kCutBackDepthX = 6732.5f;
constexpr float kBallWideZ = 8473.0f;
// An index into the ball's predicted positions, so the prediction must reach at least this far.
constexpr int kRunOutFrame = 64;
constexpr float kInwardZ = 4364.5f;
constexpr float kLeadPassX = kTouchLineZ;
constexpr float kRadiusNearX = 4488.33f, kRadiusMidX = 6732.5f;
constexpr std::uint8_t kAnyReceiver = 255;

bool open_way(const MatchPlayer* p) { return g_rule_event.open_lane[p->side & 1] != 0; }
std::uint16_t a16(std::uint32_t a) { return static_cast<std::uint16_t>(a & 0xffffu); }
// True means the pass task is already set, so a caller must stop there; the chains of || below
// rely on this to keep a later search from replacing the pass.
bool receiver(MatchPlayer* p, std::uint32_t a, std::uint8_t k, std::uint32_t w) {
  return choose_pass_receiver_near(p, a16(a), k, w);
}
std::uint32_t frames_since_kick(const MatchPlayer* p) { return side_ai(p).frames_since_kick_task; }
// The count is widened to a signed 64-bit value so that a negative limit compares as negative and
// does not wrap to a huge unsigned number. A count equal to the limit is neither over nor under.
bool over(const MatchPlayer* p, std::int32_t frames) {
  return static_cast<std::int64_t>(frames_since_kick(p)) > frames;
}
bool under(const MatchPlayer* p, std::int32_t frames) {
  return static_cast<std::int64_t>(frames_since_kick(p)) < frames;
}

// Scans the side from its second slot on and keeps overwriting the choice, so among several
// fitting mates the one with the highest id gets the ball. The pass is set only after the scan.
bool cut_back(MatchPlayer* p) {
  const std::uint8_t first = first_id_of_side(p->side & 1);
  MatchPlayer* chosen = nullptr;
  for (int i = 1; i < kPlayersPerSide; ++i) {
    MatchPlayer* q = &player_by_id(static_cast<std::uint8_t>(first + i));
    if (!player_is_active(q) || q == p) continue;
    const std::uint8_t kind = space_kind(q);
    if ((kind != 1 && kind != 4) || pass_readiness(q) < 20) continue;
    // He must be at least 1536 wider than the receiver: from z 5000 only mates within 3464 of the
    // middle qualify. Absolute widths are compared, so a mate just across the middle counts too.
    if (std::abs(p->z) < std::abs(q->z) + 1536.0f || std::abs(p->x - q->x) > 3072.0f) continue;
    if (std::abs(q->x) < kCutBackDepthX || nearest_opponent_within(q, 256.0f)) continue;
    if (lane_is_clear(q, p->wanted_angle, 32, sq(1536))) chosen = q;
  }
  if (!chosen) return false;
  ai_set_pass_task(p, chosen->id, kFeetPass, 1);
  return true;
}

bool quick_kind(MatchPlayer* p, int kind) {
  SideAiState& st = side_ai(p);
  const std::uint16_t w = p->wanted_angle, bg = g_ball.ball_goal_angle;
  switch (kind) {
    case 0: {
      if (!under(p, frames_for_sim_rate(128)) || st.decided == 0) return false;
      // Either skill or need opens this rung: a rating of 70 is enough without pressure, and below
      // that an opponent must be within 512.
      if (!(rated(p, kAbilityD, 30) >= 70 || nearest_opponent_within(p, 512.0f))) return false;
      const std::uint16_t a0 = st.active_turned_away != 0 ? bg : w;
      const std::uint32_t t = turn_angle_toward(a0, p->facing, 0x4000);
      return receiver(p, t, 80, 0x2800) || receiver(p, t, 80, 0x2800);
    }
    case 1: {
      if (st.decided == 0 || !play_midpoint_own_half(p) || carrier_lane_clear() ||
          angle_distance(p->move_angle, w) <= 0x1000 || !nearest_opponent_within(p, 0x400))
        return false;
      // Tries straight ahead first, then an eighth of a turn to either side, then a quarter. The
      // 16-bit cut wraps the sum: 0x1000 turned by -0x2000 becomes 0xf000. A direction whose first
      // 1024 units are blocked is skipped without a search.
      static constexpr std::int32_t kTurns[5] = {0, -0x2000, 0x2000, -0x4000, 0x4000};
      for (std::int32_t turn : kTurns) {
        const std::uint16_t a = a16(static_cast<std::uint32_t>(w + turn));
        if (lane_is_clear(p, a, 64, sq(1024)) && receiver(p, a, 80, 0x2800)) return true;
      }
      return false;
    }
    case 2: {
      if (!play_deep_opp_3008(p) || std::abs(p->z) <= kCutBackZ || std::abs(p->x) <= kByLineX ||
          angle_distance(p->facing, bg) >= 0x2000)
        return false;
      // This search only names a receiver, unlike the helper above, because his position and both
      // lanes must still be checked before any task is set.
      const std::uint8_t id = choose_pass_receiver(p, bg, 20, 0x3000);
      // The id is checked before it is used to find a record and a slot in the bearing and
      // distance tables.
      if (id == kNoPassReceiver || !is_player_id(id)) return false;
      MatchPlayer* q = &player_by_id(id);
      if (std::abs(q->z) >= kCutBackZ || std::abs(q->x) <= kBoxLineX) return false;
      if (!lane_is_clear(q, w, 48, sq(1024))) return false;
      if (!lane_is_clear(p, p->bearings[player_slot(id)], 12, p->dist_sq[player_slot(id)])) return false;
      ai_set_pass_task(p, id, kFeetPass, 0);
      return true;
    }
    case 3:
      // The same cut-back as kind 4, but let through on one draw in ten and only for a rating
      // above 70 or one of three flags.
      if (match_random_below(10) != 0) return false;
      if (!(rated(p, kAbilityD, 30) > 70 || flag(p, kFlagN28) != 0 || flag(p, kFlagR) != 0 || flag(p, kFlagS) != 0))
        return false;
      if (!play_deep_opp_8729(p) || std::abs(p->z) <= kCutBackZ) return false;
      return cut_back(p);
    case 4:
      if (!play_deep_opp_8729(p) || std::abs(p->z) <= kCutBackZ) return false;
      return cut_back(p);
    default: return false;
  }
}

// A loose ball wide of him running out over the touch line is played on.
bool loose_ball_try(MatchPlayer* p) {
  if (open_way(p) || g_ball_play.ball_owner != 0) return false;
  const float bz = std::abs(g_ball.m.z);
  // The ball must be wider than the player, predicted beyond the touch line, and between 256 and
  // 1024 from him, both ends excluded.
  if (!(bz > kBallWideZ && std::abs(p->z) < bz && std::abs(g_ball.prediction.z[kRunOutFrame]) > kTouchLineZ &&
        p->ball_dist_sq > sq(256) && p->ball_dist_sq < sq(1024)))
    return false;
  std::uint16_t d = p->wanted_angle;
  // Deep in the opponents' part the search is turned by half a circle, so 0x1000 becomes 0x9000.
  if (play_deep_opp_8729(p)) d = a16(d + 0x8000u);
  SideAiState& st = side_ai(p);
  // The hint is written before each of the two searches, so that both start from the same value
  // whatever the first one leaves there.
  st.receiver_hint = kAnyReceiver;
  if (receiver(p, d, 20, 0x2800)) return true;
  st.receiver_hint = kAnyReceiver;
  return receiver(p, d, kAnyReceiver, 0x2800);
}

}  // namespace

// An open lane stops kinds 0 to 3 outright, while kind 4 may still look for its cut-back. When the
// chosen kind fails, or the number is outside 0 to 4, the loose ball gets the last word.
bool try_quick_pass(MatchPlayer* p, int kind) {
  if (kind >= 0 && kind <= 3 && open_way(p)) return false;
  if (kind >= 0 && kind <= 4 && quick_kind(p, kind)) return true;
  return loose_ball_try(p);
}

// A long ladder whose early rungs ask for a better receiver or a narrower cone and whose later
// ones open with time on the ball. A false in the middle is a decision to keep carrying, so moving
// a rung across one changes which passes can happen at all.
bool try_pass_under_pressure(MatchPlayer* p) {
  SideAiState& st = side_ai(p);
  const int s = p->side & 1;
  const std::uint16_t w = p->wanted_angle, gb = p->goal_angle, bg = g_ball.ball_goal_angle, facing = p->facing;
  // The default plan gives 2 even during a take-on; otherwise a take-on gives 0 and the rest 1.
  // Mode 0 skips all of step 7.
  const int mode = st.attack_plan == kPlanDefault ? 2 : (st.take_on != 0 ? 0 : 1);
  const bool keeper = p->role == kKeeperRole;
  const bool turned = st.active_turned_away != 0;
  // 1.
  if (p->action_state == kActMeetBall) return false;
  if (p->action_state == kActTouch) {
    if (flag(p, kFlagR) != 0 && play_midpoint_opp_half(p) && under(p, frames_for_sim_rate(256))) return false;
    // This search stands before the open-lane test of step 3, so it can release the ball even when
    // that flag is set.
    if (mode == 2 && !lane_is_clear(p, w, 32, sq(1024)) &&
        receiver(p, turn_angle_toward(w, ai_player_heading(p), 0x2000), 80, 0x2000))
      return true;
    const float sign = side_sign(p);
    // Outside his own half and well away from his own side's line, more than one player counted in
    // the cone behind him makes him keep the ball on four draws out of five.
    if (!play_midpoint_own_half(p) && std::abs(p->x - team_lines_of_side(s).offside_line_x) >= 2048.0f &&
        count_players_in_cone(p, angle_to_point(p->x, p->z, -sign * kGoalLineX, 0.0f), 32,
                              static_cast<std::uint32_t>(kGoalLineX) * static_cast<std::uint32_t>(kGoalLineX), 2) > 1 &&
        match_random_below(5) != 0)
      return false;
  }
  // 2.
  std::uint16_t h = ai_player_heading(p);
  if (mode == 2) h = a16(turn_angle_toward(gb, h, 0x2000));
  // 3.
  if (open_way(p)) return false;
  // 4.
  std::uint32_t r = 0x100, e = 0;
  // r is how far the lane must be clear in step 7 and e is what step 9 adds to its own range. In
  // zone 0 at x 5000 and wide of the box, r is 0x800 and e 0x400.
  const std::uint8_t zone = player_zone_code(p->id);
  const bool wide = std::abs(p->z) > kBoxHalfWidth;
  if (zone == 0 || zone == kZoneMiddle) {
    const float x = std::abs(p->x);
    r = zone == kZoneMiddle ? 0x500 : (x <= kRadiusNearX ? 0x500 : x <= kRadiusMidX ? 0x800 : 0xa00);
    e = wide ? 0x400 : 0x200;
  } else if (zone == kZoneOwn) {
    r = 0x100;
    e = wide ? 0x200 : 0x100;
  }
  const std::uint8_t other = g_active_player_pair[s ^ 1].active;
  // An invalid id is read as player 1 so that the lookup has a valid record. An opponent hunting
  // the ball makes step 9 ask for 0x300 more clear ground.
  if (player_by_id(is_player_id(other) ? other : 1).action_state == kActBallHunt) e += 0x300;
  // The longer he carries, the more clear ground he needs to go on: with e at 0x200 and a count of
  // 300, step 9 tests 512 + 300 + 1024 = 1836 units.
  if (over(p, frames_for_sim_rate(256))) e += frames_since_kick(p);
  if (keeper) r += 0x400;
  // 5.
  if (play_midpoint_opp_half(p) && st.pass_chain > 2 * g_computer_players.skill_level + 3 &&
      match_random_below(rated(p, kAbilityD, 30) + 5) == 0 && receiver(p, bg, 20, 0x2000))
    return true;
  // 6.
  if (carrier_lane_clear() && !keeper) return false;
  // 7.
  if (mode != 0) {
    if (!lane_is_clear(p, bg, 32, sq(2048))) {
      if (play_deep_opp_6016(p) && !turned && angle_distance(facing, bg) <= 0x4000 && receiver(p, bg, 80, 0x3800))
        return true;
      // The cone is 0x4000 wide, a quarter turn, and 0x4800 when the turned-away flag is 1.
      if (wide && receiver(p, w, 80, (8u + st.active_turned_away) * 0x800)) return true;
    }
    if (receiver(p, gb, 80, 0x3000)) return true;
    if (p->role <= kLastFieldRole && !lane_is_clear(p, w, 32, r * r)) {
      // A man already facing his wanted way may use a less ready receiver in the narrow cone. The
      // second search widens the cone to 0x5000 and asks for 35 or 50, never more than the first.
      const std::uint8_t k1 = angle_distance(facing, w) < 0x2000 ? 50 : 80;
      const std::uint8_t k2 = mode == 2 ? 35 : 50;
      if (receiver(p, h, k1, 0x3000) || receiver(p, h, k2, 0x5000)) return true;
      if (play_midpoint_own_half(p) && wide && receiver(p, h, 80, 0x8000)) return true;
    }
  }
  // 8.
  if (mode == 2) {
    if (flag(p, kFlagR) == 0 && over(p, scaled_frames(32)) && angle_distance(w, facing) < 0x800 &&
        receiver(p, h, 80, 0x3000))
      return true;
    if (play_deep_own_3008(p) && angle_distance(h, w) <= 0x2000 && receiver(p, w, 80, 0x3000)) return true;
  } else if ((flag(p, kFlagP) != 0 || flag(p, kFlagR) != 0) && under(p, frames_for_sim_rate(512))) {
    // Outside the default plan, players with either flag hold on through the first 512 scaled
    // frames, which also shuts off steps 9 to 12.
    return false;
  }
  // 9.
  if (lane_is_clear(p, w, 48, sq(e + 0x400))) return false;
  // 10.
  const SideMatchSetup& setup = g_team_data.setups[p->team & 1];
  const std::int32_t c = adjust_percent_by_level(setup.tactic[0], setup.tactic_level);
  if (angle_distance(h, w) < 0x3000) {
    // The sure receiver is tried first and the less ready one depends on the tactic: c at 50
    // passes on 20 draws of 50, and from 80 up to 99 the draw always succeeds.
    if (receiver(p, w, 80, 0x4000)) return true;
    if (match_random_below(100 - c) < 20 && receiver(p, w, 50, 0x3000)) return true;
    if (p->ai_task == kTaskPressedCarry && receiver(p, w, 80, 0x5000)) return true;
    if (play_midpoint_opp_half(p) && receiver(p, w, 50, 0x3000)) return true;
  } else if (!turned && over(p, frames_for_sim_rate(rated(p, kAbilityG, 40) / 2 - 3 * c + 316))) {
    // Heading well away from the wanted line, he waits first. A rating of 60 and c at 50 give 30 -
    // 150 + 316 = 196 frames, so a higher c releases the ball sooner.
    if (receiver(p, w, 80, 0x4000) || receiver(p, w, 50, 0x4000)) return true;
    if (play_midpoint_own_half(p) && receiver(p, turn_angle_toward(w, facing, 0x1000), 80, 0x4000)) return true;
  }
  // 11. Inward.
  const std::uint16_t inward = p->z >= 0.0f ? 0x4000 : 0xc000;
  const std::int32_t g = rated(p, kAbilityG, 40);
  // A higher rating waits longer and passes inward less often: 40 needs more than 96 scaled frames
  // and then passes on 11 draws of 40.
  if (angle_distance(inward, facing) <= 0x5000 && over(p, frames_for_sim_rate(2 * g + 16)) &&
      match_random_below(g) <= 10 && receiver(p, inward, 80, 0x1800))
    return true;
  // 12.
  if (over(p, frames_for_sim_rate(384)) && receiver(p, w, 80, 0x6000)) return true;
  return false;
}

// Offers the ball to mates level with or ahead of him in id order, not by distance, and stops at
// the first for whom the pass call answers true.
bool try_lead_pass(MatchPlayer* p) {
  if (open_way(p) || g_ball_play.ball_owner == 0 || side_ai(p).active_turned_away != 0 ||
      p->action_state == kActRunAtSpeed || std::abs(p->x) > kLeadPassX)
    return false;
  // 1. The lane ahead, judged from a point a step up-field of him: a copy
  //    of his record stands there, his own stays where it is.
  MatchPlayer stepped = *p;
  // With a rating of 40 the step is 0 to 159 units, or 256 to 415 with the flag.
  const std::int32_t step = match_random_below(4 * rated(p, kAbilityG, 40)) + (flag(p, kFlagQ) != 0 ? 256 : 0);
  stepped.x = p->x + side_sign(p) * static_cast<float>(step);
  if (!lane_is_clear(&stepped, p->wanted_angle, 16, sq(6144))) return false;
  // 2.
  const std::int32_t former = job_target(p);
  const std::uint8_t first = first_id_of_side(p->side & 1);
  for (int i = 1; i < kPlayersPerSide; ++i) {
    MatchPlayer* q = &player_by_id(static_cast<std::uint8_t>(first + i));
    if (!player_is_active(q) || q == p) continue;
    if (side_sign(p) * q->x < side_sign(p) * p->x || player_is_busy(q) || pass_readiness(q) <= 1) continue;
    const std::uint32_t d = p->dist_sq[player_slot(q->id)];
    if (d > sq(4096)) continue;
    // The task target is written before the call, and it stays on this mate when the call
    // succeeds. If all tries fail, step 3 puts the former target back, so a failed search leaves
    // it unchanged.
    job_target(p) = q->id;
    if (pass_to_task_target(p, q, d)) return true;
  }
  // 3.
  job_target(p) = former;
  return false;
}

// Starts the plan-8 task when the way to the middle is open. Plan, lockouts and skill level are
// checked first, then a weighted draw, and only then the ground inside him.
bool try_wing_run(MatchPlayer* p) {
  const SideAiState& st = side_ai(p);
  const std::uint8_t plan = st.attack_plan;
  // 1.
  if (plan == kPlanDefault || plan == kPlanTakeOn || plan == kPlanSecondGroupLast || plan == kPlanShot) return false;
  if (st.pass_lockout != 0 || st.return_wait != 0 || g_ball_play.ball_owner == 0 ||
      g_computer_players.skill_level <= 1)
    return false;
  // 2.
  if (pass_after_hold_ok(p) == 0 || open_way(p) || carrier_lane_clear()) return false;
  const SideMatchSetup& setup = g_team_data.setups[p->team & 1];
  // The sum is a chance out of 130: role values 60 and 40 with a tactic of 15 give 30 + 20 + 15 =
  // 65, so half the draws go on.
  const std::int32_t c =
      find_set_piece_role(p, kRoleWide) / 2 + find_set_piece_role(p, kRoleLongBall) / 2 + setup.tactic[3];
  if (!(match_random_below(130) < c) || play_deep_opp_8729(p)) return false;
  const std::uint16_t h = ai_player_heading(p);
  // 3.
  if (!nearest_opponent_within(p, 0x400)) {
    // Inward is 0x4000 from positive z and 0xc000 from negative z, and his heading may be at most
    // a quarter turn away from it.
    if ((p->z > kInwardZ && angle_distance(h, 0x4000) <= 0x4000 && lane_is_clear(p, 0x4000, 16, sq(2048))) ||
        (p->z < -kInwardZ && angle_distance(h, 0xc000) <= 0x4000 && lane_is_clear(p, 0xc000, 16, sq(2048)))) {
      ai_plan8_task(p);
      return true;
    }
  }
  // 4.
  if (p->action_state != kActMeetBall) {
    // The second chance drops the heading test but wants more room: nobody within 0x500 instead of
    // 0x400, and two clear lanes, a long one and a shorter, wider one.
    const bool free = !nearest_opponent_within(p, 0x500);
    if ((p->z > kInwardZ && lane_is_clear(p, 0x4000, 32, sq(3072)) && lane_is_clear(p, 0x4000, 48, sq(1792)) && free) ||
        (p->z < -kInwardZ && lane_is_clear(p, 0xc000, 32, sq(3072)) && lane_is_clear(p, 0xc000, 48, sq(1792)) && free)) {
      ai_plan8_task(p);
      return true;
    }
  }
  return false;
}

bool try_early_shot(MatchPlayer* p, std::uint16_t d) {
  // The value 0xffff is taken as a marker, so a real bearing of exactly that size is replaced as
  // well.
  if (d == 0xffff) d = p->own_goal_angle;
  const std::uint16_t gb = p->goal_angle;
  const std::uint32_t a = angle_distance(p->facing, gb), b = angle_distance(gb, d);
  const std::uint32_t gd = p->goal_dist_sq;
  // 1.
  if (!open_way(p) && !lane_is_clear(p, gb, 16, sq(2048))) return false;
  // 2.
  if (gd < sq(5376) && ((a < 0x3000 && b >= 0x2000) || (a < 0x4800 && b >= 0x6000))) {
    // The further he faces away from goal, the more d must differ from the goal bearing. A facing
    // error of 0x4000 fails the first pair, but with d 0x7000 off the goal bearing the second pair
    // lets him shoot.
    ai_set_task_sub(p, kTaskShot, kShotStep);
    return true;
  }
  // 3.
  if (side_ai(p).take_on == 0 && gd > sq(4096) && gd < sq(6656) && a < 0x1800 &&
      angle_distance(p->facing, d) >= 0x2000 && angle_gap(gb, p->wanted_angle) < 24) {
    // The range band overlaps the nearer one between 4096 and 5376, where the nearer shot is asked
    // first. This one needs a tighter facing, no take-on, and a wanted direction close to the goal
    // bearing.
    ai_set_task_sub(p, kTaskShot, kLongShotStep);
    return true;
  }
  return false;
}
