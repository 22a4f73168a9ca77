/*
 * Decides which numbered attack plan a side follows and whether its ball player should take
 * opponents on. The side's shared state holds the current plan, a countdown that freezes it and
 * the take-on flag. While the countdown runs, roll_side_attack_plan hands back the stored plan;
 * once it is zero, the function rearms it, judges the flag against the old plan and draws a new
 * one by the early or the later rules. The later rules get their odds from ai_task_chance, and
 * since the first successful draw wins, the order of the tests shapes the result as much as the
 * chances do.
 */
#include "match/ai/decisions/side_attack_plan.h"

#include "match/actions/contest/ball_hunt.h"
#include "match/ai/decisions/ball_player_tests.h"
#include "match/ai/decisions/computer_decisions.h"
#include "match/ai/decisions/decision_fields.h"
#include "match/ai/decisions/decision_schedule.h"
#include "match/ai/decisions/zone_grid.h"
#include "match/ai/tactics/team_analysis.h"
#include "match/ai/tactics/team_positions.h"
#include "match/ai/tactics/team_tactics.h"
#include "match/core/match_clock.h"
#include "match/core/match_frame.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/match_scores.h"
#include "match/core/pitch.h"
#include "match/core/pitch_zones.h"
#include "match/core/rule_event.h"
#include "match/core/sim_rate.h"

using namespace decision_fields;
using namespace decision_geometry;

