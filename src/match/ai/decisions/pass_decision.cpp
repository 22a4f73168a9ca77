/*
 * Decides whether the computer's ball player passes now, and records the choice as a pass task or
 * a kick. try_pass is the main path: gates first, then try_through_pass, try_pass_to_open_mate and
 * a ladder of receiver tests, some of them held back by odds worked out from ability and skill
 * level. The first step that finds a receiver writes the task and returns true, so the order of
 * the steps is their priority. try_pass_to_runner stands apart and may leave a relay in the side's
 * one_two record. The tests read distances, bearings and nearest-opponent lists stored on the
 * players, which must be current before a call.
 */
#include "match/ai/decisions/pass_decision.h"

#include <algorithm>
#include <cmath>

#include "match/actions/contest/ball_hunt.h"
#include "match/ai/decisions/ai_task_handlers.h"
#include "match/ai/decisions/ai_task_record.h"
#include "match/ai/decisions/ball_player_tests.h"
#include "match/ai/decisions/computer_decisions.h"
#include "match/ai/decisions/decision_fields.h"
#include "match/ai/decisions/forward_pass_tests.h"
#include "match/ai/decisions/zone_grid.h"
#include "match/ai/tactics/team_analysis.h"
#include "match/ai/tactics/team_positions.h"
#include "match/core/action_codes.h"
#include "match/core/ball.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/pitch.h"
#include "match/core/pitch_zones.h"
#include "match/core/proximity.h"
#include "match/core/rule_event.h"
#include "match/motion/motion_geometry.h"
#include "match/motion/sectors_and_lanes.h"

using namespace decision_fields;
using namespace decision_geometry;

namespace {

constexpr std::uint32_t kRunOnPass = 0x40, kLaneRunOnPass = 0x50, kFeetPass = 1, kOpenMatePass = 2;
constexpr std::uint8_t kPlanDefault = 2, kPlanTakeOn = 3, kPlanSecondGroupLast = 6, kPlanPressedCarry = 12,
                       kPlanShot = 13, kPlanRunnerPass = 10, kPlanBuildUp = 11, kPlanSecondGroupMid = 5;
constexpr std::uint8_t kZoneGoal = 5, kZoneWide = 4, kZoneBox = 3;
constexpr std::uint16_t kSubStateLate = 0x40;
constexpr std::uint8_t kShotRequest = 4;
constexpr std::uint8_t kRoleOpenMate = 3, kRoleLongBall = 1;
constexpr float kDeepX = 10137.0f, kOpenMateX = 11033.0f;

bool open_way(const MatchPlayer* p) { return g_rule_event.open_lane[p->side & 1] != 0; }
// Mirrors x by side, so a larger result is nearer the opponents' goal whichever way the side
// plays.
float ahead(const MatchPlayer* p, float x) { return side_sign(p) * x; }
float opponents_line(const MatchPlayer* p) {
  return side_sign(p) * team_lines_of_side((p->side & 1) ^ 1).offside_line_x;
}
std::int32_t abs_i(float v) { return trunc_abs(v); }
// Reads the squared distance stored on p, so limits are written as sq(n) and no square root is
// needed.
std::uint32_t sq_to(const MatchPlayer* p, const MatchPlayer* q) { return p->dist_sq[player_slot(q->id)]; }
std::uint16_t bearing(const MatchPlayer* p, const MatchPlayer* q) { return p->bearings[player_slot(q->id)]; }
bool in_state(const MatchPlayer* p, std::uint8_t s) { return p->action_state == s; }

// A team-mate the scans may offer: active, not the passer.
bool scannable(const MatchPlayer* p, const MatchPlayer* q) { return q->id != p->id && player_is_active(q); }

// The down scan: from the side's highest outfield id to its lowest.
template <typename F>
MatchPlayer* scan_down(MatchPlayer* p, F ok) {
  const std::uint8_t first = first_id_of_side(p->side & 1);
  // Slot 0 is left out. The first mate accepted ends the scan, so a test that draws random numbers
  // draws none for the mates after him.
  for (int i = kPlayersPerSide - 1; i >= 1; --i) {
    MatchPlayer* q = &player_by_id(static_cast<std::uint8_t>(first + i));
    if (scannable(p, q) && ok(q)) return q;
  }
  return nullptr;
}
template <typename F>
MatchPlayer* scan_up(MatchPlayer* p, F ok) {
  const std::uint8_t first = first_id_of_side(p->side & 1);
  for (int i = 1; i < kPlayersPerSide; ++i) {
    MatchPlayer* q = &player_by_id(static_cast<std::uint8_t>(first + i));
    if (scannable(p, q) && ok(q)) return q;
  }
  return nullptr;
}

// The first entry of q's list of nearest opponents (255 reads id 1).
MatchPlayer& nearest_opponent_of(const MatchPlayer* q) {
  const std::uint8_t id = q->near_ids[(q->side & 1) ^ 1][0];
  return player_by_id(is_player_id(id) ? id : 1);
}

}  // namespace

