// Task 1, the carry: the computer ball player's main carrying task.
//
// Every frame runs one step of the task's sub-task machine (the sub-task
// in ai_subtask, its timer in ai_timer):
//
//   0  start: 3 when going wide suits him, else 1
//   1  decide: every release in a fixed order (quick passes, shot, pass,
//      wing run, runner pass, the pressed carry, sprint, the passes under
//      pressure, a skill move, hold, dribble run, going wide, moving
//      inside, the wide task near the goal line), else steer
//   2  moving inside            3  dribble run
//   4  hold or burst            6  turning out of trouble
//   7  a planned dribble run    8  cross or cut back
//   9  going past the marker    10 sprint            11 run on
//
// Steering is one block shared by the sub-tasks (the "direction block"):
// each sub-task has a head that proposes a direction d (from the sector
// preference lists, the dribble direction or his own situation) and may
// still shoot, pass or switch; the common tail then tries the last passes,
// keeps him off the lines, may make him stand and let the ball come, picks
// the dash and gives d as his stick direction. Every branch that acts ends
// the frame.
//
// Angles are 16-bit turns; a direction "none" is 0xffff and counts as
// 0x8000 from every angle in the distance tests. The preference lists are
// the side's forward lists (near: his own half of the pitch in z, far: the
// other side's), and the inward list of his half.
#include <cmath>

#include "match/actions/contest/ball_hunt.h"
#include "match/actions/shared/player_predicates.h"
#include "match/ai/decisions/ai_task_handlers.h"
#include "match/ai/decisions/attack_task_calls.h"
#include "match/ai/decisions/attack_task_local.h"
#include "match/ai/decisions/decision_schedule.h"
#include "match/ai/decisions/ball_starters.h"
#include "match/ai/decisions/decision_fields.h"
#include "match/ai/decisions/dribble_direction.h"
#include "match/ai/decisions/dribble_runs.h"
#include "match/ai/decisions/pass_decision.h"
#include "match/ai/decisions/pass_receiver_choice.h"
#include "match/ai/decisions/release_routines.h"
#include "match/ai/decisions/shot_decision.h"
#include "match/ai/decisions/skill_moves.h"
#include "match/ai/decisions/strike_decisions.h"
#include "match/ai/decisions/task_pressed_carry.h"
#include "match/ai/decisions/zone_grid.h"
#include "match/ai/tactics/team_analysis.h"
#include "match/ai/tactics/team_positions.h"
#include "match/core/action_codes.h"
#include "match/core/match_random.h"
#include "match/core/pitch.h"
#include "match/core/pitch_zones.h"
#include "match/motion/computer_input.h"
#include "match/motion/dribble_directions.h"

using namespace attack_task;
using namespace decision_fields;