namespace {

constexpr std::uint8_t kPlanShot = 13, kPlanTakeOnFirst = 3, kPlanWide = 8, kPlanHold = 9, kPlanHoldAhead = 14,
                       kPlanPlayToMate = 7, kPlanDefault = 2;
// These numbers are handed to ai_task_chance as its kind, so they must stay in step with the cases
// of its switch.
constexpr std::uint8_t kPlanRunnerPass = 10, kPlanBuildUp = 11, kPlanPressedCarry = 12, kPlanLongBuildUp = 15;
constexpr std::int32_t kShotTask = 13;
constexpr std::uint8_t kForwardRoles = 10;
constexpr std::uint8_t kTakeOnZone = 5;
constexpr float kLineNear = 2048.0f;
constexpr std::int32_t kLateMinute = 30;
// Set-piece role kinds the task chances read.
constexpr std::uint8_t kRoleKind0 = 0, kRoleKind1 = 1, kRoleKind2 = 2, kRoleKind4 = 4, kRoleKind13 = 13;

bool open_way(int side) { return g_rule_event.open_lane[side] != 0; }
// The setup is indexed by the team bit, while side_ai, the team lines and the open lanes go by the
// side bit; the two must not be mixed.
const SideMatchSetup& setup_of(const MatchPlayer* p) { return g_team_data.setups[p->team & 1]; }

// The take-on value of plans 3 and 13: his dribbling against the opposing
// active player's tackling, less his composure.
std::int32_t take_on_value(const MatchPlayer* p, std::int32_t base) {
  const MatchPlayer& k = opposing_active(p);
  return (base - rated(&k, kAbilityM, 20) + rated(p, kAbilityB, 40)) * 10 - 3 * rated(p, kAbilityG, 40);
}

bool late_in_match() {
  // Period 0 is never late, period 1 only once the minute has passed 30, and later periods are
  // late throughout.
  const std::uint8_t period = g_match_frame.period;
  return (period == 1 && match_minute() > kLateMinute) || period >= 2;
}

// Step 3: the take-on flag judged again when the countdown expires.
void judge_take_on(const MatchPlayer* p, std::uint8_t plan) {
  const int s = p->side & 1;
  SideAiState& st = side_ai(p);
  // With the way open the flag stays as step 1 of roll_side_attack_plan left it.
  if (open_way(s)) return;
  // This return also skips the deficit trigger at the end.
  if (st.active_turned_away != 0) {
    st.take_on = 0;
    return;
  }
  if (plan == kPlanTakeOnFirst) {
    const std::int32_t v = take_on_value(p, 30);
    // In zone 5 the flag is raised whatever the draw says. A failed draw elsewhere does not clear
    // it: under plans 3 and 13 the flag can only rise or stay.
    if (match_random_below(v) == 0 || player_zone_code(p->id) == kTakeOnZone) st.take_on = 1;
  } else if (plan == kPlanShot) {
    if (play_midpoint_opp_half(p)) {
      const std::int32_t v = take_on_value(p, 40);
      if (match_random_below(v) == 0 && p->role >= kForwardRoles) st.take_on = 1;
    }
  } else {
    st.take_on = 0;
  }
  // The deficit trigger.
  const int team = p->team & 1;
  if (play_deep_opp_3008(p) && team_score(team, 0) < team_score(team ^ 1, 0) && g_match_frame.period != 0 &&
      rated(p, kAbilityB, 40) >= 50) {
    // May raise the flag again just after the plan branch cleared it. The odds are one in (100 -
    // ability) * 3: ability 80 gives one in 60, ability 40 one in 180.
    if (match_random_below((100 - rated(p, kAbilityG, 40)) * 3) == 0 && p->role >= kForwardRoles) st.take_on = 1;
  }
}

// Step 4: early play after a restart.
std::uint8_t early_plan(const MatchPlayer* p, std::uint8_t plan) {
  // A plan already in 1..6 is kept, so the draw below happens only when the old plan came from
  // outside that range.
  if (plan >= 1 && plan <= 6) return plan;
  const SideMatchSetup& setup = setup_of(p);
  // g is the percentage chance of the first group (1..3) over the second (4..6).
  std::int32_t g = play_midpoint_own_half(p) ? 0 : 10;
  g += adjust_percent_by_level(setup.tactic[0], setup.tactic_level);
  if (g_computer_players.skill_level >= 5) g += 30;
  if (g_computer_players.side[p->team & 1].late_urge != 0) g += 30;
  if (g > 100) g = 100;
  const float line = team_lines_of_side(p->side & 1).offside_line_x;
  const std::int32_t d = trunc_abs(p->x - line);
  // Nearness to the offside line is worth up to 32 points: d = 0 gives 32, d = 1024 gives 16, and
  // 2048 or more gives 0.
  const std::int32_t c = d < static_cast<std::int32_t>(kLineNear) ? (2048 - d) / 64 : 0;
  const bool first = match_random_below(100) < g;
  if (match_random_below(100) < c + setup.tactic[2]) return first ? 2 : 5;
  // Reached only when the draw above failed. With c = 16, tactic[2] = 30 and tactic[1] = 50, plans
  // 2 and 5 take 46%, plans 3 and 6 take 59% of the remaining 54%, about 32%, and plans 1 and 4
  // the last 22%.
  if (match_random_below(100) >= c + setup.tactic[1] / 2) return first ? 3 : 6;
  return first ? 1 : 4;
}

// Step 5: later play.
std::uint8_t later_plan(const MatchPlayer* p) {
  ComputerPlayers& cp = g_computer_players;
  SideAiState& st = side_ai(p);
  // Leaves the shorter countdown set by the caller in place; only the draws below stretch it to
  // 192.
  if (!play_midpoint_opp_half(p) || cp.play_ticks >= play_watch_runs(192)) return kPlanDefault;
  st.plan_countdown = static_cast<std::uint8_t>(frames_for_sim_rate(192));
  const SideMatchSetup& setup = setup_of(p);
  const std::uint8_t alert = g_team_analysis.attack_alert;
  // The draw is out of 150, not 100, so a tactic value of 60 gives 40%.
  if (!play_deep_opp_6016(p) && alert == 0 && match_random_below(150) < setup.tactic[4]) return kPlanPlayToMate;
  {
    const std::int32_t c = ai_task_chance(p, 13);
    if (match_random_below(100) < c) return kPlanShot;
  }
  if (trunc_abs(p->z) > static_cast<std::int32_t>(kBoxHalfWidth) && match_random_below(100) < setup.tactic[3]) return kPlanWide;
  if (late_in_match()) {
    const int team = p->team & 1;
    if (team_score_shown(team) > team_score_shown(team ^ 1)) {
      const float sign = side_sign(p);
      // A leading side picks by whether he is beyond his team's middle line in the attacking
      // direction.
      return sign * team_lines_of_side(p->side & 1).mid_x < sign * p->x ? kPlanHoldAhead : kPlanHold;
    }
  }
  // Earlier entries shadow later ones: with a chance of 50 each, the four would come up 50%, 25%,
  // 12.5% and 6.25% of the time, the default taking the rest.
  static constexpr std::uint8_t kOrder[4] = {kPlanPressedCarry, kPlanBuildUp, kPlanLongBuildUp, kPlanRunnerPass};
  for (std::uint8_t plan : kOrder) {
    const std::int32_t c = ai_task_chance(p, plan);
    if (match_random_below(100) < c) return plan;
  }
  return kPlanDefault;
}

}  // namespace