// Tests lanes that start at the goal direction and are turned toward the receiver, not the
// straight line to him. The reach d adds the squares: for a mate 3072 away it is 3072² + 512²,
// about 3114 in length, and d / 4 is half that length. Grade 1 is tested last and overrides 0; it
// also needs the receiver free of opponents within 0x600.
int pass_lane_grade(MatchPlayer* p, MatchPlayer* q) {
  const std::uint16_t b = bearing(p, q);
  const auto a1 = static_cast<std::uint16_t>(turn_angle_toward(p->goal_angle, b, 0x1000));
  const auto a2 = static_cast<std::uint16_t>(turn_angle_toward(p->goal_angle, b, 0x800));
  const std::uint32_t d = sq_to(p, q) + sq(512);
  int r = 2;
  if (lane_is_clear(p, a1, 8, d) || lane_is_clear(p, a1, 12, d / 4) || lane_is_clear(p, a2, 8, d)) r = 0;
  if (lane_is_clear(p, a2, 16, d) && !nearest_opponent_within(q, 0x600)) return 1;
  return r;
}

bool try_through_pass(MatchPlayer* p, int urgent) {
  const int s = p->side & 1;
  const std::uint8_t plan = side_ai(p).attack_plan;
  const std::int32_t plan12 = plan == kPlanPressedCarry ? 1 : 0;
  // 1. Going alone.
  if (open_way(p) && player_has_open_run_to_goal(p)) {
    // False here means he keeps the ball: his way is open, the lane to 2304 is clear and the cone
    // toward goal counts nobody.
    if (lane_is_clear(p, p->goal_angle, 40, sq(2304)) &&
        count_players_in_cone(p, p->goal_angle, 40, p->goal_dist_sq, 2) == 0)
      return false;
    if (sq_to(p, &opposing_keeper(p)) < sq(3072)) return false;
    const std::uint8_t zone = player_zone_code(p->id);
    // An urgent call lifts only this zone test; the two reasons above for going alone still hold.
    if (urgent == 0 && (zone == kZoneBox || zone == kZoneGoal)) return false;
  }
  // 2.
  if (keep_ball_reason(p) != 0 || play_deep_own_3008(p) || g_computer_players.skill_level < 2) return false;
  const std::int32_t d = rated(p, kAbilityD, 30);
  // Only skill level 2 without flag S has to win this roll. With an ability of 50 the chance is
  // 50, or 80 under the pressed-carry plan.
  if (g_computer_players.skill_level == 2 && flag(p, kFlagS) == 0 && !match_random_chance(d + 30 * plan12))
    return false;
  // 3.
  const SideMatchSetup& setup = g_team_data.setups[p->team & 1];
  // With tactic 60 and preference 40 this gives 60. A larger value loosens the marking test
  // further down.
  const std::int32_t lim = ((setup.tactic[2] - setup.pref_c) + 100) / 2;
  // 4. The last team-mate of the down scan that passes every test.
  MatchPlayer* candidate = nullptr;
  int grade = 0;
  const std::uint8_t first = first_id_of_side(s);
  // The loop does not stop at a match: a later candidate replaces an earlier one, so the lowest id
  // that passes wins.
  for (int i = kPlayersPerSide - 1; i >= 1; --i) {
    MatchPlayer* q = &player_by_id(static_cast<std::uint8_t>(first + i));
    if (!scannable(p, q)) continue;
    if (abs_i(q->x) > static_cast<std::int32_t>(kDeepX) || pass_readiness(q) == 0) continue;
    // The line is checked only when the roll succeeds. A mate beyond it is then kept only if he is
    // at most 512 past it and his target lies back on the near side.
    if (match_random_chance(d + 20 * (1 + flag(p, kFlagS) + flag(p, kFlagR))) && opponents_line(p) < ahead(p, q->x)) {
      if (ahead(p, q->x) - opponents_line(p) > 512.0f || ahead(p, q->target_x) > opponents_line(p)) continue;
    }
    if (in_state(q, kActEaseOff) || sq_to(p, q) > sq(7936)) continue;
    const float dx = std::abs(p->x - q->x);
    if (dx > 4096.0f && nearest_opponent_within(q, dx)) continue;
    // A mate may start behind the passer by less than half the sideways gap: a gap of 2000 allows
    // 1000, and the cap of 2560 takes over from 5120.
    const float lead = std::min(std::abs(p->z - q->z) / 2.0f, 2560.0f);
    const std::uint32_t ang = angle_distance(p->facing, bearing(p, q));
    const int g = pass_lane_grade(p, q);
    if (!player_has_open_run_to_goal(q) || !(ahead(p, p->x) < ahead(p, q->x) + lead)) continue;
    // The mate must be more central than the passer, or both inside the box's width. This is
    // waived when either lane in the passer's own wanted direction is blocked.
    bool ok = std::abs(q->z) < std::abs(p->z) || (std::abs(p->z) < kBoxHalfWidth && std::abs(q->z) < kBoxHalfWidth);
    if (!lane_is_clear(p, p->wanted_angle, 32, sq(2048)) || !lane_is_clear(p, p->wanted_angle, 48, sq(1536))) ok = true;
    const MatchPlayer& k = nearest_opponent_of(q);
    const auto margin = static_cast<std::uint32_t>(std::abs(768 - lim));
    // With lim 60 the mate must be 544 (1024 - 480) goalward of his nearest opponent, or have him
    // at least 708 (768 - 60) away.
    if (!((ahead(p, k.x) + 1024.0f - static_cast<float>(8 * lim) <= ahead(p, q->x) || sq(margin) <= sq_to(q, &k)) && ok))
      continue;
    // A marked mate more than a quarter turn from the passer's facing also needs a clear direct
    // lane, and a second, longer one when the grade is 0.
    if (ang > 0x4000 && sq_to(q, &k) <= sq(2048)) {
      if (!lane_is_clear(p, bearing(p, q), static_cast<std::uint32_t>((6 - plan12) * 8), sq(1024))) continue;
      if (g == 0 && !lane_is_clear(p, bearing(p, q), static_cast<std::uint32_t>((6 - plan12) * 4), sq(1536))) continue;
    }
    // A mate moving against the way he wants to go is passed over unless he is standing still.
    if (q->id != 0 && (angle_distance(q->move_angle, q->wanted_angle) < 0x4000 || q->speed == 0)) {
      candidate = q;
      grade = g;
    }
  }
  if (!candidate) return false;
  // Grade 0 gives the run-on pass, 2 the lane variant and 1 the pass to feet.
  ai_set_pass_task(p, candidate->id, grade == 0 ? kRunOnPass : grade == 2 ? kLaneRunOnPass : kFeetPass, 0);
  return true;
}