namespace {

// Values of ai_subtask. A value without a case of its own, such as 5, is steered through
// head_other, so a new step needs a case in ai_task_carry and, if it steers differently, one in
// steer.
enum CarryStep : std::uint32_t {
  kStepStart = 0,
  kStepDecide = 1,
  kStepInside = 2,
  kStepRun = 3,
  kStepHold = 4,
  kStepTurnOut = 6,
  kStepPlanned = 7,
  kStepCross = 8,
  kStepGoPast = 9,
  kStepSprint = 10,
  kStepRunOn = 11,
};

constexpr std::uint8_t kZoneWide = 4, kZoneGoal = 5;
// Not a bearing, and not the same as none (0xffff). It goes only to set_wanted_direction; angle
// and lane tests must not see it.
constexpr std::uint16_t kStand = 0xfffe;
constexpr std::uint8_t kSkillTurnRun = 5, kSkillHold = 7, kSkillStopTurn = 9, kSkillQuickTurn = 11,
                       kSkillShotFeint = 13;
constexpr std::uint8_t kRoleBoxRun = 1, kRoleRunOn = 13, kRoleUrgent = 14;
constexpr int kMates = 2, kOpponents = 1;
constexpr std::int32_t kBallMoving = 0x1000, kSprintSpeed = 0x1000;
// A bare |z| or |x| the decisions test against.
constexpr std::int32_t kCentralZ = 2344, kCutBackZ = 3368, kNearBoxZ = 4392, kGoWideX = 6681, kFlankZ = 7705,
                       kWideZ = 8217, kInsideX = 11289, kDeepCornerX = 12057, kLineX = 11929, kLineZ = 7193,
                       kInsideHeadX = 10777, kTurnOutX = 10649, kShootingX = 10265, kInsideStopZ = 4136,
                       kCutBackX = 8217;
constexpr float kWideBoxZ = 4221.33f;
// How near a line the escape direction is kept along it.
constexpr float kEdgeReach = 768.0f;

std::uint8_t zone_of(const MatchPlayer* p) { return player_zone_code(p->id); }
bool turned(const MatchPlayer* p) { return side_ai(p).active_turned_away != 0; }
bool alert() { return g_team_analysis.attack_alert != 0; }
std::uint16_t none_far(std::uint16_t a, std::uint16_t d) {
  // Half a turn is the widest gap two angles can have, so a test such as none_far(a, d) >= 0x6000
  // also holds when no direction was found. Many branches below rely on that to treat no way
  // forward like a way that turns back.
  return d == kNoAngle ? 0x8000 : static_cast<std::uint16_t>(angle_distance(a, d));
}
std::uint16_t toward(std::uint16_t target, std::uint16_t from, std::uint32_t step) {
  return a16(turn_angle_toward(target, from, step));
}
std::uint8_t sv(std::uint16_t a) { return direction_sector_value(a); }
bool lane(const MatchPlayer* p, std::uint16_t a, std::uint32_t w, std::uint32_t l) { return lane_is_clear(p, a, w, l); }
bool near(MatchPlayer* p, std::uint16_t a, std::uint8_t k, std::uint32_t w) {
  return choose_pass_receiver_near(p, a, k, w);
}
void set_step(MatchPlayer* p, std::uint32_t step, std::int32_t timer) {
  ai_set_subtask(p, step);
  p->ai_timer = timer;
}
std::int32_t F(int n) { return frames_for_sim_rate(n); }
void shoot(MatchPlayer* p) { ai_set_task_sub(p, kTaskShot, 0); }
float line_x(const MatchPlayer* p) { return team_lines_of_side(p->side & 1).offside_line_x; }
std::uint32_t keeper_dist_sq(const MatchPlayer* p) {
  return decision_geometry::dist_sq_between(p, &decision_geometry::opposing_keeper(p));
}
// The near and far forward lists and the inward list of his half.
int near_list(const MatchPlayer* p) { return forward_list(p->side, p->z > 0.0f); }
int far_list(const MatchPlayer* p) { return forward_list(p->side ^ 1, p->z > 0.0f); }
int flank_list(const MatchPlayer* p) { return inward_list(p->z > 0.0f); }
std::uint16_t pick(int list, int n, std::uint8_t t) { return pick_sector_entry(list, n, t); }
std::uint16_t pick2(int list, int n, std::uint8_t t1, std::uint8_t t2) {
  const std::uint16_t d = pick(list, n, t1);
  return d != kNoAngle ? d : pick(list, n, t2);
}
// The bearing toward z = 0 along the pitch's width (step 5 of moving inside
// reads P.z > 0; the others P.z >= 0).
std::uint16_t toward_middle(const MatchPlayer* p) { return p->z > 0.0f ? 0x4000 : 0xc000; }

// ---- routines of the carry task ----

bool try_go_wide(MatchPlayer* p, bool forced) {
  SideAiState& s = side_ai(p);
  // 1.
  if (!open_way(p) && turned(p)) return false;
  if (play_deep_own_3008(p)) return false;
  // Too close to the offside line in x, under 1024, leaves no room for a run.
  if (std::fabs(p->x - line_x(p)) < 1024.0f) return false;
  // 2.
  if (!play_deep_opp_3008(p) && count_players_in_cone(p, p->own_goal_angle, 32, p->own_goal_dist_sq, kMates) <= 1)
    return false;
  // 3.
  if (g_computer_players.in_play_ticks <= in_play_watch_runs(10)) return false;
  // 4.
  const bool wide = zone_of(p) == kZoneWide;
  if (wide) {
    // From the wing three lanes toward goal must be clear, short wide ones and a longer narrow
    // one: 96 wide for 256, 64 for 512 and 32 for 768. Together they ask for more room beside him
    // the nearer it is.
    if (abs_x(p) < kGoWideX) return false;
    const std::uint16_t gb = p->goal_angle;
    if (!lane(p, gb, 32, sq(768)) || !lane(p, gb, 64, sq(512)) || !lane(p, gb, 96, sq(256))) return false;
  }
  // 5.
  const bool found = choose_dribble_direction(p) != kNoDribbleDirection;
  s.preset_press = 0;
  if (!found) return false;
  // 6.
  std::int32_t c = 5;
  // The later line wins over this one: flag P alone gives 25, while plan 3 or 13, the wide zone or
  // a forced call gives 100 whatever the flags say.
  if (flag(p, kFlagP) != 0 || s.take_on != 0) c = 25;
  if (s.attack_plan == 3 || s.attack_plan == 13 || wide || forced) c = 100;
  if (!match_random_chance(c)) return false;
  // 7.
  return std::fabs(p->x) < kBoxLineX && std::fabs(g_ball.m.x) < kBoxLineX;
}

// Outfield team-mates ahead of him on his side of the pitch's long axis:
// those nearer the middle and those wider than he is.
void count_mates_ahead(const MatchPlayer* p, int* nearer, int* wider) {
  *nearer = *wider = 0;
  const float sg = decision_geometry::side_sign(p);
  const int side = p->side & 1;
  // Starts one past the side's first id, which is thus not counted. The loop takes the last id in
  // as well.
  for (std::uint8_t id = static_cast<std::uint8_t>(first_id_of_side(side) + 1); id <= last_id_of_side(side); ++id) {
    if (id == p->id) continue;
    const MatchPlayer& m = player_by_id(id);
    // Multiplying by the side's sign makes ahead mean the same for both sides. For a player at z =
    // 3000, a mate ahead at z = 1000 counts as nearer and one at 5000 as wider; one at -1000 is
    // left out, and one at exactly 3000 counts as neither.
    if (sg * m.x <= sg * p->x || (m.z > 0.0f) != (p->z > 0.0f)) continue;
    if (std::fabs(m.z) < std::fabs(p->z)) ++*nearer;
    else if (std::fabs(m.z) > std::fabs(p->z)) ++*wider;
  }
}

// Tells whether the carrier should leave the flank. step_decide asks without check to begin,
// step_inside with check to go on, which adds a least |z| of 2048 so that the move ends near the
// middle. After the first refusals any one of the reasons is enough.
bool should_move_inside(MatchPlayer* p, bool check) {
  const SideAiState& s = side_ai(p);
  // 1.
  if (zone_of(p) != kZoneWide && s.take_on != 0) return false;
  if (play_deep_own_8729(p)) return false;
  // 2.
  if (pick(p->z <= 0.0f ? kListH : kListG, 3, 75) == kNoAngle) return false;
  if (check && abs_z(p) < 2048) return false;
  const std::uint32_t f = static_cast<std::uint32_t>(fps()), k = s.frames_since_kick_task;
  // 3.
  if (!play_deep_opp_6016(p) && !carrier_lane_clear() && !alert() && abs_z(p) > kFlankZ && k < 2 * f) return true;
  // 4.
  if (abs_z(p) > kWideZ && turned(p)) return true;
  // 5.
  if (!open_way(p) && k % (2 * f) < 2 && abs_z(p) > kCentralZ && k > 4 * f &&
      lane(p, toward_middle(p), 32, sq(1536)))
    return true;
  // 6.
  int nearer = 0, wider = 0;
  count_mates_ahead(p, &nearer, &wider);
  // The mates ahead decide: somebody nearer the middle and nobody wider is reason enough. With
  // nobody ahead on his half, two opponents along his wanted direction do, or one when the turned
  // flag is set.
  if (nearer > 0 && wider == 0) return true;
  if (nearer == 0 && wider == 0 && !alert()) {
    const int n = count_players_in_cone(p, p->wanted_angle, 40, sq(3072), kOpponents);
    if (n >= 2 || (n == 1 && turned(p))) return true;
  }
  // 7.
  if ((p->facing == p->wanted_angle || flag(p, kFlagR) != 0 || flag(p, kFlagS) != 0 || flag(p, kFlagP) != 0) &&
      !opponent_within(p, 768.0f) && nearer == 0 && wider == 0)
    return true;
  // 8.
  return abs_z(p) > kGoWideX && k > 4 * f && within(p->facing, inward(p), 0x2000);
}

bool try_sprint_burst(MatchPlayer* p) {
  const SideAiState& s = side_ai(p);
  if (!holds_ball(p) || p->speed < kSprintSpeed) return false;
  const std::int32_t r = rated(p, kAbilityB, 40);
  // A rated value of 80 gives 80 / 20 = 4, and 20 more each for flag Z and for both pair bits, so
  // 44 at most for that value.
  std::int32_t c = r / 20;
  if (flag(p, kFlagZ) != 0) c += r / 4;
  if (pair_bits(p) == 3) c += r / 4;
  // Drawn before the tests of the situation, so the number is used even when those tests then
  // refuse the burst.
  if (!match_random_chance(c)) return false;
  if (count_opponents_near(p, 0x400) != 0 || s.take_on != 0 || !play_midpoint_opp_half(p) || open_way(p) ||
      carrier_lane_clear() || turned(p))
    return false;
  set_step(p, kStepSprint, F(256));
  return true;
}

// ---- steering ----

bool turn_back_needed(const MatchPlayer* p, std::uint16_t d) {
  // With the ball held in the goal zone, no direction passes both none_far tests as well, so the
  // second rule also covers a carrier who has no way out.
  if (turned(p) && d == kNoAngle) return true;
  return ball_held() && zone_of(p) == kZoneGoal && abs_z(p) >= kCentralZ && none_far(p->goal_angle, d) >= 0x3000 &&
         within(p->facing, p->wanted_angle, 0x2000) && none_far(p->wanted_angle, d) >= 0x4000;
}

// Tries the releases in a fixed order, shots, the feint, turning passes, the keeper and last the
// flank attack, and returns true when one of them ended the frame. d may be none: it then counts
// as half a turn from everything, which opens most of the tests on a turned direction.
bool try_shot_or_turn_pass(MatchPlayer* p, std::uint16_t d) {
  SideAiState& s = side_ai(p);
  const std::uint16_t h = ai_player_heading(p), gb = p->goal_angle, w = p->wanted_angle;
  const std::uint32_t ag = angle_distance(h, gb), b = none_far(gb, d), hd = none_far(h, d);
  const float ax = ahead_x(p);
  const std::int32_t g = rated(p, kAbilityG, 40);
  // 1.
  if (open_way(p) && abs_z(p) < kNearBoxZ && ax > kBoxLineX &&
      ((ag < 0x1800 && !lane(p, gb, static_cast<std::uint32_t>(12 * (g / 10)), sq(768))) ||
       (ag < 0x2800 && b >= 0x6000))) {
    shoot(p);
    return true;
  }
  // 2.
  if (abs_z(p) < kCentralZ && ax > static_cast<float>(kCutBackX - 6 * (g + rated(p, kAbilityF, 30))) && ag < 0x2000 &&
      b >= 0x6000) {
    shoot(p);
    return true;
  }
  // 3.
  if (within(p->facing, gb, 0x1000) && none_far(p->facing, d) > 0x1c00 &&
      count_players_in_cone(p, gb, 16, p->goal_dist_sq, kOpponents) <= 1 &&
      count_players_near_point_ahead(p, gb, 16, p->goal_dist_sq, 16, 1) >= 2) {
    ai_run_skill_move(p, kSkillShotFeint);
    return true;
  }
  // 4.
  if (abs_z(p) < 3880 && ax > static_cast<float>(kShootingX - 256 * skill())) {
    if ((ag < 0x2000 && hd > 0x1800) ||
        (d == kNoAngle && !ball_held() && p->goal_dist_sq < sq(2560) && angle_distance(w, gb) < 0x2000)) {
      shoot(p);
      return true;
    }
  }
  const bool own_half = play_midpoint_own_half(p);
  // 5.
  if (!turned(p) && b >= 0x6000) {
    if (try_turn_pass(p, 0)) return true;
    if (own_half && try_turn_pass(p, 1)) return true;
  }
  // 6.
  if (own_half) {
    if (hd > 0x4000 && !lane(p, gb, 32, sq(1536))) {
      if (try_turn_pass(p, 0)) return true;
    } else if ((s.attack_plan == 2 || s.attack_plan == 10 || s.attack_plan == 11) && within(h, gb, 0x1000) &&
               b > 0x1000 && try_turn_pass(p, 0)) {
      return true;
    }
  }
  // 7.
  bool back = d == kNoAngle || std::fabs(p->x - line_x(p)) < 2048.0f;
  // Looks for cover behind him: with no team-mate in the cone between him and the side's first
  // player, losing the ball would cost most, so the passes below are tried. The test is left out
  // when an earlier reason has already set back.
  if (!back && p->role != 0) {
    const MatchPlayer& k = player_by_id(first_id_of_side(p->side & 1));
    back = count_players_in_cone(p, decision_geometry::bearing_between(p, &k), 32,
                                 decision_geometry::dist_sq_between(p, &k), kMates) == 0;
  }
  // 8.
  if (back || (hd >= 0x2000 && own_half && opponent_within(p, 0x600))) {
    if (try_turn_pass(p, 0)) return true;
    // The value asked for is 80 deep in his own part and 50 elsewhere. The second search, along
    // his heading, comes only when d would turn him by more than 0x2800.
    if (near(p, toward(gb, h, 0x2000), play_deep_own_3008(p) ? 80 : 50, 0x3000)) return true;
    if (within(h, w, 0x2800) && none_far(w, d) > 0x2800 && near(p, h, 20, 0x3000)) return true;
  }
  // 9.
  if (hd >= 0x4000 && try_pass(p, 1)) return true;
  // 10.
  if (carrier_free_to_turn(p) && turned(p) && !opponent_within(p, 0x400) && lane(p, gb, 32, sq(1536))) {
    ai_run_skill_move(p, kSkillQuickTurn);
    return true;
  }
  // 11.
  if (s.frames_since_kick_task > 2u * static_cast<std::uint32_t>(fps()) && d != kNoAngle &&
      keeper_back_pass_open(p) && angle_distance(w, d) > 0x4000) {
    ai_set_pass_task(p, first_id_of_side(p->side & 1), 1, 1);
    return true;
  }
  // 12.
  if (zone_of(p) == kZoneWide && within(p->facing, inward(p), 0x4800) && none_far(inward(p), d) >= 0x6000) {
    ai_set_task(p, kTaskFlankAttack);
    return true;
  }
  return false;
}

// The edge rule of the escape direction: along a touch line he is near,
// backward near his own goal line the lay-off. False when it ended the frame.
bool keep_off_edges(MatchPlayer* p, std::uint16_t* d) {
  const std::uint16_t attack = attack_direction(p), back = a16(attack + 0x8000u);
  // Cuts the turn into 16 sectors seen from the attack direction. With attack 0 and d = 0x3000, k
  // is 3; with attack 0x8000 and d = 0xb000 the sum wraps to 0x3000 and k is 3 again. Sectors 0
  // and 15, nearly straight ahead, are left as they are.
  const int k = a16(*d + attack) / 0x1000;
  const float sg = decision_geometry::side_sign(p);
  // Distance to his own goal line, which lies at -sg in x. z1 and z2 below mark the touch lines at
  // -sg and +sg in z, the ones sectors 1 to 6 and 9 to 14 lead to.
  const float gx = std::fabs(p->x + sg * kGoalLineX);
  const bool z1 = std::fabs(p->z + sg * kTouchLineZ) < kEdgeReach, z2 = std::fabs(p->z - sg * kTouchLineZ) < kEdgeReach;
  bool lay_off = false;
  if (k >= 1 && k <= 4) {
    if (z1) *d = attack;
  } else if (k == 5 || k == 6) {
    if (gx < kEdgeReach) lay_off = true;
    else if (z1) *d = back;
  } else if (k == 7 || k == 8) {
    // Running straight back is given up within 512 of his goal line in any case, and already
    // within 1024 when he would first have to turn by more than 0x2000.
    lay_off = (angle_distance(*d, p->facing) > 0x2000 && gx < 1024.0f) || gx < 512.0f;
  } else if (k == 9 || k == 10) {
    if (gx < kEdgeReach) lay_off = true;
    else if (z2) *d = back;
  } else if (k >= 11 && k <= 14) {
    if (z2) *d = attack;
  }
  if (lay_off) ai_set_task(p, kTaskLayOff);
  return !lay_off;
}

// Stop rule: let a ball running back past him come while the opponents
// behind him run the other way.
bool stand_for_ball(const MatchPlayer* p, std::uint16_t h, std::uint16_t d) {
  const std::uint16_t w = p->wanted_angle;
  if (skill() < 3 || zone_of(p) == kZoneWide || angle_distance(h, w) < 0x6000 || none_far(w, d) < 0x6000 ||
      holds_ball(p))
    return false;
  const int other = (p->side & 1) ^ 1;
  std::uint8_t ids[11];
  if (list_players_in_cone(p, other, p->facing, 0x7000, 256.0f, ids) != 0) return false;
  const int n = list_players_in_cone(p, other, a16(p->facing + 0x8000u), 0x1000, 256.0f, ids);
  for (int i = 0; i < n; ++i) {
    const MatchPlayer& o = player_by_id(ids[i]);
    if (!within(o.move_angle, p->facing, 0x1000) || o.speed <= 0x1100) return false;
  }
  // The ball has to come almost straight at him: with the ball at bearing 0 and moving along
  // 0x8000 the distance is 0x8000, above the 0x7000 asked for.
  return angle_distance(g_ball.m.direction, p->ball_angle) > 0x7000 && g_ball.m.speed > 0x1100;
}

// The shared tail of the heads: last passes, the early shot, an escape when there is still no
// direction, the lay-off, then the dash and the stick. It ends the frame, either by starting
// something else or by giving d. The proposal d may be none, and the least pressed direction is
// then taken in its place if there is one.
void common_part(MatchPlayer* p, std::uint16_t d) {
  SideAiState& s = side_ai(p);
  const std::uint16_t h = ai_player_heading(p), w = p->wanted_angle, bg = g_ball.ball_goal_angle;
  // 1.
  if (d == kNoAngle) d = least_pressure_direction();
  if (d != kNoAngle) {
    // 2.
    if (at_most(p->facing, w, 0x2000) && angle_distance(w, d) >= 0x4000 &&
        (try_pass(p, 1) || near(p, bg, 80, 0x3800) || near(p, bg, 50, 0x3000)))
      return;
    // 3.
    if (play_midpoint_own_half(p) && angle_distance(d, p->facing) > 0x4000 && try_pass_under_pressure(p)) return;
  }
  // 4.
  if (try_early_shot(p, d)) return;
  bool stand = false;
  if (d == kNoAngle) {
    // 5.
    const std::uint8_t k = skill() <= 1 ? 2 : skill() == 2 ? 1 : skill() == 3 ? 0 : lane(p, h, 32, sq(512)) ? 20 : 255;
    // The value k falls from 2 to 0 as skill goes from 1 to 3. Above that a clear lane ahead gives
    // 20 and a shut one 255.
    if (near(p, bg, k, 0x8000)) return;
    d = choose_escape_direction(p);
    // The edge rule does arithmetic on the angle, so it may run only on a real direction. If the
    // escape search fails too, d stays none down to the last line.
    if (d != kNoAngle && !keep_off_edges(p, &d)) return;
  } else if (ball_held()) {
    // 6.
    const bool back = skill() < 3 ? direction_turns_back(p, d) : should_clear_ball(p, d);
    // The test for turning back depends on skill: below 3 the simple direction test, from 3 on
    // should_clear_ball, and then a pass toward his own goal is tried before the lay-off.
    if (back) {
      if (skill() >= 3 && near(p, p->own_goal_angle, 80, 0x4000)) return;
      ai_set_task(p, kTaskLayOff);
      return;
    }
  }
  // 7.
  if (d != kNoAngle && stand_for_ball(p, h, d)) {
    // The stand value replaces a real direction, so the stand flag keeps it away from the dash and
    // clearing tests, which would read it as an angle.
    d = kStand;
    stand = true;
  }
  if (!stand && d != kNoAngle) {
    // 8.
    if (dash_allowed(p, d)) {
      // The dash is set first and taken back when the direction worked out from the goal bearing
      // and d has a sector value under 50: he then takes that way without the dash.
      s.preset_press = 1;
      const std::uint16_t t = toward(p->goal_angle, d, 0x2000);
      if (sv(t) < 50) {
        d = t;
        s.preset_press = 0;
      }
    }
    // 9.
    if (should_clear_ball(p, d)) {
      ai_set_task(p, kTaskLayOff);
      return;
    }
  }
  // 10. No way at all releases the stick.
  set_wanted_direction(p, d, s.preset_press);
}

// Each head returns false when it ended the frame; otherwise d holds the
// direction for the common part.
bool head_inside(MatchPlayer* p, std::uint16_t& d) {
  SideAiState& s = side_ai(p);
  const std::uint16_t h = ai_player_heading(p), w = p->wanted_angle, gb = p->goal_angle;
  // 1.
  if (s.attack_plan == 13) s.take_on = 1;
  // 2.
  if (abs_x(p) > kInsideHeadX) {
    d = pick(flank_list(p), 3, 30);
    const std::uint16_t t = toward(p->own_goal_angle, w, 0x2000);
    // A lower sector value is the better one here: at 30 against 45 the way worked out from his
    // own goal and wanted direction replaces the list's.
    if (d != kNoAngle && sv(t) < sv(d)) d = t;
  }
  if (d == kNoAngle) {
    // 3.
    d = pick2(near_list(p), 5, 30, 50);
    // 4.
    if (d != kNoAngle && within(w, p->facing, 0x1000) && angle_distance(p->facing, d) >= 0x5000) {
      // A turn of 0x5000 or more while he is already on his line is softened toward his facing,
      // unless the softer way has a sector value above 90.
      const std::uint16_t t = toward(d, p->facing, 0x4000);
      if (sv(t) <= 90) d = t;
    }
  }
  // 5.
  if (skill() >= 4 && d != kNoAngle && angle_distance(h, d) >= 0x3800) {
    const std::uint16_t e = pick(flank_list(p), 5, 30);
    if (e != kNoAngle) d = e;
    // With the ball loose, a bad value on d or on either neighbour 0x2000 away sends him back to
    // his heading, or to one side of it. The first with a value under 50 wins, in the order
    // written; if none has, d stays.
    if (!ball_held() && (sv(d) > 50 || sv(a16(d - 0x2000u)) > 50 || sv(a16(d + 0x2000u)) > 50)) {
      for (std::uint16_t t : {h, a16(h - 0x2000u), a16(h + 0x2000u)})
        if (sv(t) < 50) {
          d = t;
          break;
        }
    }
  }
  // 6.
  if (d != kNoAngle && carrier_free_to_turn(p) && angle_distance(d, gb) < 0x2000 &&
      angle_distance(p->facing, gb) > 0x4000) {
    ai_run_skill_move(p, kSkillQuickTurn);
    return false;
  }
  // 7.
  if (skill() >= 4 && p->action_state == kActMeetBall && at_most(w, p->facing, 0x2000) && lane(p, w, 48, sq(1792)))
    d = p->facing;
  // 8.
  if (d != kNoAngle && angle_distance(d, p->facing) > 0x4000) {
    bool crowded = false;
    // A turn of more than a quarter goes through the sector choice, which may change d, so the
    // none tests after this are still needed.
    d = choose_dribble_sector_direction(p, d, &crowded);
  }
  // 9.
  if (try_shot_or_turn_pass(p, d)) return false;
  // 10.
  const std::uint16_t outward = p->z >= 0.0f ? 0xc000 : 0x4000;
  // At z of 0 or more outward is 0xc000, toward larger z. When the way leads back out to the
  // flank, a pass is tried before he takes it.
  if (d != kNoAngle && within(d, outward, 0x3000) && near(p, toward(p->own_goal_angle, gb, 0x2000), 50, 0x2000))
    return false;
  // 11.
  if (d == kNoAngle) {
    // No way inside. On the wing the flank attack takes over; elsewhere he decides again from the
    // next frame.
    if (zone_of(p) == kZoneWide) ai_set_task(p, kTaskFlankAttack);
    else set_step(p, kStepDecide, F(48));
    return false;
  }
  return true;
}

// Steers the dribble run. It may end in a skill move, a release or another step; otherwise it
// leaves d for the common tail. take_on is set first, and the sprint burst and try_go_wide read
// it.
bool head_run(MatchPlayer* p, std::uint16_t& d) {
  SideAiState& s = side_ai(p);
  const std::uint16_t h = ai_player_heading(p), w = p->wanted_angle, gb = p->goal_angle;
  // 1.
  s.take_on = 1;
  // 2, 3.
  if (choose_dribble_direction(p) != kNoDribbleDirection) {
    d = adjust_dribble_direction(p, s.preset_direction);
  } else {
    if (at_most(p->facing, gb, 0x2000) && at_most(p->facing, w, 0x3000)) {
      if (zone_of(p) == kZoneWide && within(p->facing, w, 0x2000)) {
        ai_run_skill_move(p, kSkillStopTurn);
        return false;
      }
      // Unlike the skill moves around it, this one does not return: the ball_held test below still
      // decides whether the frame ends here.
      if (p->speed > 0x1000) ai_run_skill_move(p, kSkillTurnRun);
    } else if (carrier_free_to_turn(p) && turned(p) && !opponent_within(p, 0x300) && lane(p, gb, 48, sq(1280))) {
      ai_run_skill_move(p, kSkillQuickTurn);
      return false;
    }
    // With the ball held and no dribble direction the frame ends in a turn or back at the start
    // step. With the ball loose he goes on with d none, and the tail looks for a way.
    if (ball_held()) {
      if (carrier_free_to_turn(p) && turned(p)) ai_run_skill_move(p, kSkillQuickTurn);
      else ai_set_subtask(p, kStepStart);
      return false;
    }
  }
  // 4.
  if ((zone_of(p) == kZoneGoal || none_far(w, d) >= 0x4000) && try_shot_or_turn_pass(p, d)) return false;
  // 5. Going past the marker.
  MatchPlayer& k = decision_geometry::opposing_active(p);
  if (!opponent_within(p, 0x200) && skill() >= 2 && match_random_chance(rated(p, kAbilityB, 40))) {
    if (k.control_kind == 0 && zone_of(p) >= 3 && angle_distance(p->facing, gb) >= 0x2000 && none_far(w, d) >= 0x4000) {
      const std::uint16_t t = toward(p->own_goal_angle, gb, 0x2000);
      // The narrower turn is taken when its short lane is clear; otherwise the one with the larger
      // step is used without a test of its own.
      d = lane(p, t, 32, sq(512)) ? t : toward(p->own_goal_angle, gb, 0x3000);
    }
    const std::uint32_t dk = decision_geometry::dist_sq_between(p, &k);
    // Bearing straight across to the middle of the pitch at his own x.
    const std::uint16_t i = angle_to_point(p->x, p->z, p->x, 0.0f);
    // Looks 16 steps ahead along his present speed in z: z = 4000 and vz = 50 give 4800, beyond
    // 4648. If the marker runs the same way between 768 and 1152 from him, a d that leads away
    // from goal is replaced by the cut to the middle.
    if (d != kNoAngle && std::fabs(p->z + 16.0f * p->vz) > 4648.0f && angle_distance(k.facing, p->facing) < 0x1000 &&
        angle_distance(d, gb) > 0x2800 && dk >= sq(768) && dk <= sq(1152) && angle_distance(i, h) >= 0x6000 &&
        sv(d) <= 75)
      d = i;
  }
  // 6.
  if (turn_back_needed(p, d)) {
    set_step(p, kStepCross, F(96));
    return false;
  }
  // 7.
  if (!player_is_engaged(&k) && abs_z(p) < static_cast<std::int32_t>(kBoxHalfWidth) && zone_of(p) >= 2 &&
      open_way(p) && within(w, p->facing, 0x2000)) {
    const std::uint16_t dw = none_far(w, d);
    // The cone widens with the turn he would have to make: 0x1000 gives 40, 0x3000 gives 56 and
    // 0x4000 or none gives 64. Exactly one opponent in it, or a d far off goal, starts the step
    // past the marker.
    const std::uint32_t width = dw < 0x2000 ? 40 : dw < 0x4000 ? 56 : 64;
    const int n = count_players_in_cone(p, w, width, sq(2560), kOpponents);
    if (n == 1 || none_far(gb, d) >= 0x4000) {
      set_step(p, kStepGoPast, scaled_frames(24));
      return false;
    }
  }
  // 8.
  if (!open_way(p) && turned(p)) {
    set_step(p, kStepDecide, F(48));
    return false;
  }
  // 9.
  if (can_go_past_all_ahead(p)) {
    ai_run_skill_move(p, kSkillQuickTurn);
    return false;
  }
  // 10, 11: the cut flag has no reader.
  if (d == kNoAngle) return true;
  // 12.
  if (skill() >= 2 && ball_held() && sv(d) == 0 && at_most(p->facing, d, 0x2000)) {
    // The press is set in a free sector that he already faces. In the goal zone he may also be
    // turned by the goal bearing, as long as that way stays under 60.
    s.preset_press = 1;
    if (zone_of(p) == kZoneGoal) {
      const std::uint16_t t = toward(gb, d, 0x2000);
      if (sv(t) < 60) d = t;
    }
  }
  return true;
}

// Has no result because it gives the stick itself: steer does not send it on to the common part.
// Every path ends in a release, step 8 or a direction.
void head_turn_out(MatchPlayer* p) {
  const std::uint16_t h = ai_player_heading(p), gb = p->goal_angle;
  std::uint16_t d = kNoAngle;
  // 1.
  if (!turned(p)) d = pick(near_list(p), 4, 30);
  // 2.
  if (d == kNoAngle) {
    // Passing none on purpose opens the tests that wait for a direction leading away, so a shot or
    // pass is tried before the inward list.
    if (try_shot_or_turn_pass(p, kNoAngle)) return;
    d = pick2(flank_list(p), 7, 30, 50);
    if (d == kNoAngle) {
      set_step(p, kStepCross, F(96));
      return;
    }
  }
  // 3.
  if (within(h, p->wanted_angle, 0x1000) && !lane(p, gb, 24, sq(768))) {
    set_step(p, kStepCross, F(96));
    return;
  }
  // 4.
  if (within(h, gb, 0x3000) && angle_distance(d, gb) > 0x3000 && should_cross(p, 1)) {
    // The forced call weighs the crossing lanes at their narrowest; step_turn_out has already
    // asked without it this frame.
    ai_set_task(p, kTaskFlankAttack);
    return;
  }
  // 5.
  if (abs_z(p) < kNearBoxZ && ahead_x(p) > kBoxLineX && try_early_shot(p, d)) return;
  // 6.
  set_wanted_direction(p, d, 0);
}

// Turns him back for the cross or cut back. It ends with a real direction whatever the lists give,
// as the reverse of his wanted direction is the last resort.
void head_cross(MatchPlayer* p) {
  const MatchPlayer& k = decision_geometry::opposing_active(p);
  const bool wide = zone_of(p) == kZoneWide;
  if (wide && p->action_state == kActRunAtSpeed && k.action_state == kActFirstTimePlay &&
      lane(p, p->wanted_angle, 48, sq(1536))) {
    set_step(p, kStepTurnOut, F(48));
    return;
  }
  std::uint16_t d = wide ? kNoAngle : pick(far_list(p), 3, 0);
  if (d == kNoAngle) d = pick(far_list(p), 3, 30);
  if (d == kNoAngle) d = a16(p->wanted_angle + 0x8000u);
  set_wanted_direction(p, d, 0);
}

bool head_go_past(MatchPlayer* p, std::uint16_t& d) {
  // Only a moving player takes the near list; a slow one goes straight to the dribble direction.
  // Without either he starts over.
  if (p->speed > 0x1000) d = pick(near_list(p), 3, 50);
  if (d == kNoAngle) {
    if (choose_dribble_direction(p) == kNoDribbleDirection) {
      ai_set_subtask(p, kStepStart);
      return false;
    }
    d = adjust_dribble_direction(p, side_ai(p).preset_direction);
  }
  // Once the way past agrees with his facing, the run step takes over on the next frame; d is
  // still steered in this one.
  if (d != kNoAngle && within(d, p->facing, 0x1000)) ai_set_subtask(p, kStepRun);
  return true;
}

// Serves steps 10 and 11. It takes the preset direction as choose_dribble_direction left it, while
// the other heads pass it through adjust_dribble_direction.
bool head_sprint(MatchPlayer* p, std::uint16_t& d) {
  if (choose_dribble_direction(p) == kNoDribbleDirection) {
    ai_set_subtask(p, kStepStart);
    return false;
  }
  d = side_ai(p).preset_direction;
  return true;
}

bool head_other(MatchPlayer* p, std::uint16_t& d) {
  if (choose_dribble_direction(p) != kNoDribbleDirection) {
    d = adjust_dribble_direction(p, side_ai(p).preset_direction);
    if (ahead_x(p) < -kBoxLineX && !lane(p, d, 32, sq(2048))) {
      // Deep in his own half with the dribble lane shut, losing the ball is the greater risk, so
      // he lays it off rather than trying the releases below.
      ai_set_task(p, kTaskLayOff);
      return false;
    }
  }
  return !try_shot_or_turn_pass(p, d);
}

// The direction block for the current sub-task; it ends the frame.
void steer(MatchPlayer* p) {
  // Cleared each frame before a head runs, so a dash lasts only as long as a head or the common
  // part chooses it again.
  side_ai(p).preset_press = 0;
  std::uint16_t d = kNoAngle;
  bool go_on = true;
  // The step is read once. A head that changes ai_subtask changes the next frame, whereas a caller
  // that sets it before steer picks the head for this one.
  switch (p->ai_subtask) {
    case kStepInside: go_on = head_inside(p, d); break;
    case kStepRun: go_on = head_run(p, d); break;
    case kStepTurnOut: head_turn_out(p); return;
    case kStepCross: head_cross(p); return;
    case kStepGoPast: go_on = head_go_past(p, d); break;
    case kStepSprint:
    case kStepRunOn: go_on = head_sprint(p, d); break;
    default: go_on = head_other(p, d); break;
  }
  if (go_on) common_part(p, d);
}

// ---- the sub-tasks ----

void step_decide(MatchPlayer* p) {
  SideAiState& s = side_ai(p);
  // 1, 2.
  if (try_quick_pass(p, 0) || try_quick_pass(p, 1) || try_quick_pass(p, 3) || try_shot(p)) return;
  // 3. The draws are as the task choice makes them.
  int urgent = 0;
  if (!ball_held() && g_ball.state_timer >= scaled_frames(16)) {
    // A rated value of 60 gives 30; flag K and skill 3 or more add 30 each, so 90 in 100. The role
    // draw is made only when this one fails.
    std::int32_t v = rated(p, kAbilityD, 30) / 2;
    if (flag(p, kFlagK) != 0) v += 30;
    if (skill() >= 3) v += 30;
    if (match_random_below(100) < v || match_random_below(100) < find_set_piece_role(p, kRoleUrgent)) urgent = 1;
  }
  if (try_pass(p, urgent)) return;
  // 4, 5.
  if (try_wing_run(p) || try_pass_to_runner(p)) return;
  if (wants_task_2(p)) {
    ai_set_task(p, kTaskPressedCarry);
    return;
  }
  // 6.
  if (try_sprint_burst(p) || try_pass_under_pressure(p) || try_lead_pass(p) || choose_skill_move(p)) return;
  // 7 to 10.
  if (ai_hold_or_burst(p)) return set_step(p, kStepHold, F(48));
  if (plan_dribble_run(p)) return set_step(p, kStepPlanned, scaled_frames(16));
  if (try_go_wide(p, false)) return set_step(p, kStepRun, F(128));
  if (should_move_inside(p, false)) return set_step(p, kStepInside, F(48));
  // 11.
  if (play_deep_opp_8729(p)) {
    const std::uint8_t zone = zone_of(p);
    // Near the opponents' goal line the wing hands over to the flank attack when he faces inward
    // or has passed the box line; the goal zone does so only when he is wide and has no open way.
    if (zone == kZoneWide && (within(p->facing, inward(p), 0x2000) || std::fabs(p->x) > kBoxLineX)) {
      ai_set_task(p, kTaskFlankAttack);
      return;
    }
    if (zone == kZoneGoal && !open_way(p) && std::fabs(p->z) > kWideBoxZ &&
        (s.active_turned_away != 0 || !lane(p, g_ball.ball_goal_angle, 32, sq(1024)))) {
      ai_set_task(p, kTaskFlankAttack);
      return;
    }
  }
  // 12.
  steer(p);
}

void step_inside(MatchPlayer* p) {
  // Renewed every frame, so the timer does not run down while he is still in this step.
  p->ai_timer = scaled_frames(16);
  if (zone_of(p) == kZoneWide && (!lane(p, side_ai(p).preset_direction, 48, sq(1536)) || abs_x(p) > kInsideX)) {
    ai_set_task(p, kTaskFlankAttack);
    return;
  }
  const float sg = decision_geometry::side_sign(p);
  // Ahead of the team's middle line a value of 50 is asked for, behind it 80. The same 80 then
  // marks him as the deeper player, who may also pass toward his own goal further down.
  const std::uint8_t r = sg * p->x > sg * team_lines_of_side(p->side & 1).mid_x ? 50 : 80;
  if (near(p, p->facing, r, 0x2000)) return;
  // Back to deciding when moving inside no longer holds; the frame goes on
  // and steers him as the deciding step does, so a carrier whose decide
  // step keeps choosing to move inside still gets a direction.
  if (!should_move_inside(p, true) &&
      (abs_z(p) < kInsideStopZ || alert() || (turned(p) && opponent_within(p, 1024.0f))))
    set_step(p, kStepDecide, F(48));
  if (r == 80 && near(p, p->own_goal_angle, 80, 0x2000)) return;
  steer(p);
}

// Also called by step_cross when nothing there applied, so ai_subtask may be 8 here. The planned
// run is then left out, while the other checks and the steering follow the step as it stands.
void step_run(MatchPlayer* p) {
  const std::uint16_t gb = p->goal_angle, w = p->wanted_angle;
  // 1.
  if (zone_of(p) == kZoneGoal && try_shot(p)) return;
  if (try_pass(p, 0) || choose_skill_move(p)) return;
  // 2.
  if (!try_go_wide(p, true)) return ai_set_subtask(p, kStepDecide);
  // 3.
  if (abs_x(p) > kDeepCornerX && abs_z(p) > static_cast<std::int32_t>(kBoxHalfWidth))
    return set_step(p, kStepTurnOut, F(48));
  // 4.
  if (p->ai_subtask != kStepCross && plan_dribble_run(p)) return set_step(p, kStepPlanned, scaled_frames(16));
  // 5.
  if ((p->goal_dist_sq < sq(4608) || keeper_dist_sq(p) < sq(2048)) && try_shot(p)) return;
  // 6. Cut back.
  const std::uint16_t back = a16(w + 0x8000u);
  // The cut back needs a position ahead of 8217 with |z| between 2344 and 3368, a facing well off
  // goal, and clear ground both straight behind and on the way round toward goal.
  if (!open_way(p) && !carrier_lane_clear() && !turned(p) && abs_z(p) < kNearBoxZ && ahead_x(p) > kCutBackX &&
      angle_distance(p->facing, gb) > 0x3000 && lane(p, back, 48, sq(1536)) &&
      lane(p, toward(back, gb, 0x3000), 32, sq(1792)) && abs_z(p) > kCentralZ && abs_z(p) < kCutBackZ)
    return set_step(p, kStepCross, F(96));
  // 7.
  steer(p);
}

void step_cross(MatchPlayer* p) {
  SideAiState& s = side_ai(p);
  const std::uint8_t zone = zone_of(p);
  // The wing may cross from anywhere in its zone; the goal zone needs the turned flag and a place
  // both wide and deep.
  if ((zone == kZoneWide || (zone == kZoneGoal && turned(p) && abs_z(p) >= kCentralZ && abs_x(p) >= kTurnOutX)) &&
      should_cross(p, 0)) {
    ai_set_task(p, kTaskFlankAttack);
    return;
  }
  if (!open_way(p) && turned(p)) {
    // A second search with 20 follows when 50 finds nobody.
    std::uint8_t q = choose_pass_receiver_ex(p, p->goal_angle, 50, 0x5000, 1, 1);
    if (q == kNoPassReceiver) q = choose_pass_receiver_ex(p, p->goal_angle, 20, 0x5000, 1, 1);
    if (q != kNoPassReceiver && is_player_id(q)) {
      ai_set_pass_task(p, q, 1, 0);
      // A receiver within 6144 of goal is also entered in the first one-two slot, with 4 beside
      // him.
      if (player_by_id(q).goal_dist_sq < sq(6144)) {
        s.one_two[0][0] = q;
        s.one_two[0][1] = 4;
      }
      return;
    }
  }
  step_run(p);
}

void step_hold(MatchPlayer* p) {
  // The condition that started the hold is asked again each frame and the step ends as soon as it
  // fails. Standing still, or without the ball, he gets no order from here.
  if (!ai_hold_or_burst(p)) return set_step(p, kStepDecide, F(48));
  if (p->speed > 0 && holds_ball(p)) ai_run_skill_move(p, kSkillHold);
}

// The releases come before the test that ends the step, so a carrier close to the keeper shoots
// even if his position would send him back to deciding.
void step_turn_out(MatchPlayer* p) {
  if (keeper_dist_sq(p) < sq(2048) && try_shot(p)) return;
  if (should_cross(p, 0)) return ai_set_task(p, kTaskFlankAttack);
  if (abs_z(p) < kCentralZ || keeper_dist_sq(p) < sq(1792) || zone_of(p) < kZoneWide)
    return set_step(p, kStepDecide, F(48));
  steer(p);
}

void step_planned(MatchPlayer* p) {
  const std::uint16_t gb = p->goal_angle, w = p->wanted_angle;
  const std::uint8_t zone = zone_of(p);
  // An open way past everybody beats the plan, so it is asked first.
  if (can_go_past_all_ahead(p)) return ai_run_skill_move(p, kSkillQuickTurn);
  if (plan_dribble_run(p)) {
    // The plan still holds and its timer is renewed. Everything inside this branch ends the frame,
    // so the result of the last pass try is not needed.
    p->ai_timer = scaled_frames(16);
    if (try_shot(p)) return;
    if (zone == kZoneWide && abs_x(p) > kBoxLineX && lane(p, gb, 32, sq(1536))) {
      // A rated value of 80 gives 8, and 28 or 58 after a role draw. The second role is drawn only
      // when the first fails, so the two bonuses do not add up.
      std::int32_t c = rated(p, kAbilityE, 40) / 10;
      if (match_random_below(100) < find_set_piece_role(p, kRoleBoxRun)) c += 20;
      else if (match_random_below(100) < find_set_piece_role(p, kRoleRunOn)) c += 50;
      if (match_random_chance(c) && count_box_runners(p, 0) != 0) return ai_set_subtask(p, kStepTurnOut);
    }
    try_pass(p, 1);
    return;
  }
  if (zone == kZoneGoal && try_shot(p)) return;
  if (try_pass(p, 0)) return;
  const std::uint16_t back = a16(w + 0x8000u);
  // The plan has ended: with the way to goal shut and the way back clear, he turns for the cut
  // back.
  if (zone >= kZoneWide && !open_way(p) && !carrier_lane_clear() && abs_z(p) > kCentralZ &&
      !lane(p, gb, 48, sq(1536)) && lane(p, back, 48, sq(1536)) && lane(p, toward(back, gb, 0x4000), 32, sq(1792)))
    return set_step(p, kStepCross, F(96));
  p->ai_timer = F(48);
  if (zone == kZoneWide && (!lane(p, gb, 64, sq(1792)) || !lane(p, gb, 80, sq(1280))))
    return ai_set_subtask(p, kStepTurnOut);
  // The timer was set above, so both this choice and the turn out before it start with the same
  // 48.
  ai_set_subtask(p, try_go_wide(p, false) ? kStepRun : kStepDecide);
  if (zone == kZoneGoal) try_shot(p);
}

// Running at a line he is near.
bool runs_at_near_line(const MatchPlayer* p) {
  // The bearings are 0 for larger x, 0x8000 for smaller x, 0xc000 for larger z and 0x4000 for
  // smaller z. At z = 7500 a facing of 0xd000 is 0x1000 off 0xc000 and counts as running at that
  // line.
  const std::uint16_t f = p->facing;
  return (p->x > kLineX && within(f, 0, 0x3000)) || (p->x < -kLineX && within(f, 0x8000, 0x3000)) ||
         (p->z > kLineZ && within(f, 0xc000, 0x3000)) || (p->z < -kLineZ && within(f, 0x4000, 0x3000));
}

// Keeps the sprint going until he slows in a turn near opponents, someone comes close, or a line
// is near. The first two go back to the start step without steering in this frame.
void step_sprint(MatchPlayer* p) {
  if (motion_id_in_turn_set(p) && p->speed < 0x1000 && count_opponents_near(p, 0x600) > 0)
    return ai_set_subtask(p, kStepStart);
  if (opponent_within(p, 512.0f) && try_pass(p, 1)) return;
  // The room he needs grows with skill: skill 3 gives (3 + 4) * 256 = 1792.
  if (opponent_within(p, static_cast<float>((skill() + 4) * 256))) return ai_set_subtask(p, kStepStart);
  if (!runs_at_near_line(p)) {
    set_wanted_direction(p, kStand, 0);
    return;
  }
  // The step must change before steer is called: it then picks head_other, which adjusts the
  // direction and may release the ball, rather than the sprint head.
  ai_set_subtask(p, kStepStart);
  steer(p);
}

void step_run_on(MatchPlayer* p) {
  if (should_cross(p, 0)) return ai_set_task(p, kTaskFlankAttack);
  if (try_shot(p) || try_pass(p, 0) || try_pass_under_pressure(p)) return;
  // The speed limit falls as the cap field rises: a cap of 100 gives 6144 - 1200 = 4944. Above it
  // he starts over when the turned flag is set or his motion is not in the turn set.
  if (p->speed > 6144 - 12 * static_cast<std::int32_t>(p->speed_cap) && (turned(p) || !motion_id_in_turn_set(p)))
    return ai_set_subtask(p, kStepStart);
  steer(p);
}

}  // namespace