// Returns the plan without storing it. The caller has to write it to attack_plan, because step 2
// answers from there and the next expiry judges it as the old plan.
std::uint8_t roll_side_attack_plan(const MatchPlayer* p) {
  const int s = p->side & 1;
  SideAiState& st = side_ai(p);
  // 1.
  if ((open_way(s) && side_outfield_players(1) != s) || p->ai_task == kShotTask) st.take_on = 1;
  // 2.
  if (st.plan_countdown != 0) {
    // The zero check guards the modulo. On the call that brings the countdown to zero the old plan
    // is still returned; the new draw comes with the next call.
    const auto every = static_cast<std::uint32_t>(scaled_frames(4));
    if ((every != 0 && g_match_frame.frame_counter % every == 0) || carrier_lane_clear() ||
        g_team_analysis.attack_alert != 0 || open_way(s))
      st.plan_countdown = static_cast<std::uint8_t>(st.plan_countdown - 1);
    return st.attack_plan;
  }
  // 3.
  st.plan_countdown = static_cast<std::uint8_t>(frames_for_sim_rate(128));
  // Must see the plan that has just run out, so it comes before the new draw.
  judge_take_on(p, st.attack_plan);
  // 4, 5.
  if (g_computer_players.play_ticks < play_watch_runs(60)) return early_plan(p, st.attack_plan);
  return later_plan(p);
}

// Adds a share of the side's tactics, for kinds 10, 13 and 15, to terms summed over the active
// players. As an example of the wrap, 25 points for each of eleven players make 275, which is held
// as 19.
std::uint8_t ai_task_chance(const MatchPlayer* p, int kind) {
  if (kind < 10 || kind > 15 || kind == 14) return 0;
  const SideMatchSetup& setup = setup_of(p);
  std::uint8_t a = 0;
  switch (kind) {
    case 10: a = static_cast<std::uint8_t>(setup.tactic[4] / 2); break;
    case 13: a = static_cast<std::uint8_t>((100 - setup.tactic[2]) / 2); break;
    case 15: a = static_cast<std::uint8_t>(setup.tactic[1] / 2); break;
    default: break;
  }
  // The terms are counted once per active player of his side (the ball
  // player's own terms included). The sum is a byte: it wraps past 255
  // before the cap at 100 is taken.
  const std::uint8_t first = first_id_of_side(p->side & 1);
  for (int i = 0; i < kPlayersPerSide; ++i) {
    const MatchPlayer& q = player_by_id(static_cast<std::uint8_t>(first + i));
    if (!player_is_active(&q)) continue;
    std::int32_t add = 0;
    switch (kind) {
      case 10:
        // The only term that reads the looped player q; the others read the ball player p again on
        // each pass.
        add += find_set_piece_role(&q, kRoleKind4);
        if (flag(p, kFlagN28) != 0) add += 5;
        break;
      case 11:
        if (flag(p, kFlagN28) != 0) add += 10;
        add += find_set_piece_role(p, kRoleKind4);
        break;
      case 12:
        if (flag(p, kFlagS) != 0) add += 10;
        // Drawn afresh on each pass, so a qualifying player gets these 10 points on about half of
        // them.
        if (rated(p, kAbilityD, 30) >= 60 && match_random_below(2) != 0) add += 10;
        add += find_set_piece_role(p, kRoleKind0);
        break;
      case 13:
        if (rated(p, kAbilityB, 40) >= 60 && match_random_below(2) != 0) add += 10;
        add += find_set_piece_role(p, kRoleKind2);
        break;
      case 15:
        add += find_set_piece_role(p, kRoleKind13) / 2;
        add += find_set_piece_role(p, kRoleKind1);
        if (flag(p, kFlagS) != 0) add += 10;
        break;
      default: break;
    }
    a = static_cast<std::uint8_t>(a + add);
  }
  // Halved before the cap: a sum of 240 becomes 120 and still returns 100, while 100 becomes 50.
  if (kind == 12 && trunc_abs(p->x - team_lines_of_side(p->side & 1).most_advanced_x) < static_cast<std::int32_t>(kLineNear))
    a = static_cast<std::uint8_t>(a / 2);
  return a > 100 ? 100 : a;
}
