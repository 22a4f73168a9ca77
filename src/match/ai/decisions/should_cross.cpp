// Whether the wide ball player crosses now: the ball playable, the runners
// in the box, the action he is in, and a cross weight (the side's tactics,
// his foot and skill, the set-piece roles) that narrows the lanes toward
// the penalty spot which must be clear. Forced, the weight is 100.
#include "match/ai/decisions/attack_task_calls.h"

#include <algorithm>

#include "match/actions/receive/receiver_moves.h"
#include "match/ai/decisions/attack_task_local.h"
#include "match/ai/decisions/decision_fields.h"
#include "match/ai/decisions/zone_grid.h"
#include "match/ai/tactics/team_tactics.h"
#include "match/core/action_codes.h"
#include "match/core/match_random.h"
#include "match/core/pitch.h"
#include "match/core/pitch_zones.h"

using namespace attack_task;
using namespace decision_fields;

namespace {
// Depth limits along x, used on abs_x. kEndX, which ends the open-way refusal of step 2, also
// earns extra weight in step 7, while below kLateCrossX the pressure tests of step 5 apply.
constexpr std::int32_t kDeepFlankX = 8217, kEndX = 12057, kCentralZ = 2344, kLateCrossX = 11801;
constexpr std::int32_t kStandingCrossX = 12570, kRunningCrossX = 11290;
constexpr std::uint8_t kRoleCrosser = 1, kRoleCrosserB = 13, kRoleHeader = 6;
}  // namespace