// Complements the through pass: it applies only when the passer's own way is not open and he is
// outside the wide zone.
bool try_pass_to_open_mate(MatchPlayer* p) {
  if (open_way(p) || player_zone_code(p->id) == kZoneWide) return false;
  const bool onside_only = g_computer_players.skill_level >= 3 || flag(p, kFlagS) != 0;
  const SideMatchSetup& setup = g_team_data.setups[p->team & 1];
  MatchPlayer* q = scan_down(p, [&](MatchPlayer* m) {
    if (abs_i(m->x) > static_cast<std::int32_t>(kOpenMateX) || std::abs(p->x - m->x) > 4096.0f) return false;
    if (onside_only && ahead(p, m->x) > opponents_line(p)) return false;
    if (!player_has_open_run_to_goal(m) || !(ahead(p, p->x) < ahead(p, m->x) + std::abs(p->z - m->z) / 4.0f))
      return false;
    const std::uint8_t kind = space_kind(m), ready = pass_readiness(m);
    const bool class1 = (kind == 0 && ready > 80) || ((kind == 1 || kind == 4) && ready > 20);
    if (!class1) return false;
    if (angle_distance(p->wanted_angle, bearing(p, m)) > 0x3800) return false;
    // Two chances, the second drawn only if the first fails. The first is out of 200, so an
    // adjusted tactic of 50 succeeds one time in four. Both come before the distance tests, so
    // numbers are drawn even for a mate who then proves too far away.
    const bool gate = match_random_below(200) < adjust_percent_by_level(setup.tactic[0], setup.tactic_level) ||
                      match_random_below(100) < find_set_piece_role(m, kRoleOpenMate);
    return gate && sq_to(p, m) < sq(4096) && std::abs(p->z - m->z) < 3072.0f &&
           lane_is_clear(p, bearing(p, m), 16, sq_to(p, m));
  });
  if (!q) return false;
  ai_set_pass_task(p, q->id, kOpenMatePass, 0);
  return true;
}

