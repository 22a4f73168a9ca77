// The flank attack's routines. Each reads the wide ball player, his side's
// AI state, the sector pressures and the lanes; the cross decision also
// scores the cross (0..100) from the side's tactics, his foot and skill and
// the runners in the box, and the higher the score the narrower the lanes
// toward the penalty spot that must be clear. Its lane tests start from the
// ball's x (with his z), on a copy of his record, so his own record is
// never touched.
#include "match/ai/decisions/flank_routines.h"

#include "match/actions/receive/receiver_moves.h"
#include "match/ai/decisions/attack_task_calls.h"
#include "match/ai/decisions/attack_task_local.h"
#include "match/ai/decisions/decision_fields.h"
#include "match/ai/decisions/zone_grid.h"
#include "match/ai/tactics/team_tactics.h"
#include "match/core/action_codes.h"
#include "match/core/match_frame.h"
#include "match/core/match_random.h"
#include "match/core/pitch.h"
#include "match/core/pitch_zones.h"
#include "match/motion/computer_input.h"

using namespace attack_task;
using namespace decision_fields;

namespace {

constexpr std::uint8_t kNoDirection = 255;
constexpr std::int32_t kEndX = 12057, kDeepFlankX = 8217, kListFlipX = 10777, kTurnBackX = 11033;
constexpr std::int32_t kInnerX = 12185, kInnerZ = 7449, kLeftCutZ = 6184, kNearGoalX = 12441;
constexpr std::int32_t kCentralZ = 2344, kHandoverX = 7193, kCutBackX = 8730;
constexpr std::int32_t kImmediateCrossX = 12569, kRunningCrossX = 11289, kLateCrossX = 11801;
constexpr std::int32_t kFastActive = 4352;
constexpr std::uint8_t kRoleInBox = 18, kRoleCrosser = 1, kRoleCrosserB = 13, kRoleHeader = 6;

std::uint16_t outward(const MatchPlayer* p) { return p->z > 0.0f ? 0xc000 : 0x4000; }
int other_side(const MatchPlayer* p) { return (p->side & 1) ^ 1; }

}  // namespace

// Takes h from the first source that gives one: the cut-back list, the forward list, the backward
// list, then the common dribble. Later steps may swap it for the reverse of the wanted angle or
// limit the turn, so only the value at step 11 counts. Step 7 refills the lists after they have
// been read, so a swap shows on a later call.
std::uint8_t choose_flank_dribble_direction(MatchPlayer* p) {
  SideAiState& s = side_ai(p);
  const std::uint16_t wd = p->wanted_angle, back = a16(wd + 0x8000u);
  // 1.
  const std::uint8_t t = at_most(p->facing, inward(p), 0x4800) ? 30 : 0;
  // With e at 1 the cut-back list opens 256 earlier, at 11801 in place of 12057.
  const std::int32_t e = s.active_turned_away != 0 || within(p->facing, outward(p), 0x1800) ? 1 : 0;
  // 2. The cut-back list is the other side's forward list for his half.
  const bool upper = p->z > 0.0f;
  const int n = upper ? 3 : 5;
  const std::uint8_t th = upper ? 30 : t;
  std::uint16_t h = kNoAngle;
  if (abs_x(p) > kEndX - 256 * e && abs_z(p) < kLeftCutZ) h = pick_sector_entry(forward_list(other_side(p), upper), n, th);
  if (h == kNoAngle) h = pick_sector_entry(own_forward_list(p), n, th);
  // 3.
  if (h == kNoAngle && abs_x(p) > kDeepFlankX) h = pick_sector_entry(backward_list(p->side), 1, t);
  // 4.
  if (h == kNoAngle) {
    // The call returns a status, not an angle: the direction has to be read back from the side's
    // state, where it was stored.
    if (choose_dribble_direction(p) == kNoAngle) return kNoDirection;
    h = s.preset_direction;
  }
  // 5. Runners in the box and the way ahead shut: back out.
  if (abs_x(p) > static_cast<std::int32_t>(kBoxLineX) && count_box_runners(p, 0) > 0 && within(p->facing, wd, 0x2000) &&
      !lane_is_clear(p, wd, 48, sq(384)))
    h = back;
  // 6.
  if (h == back && at_most(h, p->facing, 0x2000) && opponent_within(p, 192.0f) && lane_is_clear(p, h, 32, sq(3584)))
    s.preset_press = 1;
  // 7. Once a second, near the goal line, the inward lists may swap.
  if (g_match_frame.frame_counter % static_cast<std::uint32_t>(fps()) == 0 && abs_x(p) > kListFlipX &&
      match_random_below(2) == 1)
    fill_sector_lists((p->side & 1) == 0 ? 3 : 2);
  // 8.
  if (!lane_is_clear(p, g_ball.ball_goal_angle, 48, sq(1280)) && lane_is_clear(p, back, 48, sq(1280)) &&
      decision_geometry::opposing_active(p).speed > kFastActive) {
    const auto f = static_cast<std::uint32_t>(fps());
    // At 60 frames a second, frames 0 to 59 of each 120 can come here and 60 to 119 go to the
    // narrower lane test below. A man already running at speed keeps h in the first half, as the
    // else branch is then not tried.
    if (s.active_turned_away == 0 && abs_x(p) > kTurnBackX && g_match_frame.frame_counter % (2 * f) < f) {
      if (p->action_state != kActRunAtSpeed) h = back;
    } else if (!lane_is_clear(p, g_ball.ball_goal_angle, 32, sq(1280)) && abs_x(p) > kTurnBackX) {
      h = back;
    }
  }
  // 9.
  if (h == kNoAngle) return kNoDirection;
  // 10.
  if (abs_x(p) < kInnerX && abs_z(p) < kInnerZ && at_most(p->facing, h, 0x4000))
    h = a16(turn_angle_toward(h, p->facing, 0x2000));
  // 11.
  store_run_direction(p, h);
  return 0;
}