// Steps 1, 2, 3 and 5 only reject, step 4 may also accept outright, steps 6 and 7 add up the
// weight l, and steps 8 and 9 set it against his facing, four lanes and a random draw. Being
// forced skips the depth limit, the wait of step 3 and step 5, but a forced cross still needs a
// runner and clear lanes in step 9.
bool should_cross(MatchPlayer* p, int forced) {
  const SideAiState& s = side_ai(p);
  const std::int32_t level = skill();
  const float sgn = decision_geometry::side_sign(p);
  // 1.
  const std::uint16_t bs = g_ball.state;
  if (bs != kBallControlled && bs != kBallSetPieceKick && bs != kBallPassed && bs != kBallTouched && bs != kBallCleared)
    return false;
  if (!ball_low_and_settled()) return false;
  if (!forced && ((level == 0 && abs_x(p) < static_cast<std::int32_t>(kBoxLineX)) || (level == 1 && abs_x(p) < kDeepFlankX)))
    return false;
  // 2.
  if ((open_way(p) != 0 && abs_x(p) < kEndX) || abs_z(p) < kCentralZ || within(p->goal_angle, p->wanted_angle, 6144))
    return false;
  // 3.
  const int w = count_box_runners(p, 1);
  // With fewer than two runners he waits until enough frames have passed since the last kick task;
  // ai_start_shot_task sets that count back to zero.
  if (!forced && s.active_turned_away != 0 && w < 2 &&
      s.frames_since_kick_task < static_cast<std::uint32_t>(frames_for_sim_rate(128)))
    return false;
  // 4.
  switch (p->action_state) {
    // A touch that is not a turn is judged like a run with the ball, at the standing reach.
    case kActTouch:
      if (turning_in_state_2(p)) return false;
      [[fallthrough]];
    case kActRunWithBall:
    case kActRunAtSpeed: {
      const std::int32_t reach = p->action_state == kActRunAtSpeed ? kRunningCrossX : kStandingCrossX;
      // The tolerance grows with the level: 256 at level 0, 1792 at level 3, capped at 4096 from
      // level 8. Passing the test below returns at once, so neither the runner count nor the lanes
      // of step 9 are asked for.
      const auto cone = static_cast<std::uint32_t>(std::min(512 * level + 256, 4096));
      if (abs_x(p) >= reach && within(p->facing, p->wanted_angle, cone)) return true;
      break;
    }
    case kActReceivePass: {
      const float ax = static_cast<float>(g_pass_aim_point.aim_point_x), az = static_cast<float>(g_pass_aim_point.aim_point_z);
      if (decision_geometry::dist_sq_to_point(p, ax, az) > sq(1024)) return false;
      // He is ahead of the ball in the attacking direction and faces the way it travels, so it is
      // still coming from behind him.
      if (sgn * p->x > sgn * g_ball.m.x && within(p->facing, g_ball.m.direction, 8191)) return false;
      break;
    }
    case kActMeetBall:
      if (angle_distance(g_ball.ball_goal_angle, p->facing) > 0x4000) return false;
      break;
    default: break;
  }
  // 5.
  if (!forced && abs_x(p) < kLateCrossX) {
    // The radius is 640, or 1408 when active_turned_away is 1. With nobody inside it he keeps the
    // ball instead of crossing, if the plan is 3, 6 or 13 and the way to goal is clear, or if the
    // cone ahead holds a counted player.
    const float r = 768.0f * static_cast<float>(s.active_turned_away) + 640.0f;
    const std::uint8_t plan = s.attack_plan;
    if ((plan == 3 || plan == 6 || plan == 13) && !opponent_within(p, r) &&
        lane_is_clear(p, g_ball.ball_goal_angle, 48, sq(2048)))
      return false;
    if (!opponent_within(p, r) && count_players_in_cone(p, g_ball.ball_goal_angle, 32, sq(1280), 2) != 0) return false;
    if (!holds_ball(p) && within(g_ball.ball_goal_angle, g_ball.m.direction, 8192)) return false;
  }
  // 6. The cross weight.
  std::int32_t l = 0;
  if (w != 0) {
    const std::int32_t u = side_tactic_2(p) / 10;
    if (grade(p, kTrickChance) == 7) {
      l = u + 20;
    } else {
      const float sz = sgn * p->z;
      bool f = flag(p, kFootBit) == 0 ? sz > 0.0f : sz < 0.0f;
      if (s.active_turned_away != 0) f = !f;
      // On the favoured flank he gains 20; on the other the grade sets a penalty: u = 5 with grade
      // 5 gives 5 - 40 = -35. active_turned_away swaps the flanks.
      l = f ? u + 20 : u + (grade(p, kGradeT) - 7) * 20;
    }
    if (!lane_is_clear(p, inward(p), 64, sq(1792)) && within(p->facing, g_ball.ball_goal_angle, 0x2000)) l += 2 * w;
  }
  // 7.
  if (within(p->facing, g_ball.ball_goal_angle, 0x2000)) l += rated(p, kAbilityG, 40) / 10;
  // The second draw happens only when the first fails, so both roles together add 10 at the most.
  if (match_random_below(100) < find_set_piece_role(p, kRoleCrosser) ||
      match_random_below(100) < find_set_piece_role(p, kRoleCrosserB))
    l += 10;
  if (angle_distance(p->facing, s.preset_direction) > 0x4000) l += 10;
  const std::uint8_t taker = find_set_piece_taker(p->side & 1, kRoleHeader);
  // Id 0 means there is no such taker, and must not reach player_by_id.
  if (taker != 0) {
    const MatchPlayer& m = player_by_id(taker);
    if (player_is_active(&m) && in_attacking_box(&m)) l += 4 * find_set_piece_role(&m, kRoleHeader);
  }
  if (abs_x(p) > kEndX && within(p->wanted_angle, p->facing, 0x1800)) l += 10;
  l = std::clamp(l, -200, 100);
  // This comes after the clamp so that nothing summed above can lower a forced cross.
  if (forced) l = 100;
  // 8.
  const std::uint16_t t = angle_to_point(g_ball.m.x, p->z, sgn * kPenaltySpotX, 0.0f);
  std::uint32_t c = 0x4600;
  if (decision_geometry::trunc_abs(g_ball.m.x) > static_cast<std::int32_t>(kBoxLineX)) {
    c = 0x4000;
    if (s.take_on == 0 && w > 0 && lane_is_clear(p, t, 16, sq(1280)) &&
        (!lane_is_clear(p, t, 48, sq(1280)) || (open_way(p) == 0 && match_random_chance(l / 2))))
      c = 0x5800;
  }
  // 9.
  const auto width = [l](std::int32_t base, std::int32_t div) {
    // A higher weight narrows the lane. For base 8 and div 25, l = 100 gives 4 and l = -200 gives
    // 16. The floor at zero keeps a negative width from turning into a huge unsigned one.
    const std::int32_t v = base - l / div;
    return static_cast<std::uint32_t>(v < 0 ? 0 : v);
  };
  // The shorter the lane, the wider it must be clear: 1280 long at base 8, down to 384 long at
  // base 40.
  if (!within(p->facing, inward(p), c) || !lane_is_clear(p, t, width(8, 25), sq(1280)) ||
      !lane_is_clear(p, t, width(12, 20), sq(1024)) || !lane_is_clear(p, t, width(24, 15), sq(640)) ||
      !lane_is_clear(p, t, width(40, 10), sq(384)) || w <= 0)
    return false;
  const std::int32_t g = rated(p, kAbilityG, 40);
  // With both abilities at 80 the draw is below 50 - 20 - 20 = 10, so a weight of 9 or more
  // passes. When active_turned_away is 0 the draw cannot refuse the cross.
  return l >= match_random_below(50 - rated(p, kAbilityE, 40) / 4 - g / 4) || s.active_turned_away == 0;
}