bool try_pass_to_runner(MatchPlayer* p) {
  const int s = p->side & 1;
  SideAiState& st = side_ai(p);
  // 1.
  if (g_ball_play.ball_owner == 0 || keep_ball_reason(p) != 0 || st.designated_player != p->id) return false;
  if (player_zone_code(p->id) == kZoneGoal && carrier_lane_clear() && !nearest_opponent_within(p, 0x400)) return false;
  if (st.attack_plan != kPlanDefault && st.attack_plan != kPlanRunnerPass && st.attack_plan != kPlanBuildUp)
    return false;
  // 2.
  const std::uint8_t level = p->control_kind == 1 ? g_computer_players.skill_setting : 5;
  const std::uint32_t e = play_deep_own_6016(p) ? 0x400 : 0;
  // The free space asked around the runner is 1024, or 2048 when the passer is deep in his own
  // part and the skill level is above 2.
  const float near = static_cast<float>((g_computer_players.skill_level > 2 ? e : 0) + 0x400);
  // 3. The last team-mate of the up scan with a free run ahead.
  MatchPlayer* runner = nullptr;
  const std::uint8_t first = first_id_of_side(s);
  for (int i = 1; i < kPlayersPerSide; ++i) {
    MatchPlayer* q = &player_by_id(static_cast<std::uint8_t>(first + i));
    if (!scannable(p, q)) continue;
    // Stricter than the other passes: the runner must be ahead by at least a quarter of the
    // sideways gap, 500 for a gap of 2000.
    if (!(ahead(p, p->x) + std::abs(p->z - q->z) / 4.0f <= ahead(p, q->x))) continue;
    if (nearest_opponent_within(q, near) || sq_to(p, q) > sq(9216)) continue;
    // The lanes start from the runner but follow the passer's wanted direction. The last match is
    // kept, so the highest id wins.
    if (lane_is_clear(q, p->wanted_angle, 48, sq(e + 1024)) && lane_is_clear(q, p->wanted_angle, 32, sq(e + 1536)) &&
        lane_is_clear(q, p->wanted_angle, 16, sq(e + 3072)))
      runner = q;
  }
  // 4.
  if (!runner) return false;
  const std::uint8_t ready = pass_readiness(runner);
  // At level 4 or above, a runner in zone 0 with readiness 60 fails the first condition and goes
  // on to the relay search; below level 4 he gets the ball directly.
  if ((level < 4 || player_zone_code(runner->id) != 0 || ready > 79) && (space_kind(runner) != 0 || ready > 49) &&
      ready > 19) {
    ai_set_task_sub(p, kTaskPass, kFeetPass);
    job_target(p) = runner->id;
    return true;
  }
  // 5. A relay through a second team-mate.
  MatchPlayer* relay = nullptr;
  for (int i = 1; i < kPlayersPerSide; ++i) {
    MatchPlayer* q = &player_by_id(static_cast<std::uint8_t>(first + i));
    if (!scannable(p, q) || q == runner) continue;
    const std::uint8_t r = pass_readiness(q);
    if (!((space_kind(q) != 0 || r > 49) && r > 33)) continue;
    if (!(ahead(p, p->x) + std::abs(p->z - q->z) / 4.0f <= ahead(p, q->x))) continue;
    const std::uint32_t pq = sq_to(p, q), rq = sq_to(runner, q);
    // The lower limits keep the relay at least 1280 from both men, so neither leg is a very short
    // pass.
    if (pq >= sq(1280) && pq <= sq(9216) && rq >= sq(1280) && rq <= sq(5632)) relay = q;
  }
  if (!relay) return false;
  // The record keeps the runner for the second leg, while the pass task itself names only the
  // relay. A filled first entry also makes nearer_mate_on_line leave the receiver alone.
  st.one_two[0][0] = relay->id;
  st.one_two[0][1] = 1;
  st.one_two[0][2] = runner->id;
  ai_set_task_sub(p, kTaskPass, kFeetPass);
  job_target(p) = relay->id;
  return true;
}