// Step 2 handles positions beside the box, steps 3 and 4 those inside it. The answer rests on
// random draws, so two calls in the same frame may disagree.
bool wants_drive_at_goal(MatchPlayer* p) {
  const std::int32_t b = rated(p, kAbilityB, 40), g = rated(p, kAbilityG, 40), fp = flag(p, kFlagP);
  // 1.
  const std::int32_t o = g / 2 + b / 2 + 30 * fp;
  // 2.
  if (abs_z(p) > static_cast<std::int32_t>(kBoxHalfWidth) && abs_x(p) > static_cast<std::int32_t>(kBoxLineX) &&
      abs_x(p) < kNearGoalX) {
    const int u = count_box_runners(p, 0);
    // The draw is made even with four or more runners. With none in the box it settles the matter.
    // With one to three the lane to goal must be clear, and a second draw at half the chance, 42
    // for an o of 85, is needed unless there is just one runner and no opponent within 768.
    if (match_random_chance(o) && u <= 3) {
      if (u == 0) return true;
      const bool lane = lane_is_clear(p, p->goal_angle, 32, sq(1536));
      if (u == 1 && !opponent_within(p, 768.0f) && lane) return true;
      if (lane && match_random_chance(o / 2)) return true;
    }
  }
  // 3.
  if (!in_attacking_box(p)) return false;
  // 4.
  if (match_random_chance(o) && match_random_chance(b + 30 * fp)) return true;
  return match_random_below(100) < find_set_piece_role(p, kRoleInBox);
}

// True means the task was changed and the flank attack is over for him. A running ai_timer holds
// the handover back, so the turns timed by try_flank_cut_back are played out first.
bool flank_zone_handover(MatchPlayer* p) {
  if (p->ai_timer != 0) return false;
  switch (player_zone_code(p->id)) {
    case 3:
      if (abs_z(p) <= static_cast<std::int32_t>(kBoxHalfWidth)) {
        ai_set_task(p, kTaskCarry);
        return true;
      }
      if (side_ai(p).active_turned_away != 0 && abs_x(p) < kHandoverX) {
        ai_set_task(p, kTaskCarry);
        ai_set_subtask(p, 2);
        p->ai_timer = frames_for_sim_rate(48);
        return true;
      }
      return false;
    case 4: return false;
    case 5:
      if (abs_z(p) < kCentralZ) {
        ai_set_task(p, kTaskCarry);
        return true;
      }
      return false;
    default: ai_set_task(p, kTaskCarry); return true;
  }
}