// Entry for one frame; it returns true on every path. The start step is settled before the
// dispatch, so the step it picks already runs in this frame.
bool ai_task_carry(MatchPlayer* p) {
  SideAiState& s = side_ai(p);
  // 1. A ball running away from a player with a saved command: he follows it.
  if (g_ball.m.speed > kBallMoving && ai_saved_commands(p) != 0 && ball_moving_away(p) > 0) {
    // The saved command is put back and the side marked as decided, and the step machine is left
    // untouched until the ball no longer runs away from him.
    ai_restore_commands(p);
    s.decided = 1;
    return true;
  }
  // 3.
  if (p->ai_subtask == kStepStart) {
    if (try_go_wide(p, false)) set_step(p, kStepRun, F(128));
    else set_step(p, kStepDecide, scaled_frames(16));
  }
  // 4.
  switch (p->ai_subtask) {
    case kStepDecide: step_decide(p); break;
    case kStepInside: step_inside(p); break;
    case kStepCross: step_cross(p); break;
    case kStepRun: step_run(p); break;
    case kStepHold: step_hold(p); break;
    case kStepTurnOut: step_turn_out(p); break;
    case kStepPlanned: step_planned(p); break;
    case kStepSprint: step_sprint(p); break;
    case kStepRunOn: step_run_on(p); break;
    default: steer(p); break;
  }
  return true;
}