bool try_pass(MatchPlayer* p, int urgent) {
  SideAiState& st = side_ai(p);
  const std::uint8_t level = g_computer_players.skill_level;
  // 1.
  if (st.pass_lockout != 0 || level == 0) return false;
  if (level == 1 && match_random_chance(rated(p, kAbilityD, 30) / 10)) return false;
  // 2, 3.
  if (try_through_pass(p, urgent)) return true;
  // This comes after the through pass, which a player who is not the designated one may therefore
  // still play.
  if (st.designated_player != p->id) return false;
  // 4.
  const std::uint16_t h = ai_player_heading(p);
  const std::uint8_t plan = st.attack_plan;
  if (plan == kPlanTakeOn || plan == kPlanSecondGroupLast || plan == kPlanShot) return false;
  const bool halve = plan == kPlanPressedCarry;
  // 5.
  if (in_state(p, kActMeetBall)) return false;
  // 6.
  if (player_zone_code(p->id) != kZoneGoal) {
    // Outside the goal zone he keeps the ball when he already faces his wanted way and that way is
    // open, even though the opposing active player is goalward of him and the short lane is not
    // clear.
    const MatchPlayer& k = opposing_active(p);
    if (ahead(p, p->x) < ahead(p, k.x) &&
        !lane_is_clear(p, p->wanted_angle, static_cast<std::uint32_t>(64 - rated(p, kAbilityG, 40) / 10), sq(1536)) &&
        open_way(p) && p->facing == p->wanted_angle)
      return false;
  }
  // 7.
  if (g_ball_play.ball_owner == 0) return false;
  if (in_state(p, kActRunAtSpeed) && angle_distance(p->wanted_angle, p->facing) <= 0x2000) return false;
  // 8.
  if (try_pass_to_open_mate(p)) return true;
  if (play_deep_own_3008(p)) return false;
  // 9.
  std::int32_t n = (99 - rated(p, kAbilityD, 30)) / 5 + 2;
  if (halve) {
    n /= 2;
  } else {
    switch (level) {
      case 0:
      case 1: n *= 2; break;
      case 2: break;
      case 3: n = (2 * n) / 3; break;
      case 4: n /= 2; break;
      default: n /= 3; break;
    }
  }
  if (urgent != 0) n /= 2;
  const bool late_touch = in_state(p, kActTouch) && p->sub_state >= kSubStateLate;
  const float x_abs = std::abs(p->x);
  // 10. Test A.
  if (match_random_below(n) == 0 && x_abs < kBoxLineX) {
    if (MatchPlayer* q = scan_down(p, [&](MatchPlayer* m) { return through_pass_ok(p, m); })) {
      ai_set_pass_task(p, q->id, kRunOnPass, 0);
      return true;
    }
  }
  // 11. Test B.
  if (x_abs > kBoxLineX && !open_way(p)) {
    if (MatchPlayer* q = scan_down(p, [&](MatchPlayer* m) { return side_pass_ok(p, m); })) {
      ai_set_pass_task(p, q->id, kRunOnPass, 0);
      const std::uint32_t gd = q->goal_dist_sq, gap = angle_gap(q->goal_angle, q->wanted_angle);
      // A receiver already lined up with goal is also asked to shoot. At distance 5000 a gap of 30
      // is enough; at 7000 it must be below 24.
      if ((gd > sq(4096) && gd < sq(6144) && gap < 32) || (gd > sq(4096) && gd < sq(8192) && gap < 24)) {
        st.one_two[0][0] = q->id;
        st.one_two[0][1] = kShotRequest;
      }
      return true;
    }
  }
  // 12. Test C.
  if (match_random_below(n) == 0 && x_abs < kBoxLineX) {
    if (MatchPlayer* q = scan_down(p, [&](MatchPlayer* m) { return pressed_mate_pass_ok(p, m); })) {
      ai_set_pass_task(p, q->id, kRunOnPass, 0);
      return true;
    }
  }
  // 13. Test D.
  if ((!open_way(p) || angle_distance(p->wanted_angle, p->facing) >= 0x2800) && match_random_below(2 * n) == 0 &&
      !in_state(p, kActRunAtSpeed) && !late_touch) {
    if (MatchPlayer* q = scan_down(p, [&](MatchPlayer* m) { return forward_pass_ok(p, m); })) {
      ai_set_pass_task(p, q->id, kRunOnPass, 0);
      return true;
    }
  }
  // 14. Test E.
  if ((player_zone_code(p->id) != kZoneWide || st.active_turned_away != 0) && !late_touch) {
    if (MatchPlayer* q = scan_up(p, [&](MatchPlayer* m) { return wing_pass_ok(p, m); })) {
      ai_set_pass_task(p, q->id, kRunOnPass, 0);
      return true;
    }
  }
  // 15. Test F: the long ball.
  const SideMatchSetup& setup = g_team_data.setups[p->team & 1];
  std::int32_t v = setup.tactic[1] + rated(p, kAbilityE, 40) / 5;
  // With tactic 40 and ability 60, v is 40 + 12 = 52, or 102 if this roll succeeds. The plans
  // listed below cut that to 5 or 10, against a draw out of 120.
  if (match_random_below(60) < find_set_piece_role(p, kRoleLongBall)) v += 50;
  if (plan == kPlanDefault || plan == kPlanTakeOn || plan == kPlanSecondGroupMid || plan == kPlanSecondGroupLast ||
      plan == kPlanShot)
    v /= 10;
  if (g_ball_play.ball_owner != 0 && !in_state(p, kActTouch) && !in_state(p, kActRunAtSpeed) &&
      match_random_below(120) < v && angle_distance(h, p->wanted_angle) <= 0x4000) {
    // The scan stops at the first non-zero kind, so after it kind belongs to q.
    int kind = 0;
    MatchPlayer* q = scan_up(p, [&](MatchPlayer* m) {
      kind = long_pass_kind_to(p, m, urgent);
      return kind != 0;
    });
    // Kind 1 plays the ball directly with a loft command; kind 2 only sets a pass task.
    if (q && kind == 1) {
      ai_play_ball_to(p, q->id, 255, kCmdLoft);
      return true;
    }
    if (q && kind == 2) {
      ai_set_pass_task(p, q->id, kLaneRunOnPass, 0);
      return true;
    }
  }
  return false;
}