// Returns 1 for a turn straight back or a skill move and 2 for a turn that leans toward goal; with
// 0 neither the task nor the direction was touched.
int try_flank_cut_back(MatchPlayer* p) {
  const SideAiState& s = side_ai(p);
  const float sz = decision_geometry::side_sign(p) * p->z;
  // 1.
  if (abs_z(p) < static_cast<std::int32_t>(kBoxHalfWidth) || open_way(p) != 0) return 0;
  // 2. Only on the side of his weaker foot, or one time in ten.
  bool f = false;
  if (grade(p, kTrickChance) < 7 && within(p->facing, p->wanted_angle, 0x2000)) {
    f = flag(p, kFootBit) != 0 ? sz > 0.0f : sz < 0.0f;
    if (s.active_turned_away != 0) f = !f;
  }
  if (!f && match_random_below(10) != 0) return 0;
  // 3.
  if (abs_x(p) < kCutBackX || p->ball_dist_sq >= sq(256)) return 0;
  // 4.
  const auto width = static_cast<std::uint32_t>(rated(p, kAbilityB, 40) / 16 + 32);
  // The cut back is for a shut way to goal. b 64 gives a width of 64 / 16 + 32 = 36, and a wider
  // lane is more often shut, so a higher b turns back more readily.
  if (!lane_is_clear(p, p->goal_angle, width, sq(1792)) && !turning_in_state_2(p)) {
    const std::uint16_t back = a16(p->facing + 0x8000u);
    if (at_most(p->facing, p->wanted_angle, 0x2000) && lane_is_clear(p, back, 32, sq(1536))) {
      if (carrier_free_to_turn(p) && !opponent_within(p, 512.0f)) {
        ai_run_skill_move(p, 11);
        return 1;
      }
      set_wanted_direction(p, back, 0);
      ai_set_task_sub(p, kTaskFlankAttack, 2);
      p->ai_timer = scaled_frames(32);
      return 1;
    }
    // Starts from the reverse of the wanted angle and leans at most 45 degrees to goal: wanted 0
    // and goal 0x4000 give 0x6000. The facing test below matches the one above, so this way is
    // taken only when straight back is shut.
    const std::uint16_t r = a16(turn_angle_toward(p->goal_angle, p->wanted_angle + 0x8000u, 0x2000));
    if (at_most(p->facing, p->wanted_angle, 0x2000) && lane_is_clear(p, r, 32, sq(1536))) {
      set_wanted_direction(p, r, 0);
      ai_set_task_sub(p, kTaskFlankAttack, 5);
      p->ai_timer = scaled_frames(32);
      return 2;
    }
  }
  return 0;
}

// The score is set on each path: 0 for the early refusals, 100 for the immediate cross, the
// clamped sum otherwise, even when the answer is false. True means a task or pass was started,
// which in step 20 may be a turn back in place of a cross.
bool decide_cross(MatchPlayer* p, std::int32_t* score) {
  SideAiState& s = side_ai(p);
  *score = 0;
  const std::int32_t level = skill();
  const float sgn = decision_geometry::side_sign(p);
  // 1.
  const std::uint16_t bs = g_ball.state;
  if (bs != kBallControlled && bs != kBallSetPieceKick && bs != kBallPassed && bs != kBallTouched && bs != kBallCleared)
    return false;
  // 2.
  if ((level == 0 && abs_x(p) < static_cast<std::int32_t>(kBoxLineX)) || (level == 1 && abs_x(p) < kDeepFlankX))
    return false;
  // 3.
  if (!ball_low_and_settled()) return false;
  // 4.
  if (open_way(p) != 0 && abs_x(p) < kEndX) return false;
  // 5.
  if (abs_z(p) < kCentralZ || angle_distance(p->goal_angle, p->wanted_angle) < 0x1800) return false;
  // 6.
  const int u = count_box_runners(p, 1);
  if (s.active_turned_away != 0 && u < 2 &&
      s.frames_since_kick_task < static_cast<std::uint32_t>(frames_for_sim_rate(128)))
    return false;
  // 7. By action state.
  switch (p->action_state) {
    case kActTouch:
      if (turning_in_state_2(p)) return false;
      [[fallthrough]];
    case kActRunWithBall:
    case kActRunAtSpeed: {
      const std::int32_t reach = p->action_state == kActRunAtSpeed ? kRunningCrossX : kImmediateCrossX;
      // At level 3 the facing may be just under 512 * 3 + 256 = 1792 off, about 10 degrees. Past
      // the reach the cross goes ahead without the score, the lanes or the aim of the later steps.
      if (abs_x(p) > reach && angle_distance(p->facing, p->wanted_angle) < static_cast<std::uint32_t>(512 * level + 256)) {
        *score = 100;
        pass_receiver(p) = 0;
        p->new_press_bits = static_cast<std::int32_t>(kCmdLoft);
        choose_cross_variant(p);
        ai_set_task(p, kTaskChoose);
        s.frames_since_kick_task = 0;
        return true;
      }
      break;
    }
    case kActReceivePass: {
      const float ax = static_cast<float>(g_pass_aim_point.aim_point_x), az = static_cast<float>(g_pass_aim_point.aim_point_z);
      if (decision_geometry::dist_sq_to_point(p, ax, az) > sq(1024)) return false;
      // A ball still behind him and rolling the way he faces has yet to catch up, so he does not
      // cross it.
      if (sgn * g_ball.m.x < sgn * p->x && within(p->facing, g_ball.m.direction, 0x2000)) return false;
      break;
    }
    case kActMeetBall:
      if (angle_distance(g_ball.ball_goal_angle, p->facing) > 0x4000) return false;
      break;
    default: break;
  }
  // 8. Short of the goal line with room: he should go himself.
  const float room = 640.0f + 768.0f * static_cast<float>(s.active_turned_away);
  if (abs_x(p) < kLateCrossX) {
    const std::uint8_t plan = s.attack_plan;
    if ((plan == 3 || plan == 6 || plan == 13) && !opponent_within(p, room) &&
        lane_is_clear(p, g_ball.ball_goal_angle, 48, sq(2048)))
      return false;
    if (!opponent_within(p, room) && (count_players_in_cone(p, g_ball.ball_goal_angle, 32, sq(1280), 2) != 0 ||
                                      count_players_in_cone(p, p->facing, 32, sq(640), 2) != 0))
      return false;
  }
  // 9.
  if (ball_held() && !holds_ball(p) && within(g_ball.m.direction, g_ball.ball_goal_angle, 0x2000)) return false;
  // 10. The score.
  std::int32_t sc = 0;
  if (u != 0) {
    sc = side_tactic_2(p) / 10;
    const std::int32_t g16 = grade(p, kTrickChance), g13 = grade(p, kGradeT);
    const float sz = sgn * p->z;
    // The reverse of the foot test in try_flank_cut_back: the side that speaks for turning back
    // there speaks against the cross here.
    bool f = flag(p, kFootBit) != 0 ? sz < 0.0f : sz > 0.0f;
    if (s.active_turned_away != 0) f = !f;
    if (g16 == 7 || f) {
      sc += 20;
      // Grade 5 on the good side adds 20 + 20 = 40, grade 7 just 20. On the other side a kGradeT
      // of 5 takes 20 off.
      if (g16 < 7) sc += (7 - g16) * 10;
    } else {
      sc += (g13 - 7) * 10;
    }
    if (!lane_is_clear(p, inward(p), 64, sq(1792))) sc += 10 * u;
    // 11.
    if (abs_x(p) > static_cast<std::int32_t>(kBoxLineX) &&
        decision_geometry::trunc_abs(p->x + 32.0f * p->vx) < static_cast<std::int32_t>(kBoxLineX))
      sc += 20 * u;
    // 12.
    if (within(p->facing, g_ball.ball_goal_angle, 0x2000)) sc += rated(p, kAbilityG, 40) / 10;
    // 13.
    if (match_random_below(100) < find_set_piece_role(p, kRoleCrosser) ||
        match_random_below(100) < find_set_piece_role(p, kRoleCrosserB))
      sc += 10;
    // 14.
    if (angle_distance(s.preset_direction, p->facing) > 0x4000) sc += 10;
    // 15.
    const std::uint8_t taker = find_set_piece_taker(p->side & 1, kRoleHeader);
    if (taker != 0) {
      const MatchPlayer& m = player_by_id(taker);
      if (player_is_active(&m) && in_attacking_box(&m)) sc += 4 * find_set_piece_role(&m, kRoleHeader);
    }
    // 16.
    if (abs_x(p) > kEndX && within(p->wanted_angle, p->facing, 0x1800)) sc += 10;
    // 17.
    if (s.active_turned_away != 0 && s.frames_since_kick_task > static_cast<std::uint32_t>(frames_for_sim_rate(256)))
      sc += 100;
  }
  // 18.
  sc = sc < 0 ? 0 : (sc > 100 ? 100 : sc);
  *score = sc;
  // 19. The aim from the ball's x, toward the penalty spot.
  MatchPlayer at_ball = *p;
  at_ball.x = g_ball.m.x;
  const std::uint16_t a = angle_to_point(g_ball.m.x, p->z, sgn * kPenaltySpotX, 0.0f);
  // How far he may be turned from inward, about 98 degrees. With the ball past the box line it
  // shrinks to 90, but can widen to about 124 when the narrow lane to the spot is clear, a runner
  // waits and no take-on is set.
  std::uint32_t limit = 0x4600;
  if (decision_geometry::trunc_abs(g_ball.m.x) > static_cast<std::int32_t>(kBoxLineX)) {
    limit = 0x4000;
    if (s.take_on == 0 && u > 0 && lane_is_clear(&at_ball, a, 16, sq(1280)) &&
        (!lane_is_clear(&at_ball, a, 48, sq(1280)) || (open_way(p) == 0 && match_random_chance(sc / 2))))
      limit = 0x5800;
  }
  // 20.
  const auto w = [sc](std::int32_t base, std::int32_t div) {
    // Score 100 narrows the widths 8, 12, 24 and 40 to 4, 7, 18 and 30; score 0 leaves them.
    const std::int32_t v = base - sc / div;
    return static_cast<std::uint32_t>(v < 0 ? 0 : v);
  };
  if (at_most(p->facing, inward(p), limit) && lane_is_clear(&at_ball, a, w(8, 25), sq(1280)) &&
      lane_is_clear(&at_ball, a, w(12, 20), sq(1024)) && lane_is_clear(&at_ball, a, w(24, 15), sq(640)) &&
      lane_is_clear(&at_ball, a, w(40, 10), sq(384))) {
    // Abilities of 60 and 60 give n = 50 - 15 - 15 = 20, so draws reach 19 and a score of 19 or
    // more always passes. Unless he is turned away the draw does not count.
    const std::int32_t n = 50 - rated(p, kAbilityE, 40) / 4 - rated(p, kAbilityG, 40) / 4;
    const std::int32_t r = match_random_below(n);
    if ((sc >= r || s.active_turned_away == 0) && u > 0) {
      // These two lanes start from his own position, not the ball's: with the way to the spot shut
      // and the way behind open, he turns back under the same subtask as the cut back.
      if (s.active_turned_away == 0 && !lane_is_clear(p, a, 32, sq(1024)) &&
          lane_is_clear(p, a16(p->wanted_angle - 0x8000u), 32, sq(2048)))
        ai_set_task_sub(p, kTaskFlankAttack, 2);
      else
        ai_cross_or_box_pass(p);
      return true;
    }
    // Nobody to cross to, or the draw went against a man turned away: no
    // cross is played, and the caller goes on (the lay-off, the dribble).
  }
  // 21.
  return false;
}

// h must lead at least 135 degrees away from inward while he still faces roughly inward.
// should_cross comes last and is asked only when the rest holds.
bool cross_run_ready(MatchPlayer* p, std::uint16_t h) {
  return count_box_runners(p, 0) > 0 && at_most(p->facing, inward(p), 0x4800) && angle_distance(h, inward(p)) >= 0x6000 &&
         should_cross(p, 1);
}
