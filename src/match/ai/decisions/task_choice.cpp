/*
 * Chooses the next task for a computer player by running a fixed chain of tests from
 * ai_choose_task and writing the result into the player. Early steps can end the call at once;
 * otherwise the side's attack plan sets a first task and later steps may overwrite it, so among
 * steps that let the call go on, the later one wins. Many choices compare a random draw with a
 * rating, role weight or tactic value, so the same position can lead to different tasks. The
 * attack plan, the request queue and the timers sit in the side's AI state, not in the player.
 */
#include "match/ai/decisions/task_choice.h"

#include <cmath>

#include "match/actions/contest/ball_hunt.h"
#include "match/actions/shared/player_predicates.h"
#include "match/actions/shared/second_family_services.h"
#include "match/ai/decisions/ai_task_handlers.h"
#include "match/ai/decisions/ai_task_record.h"
#include "match/ai/decisions/decision_schedule.h"
#include "match/ai/decisions/ball_player_tests.h"
#include "match/ai/decisions/computer_decisions.h"
#include "match/ai/decisions/decision_fields.h"
#include "match/ai/decisions/pass_decision.h"
#include "match/ai/decisions/pass_receiver_choice.h"
#include "match/ai/decisions/zone_grid.h"
#include "match/ai/tactics/team_analysis.h"
#include "match/ai/tactics/team_positions.h"
#include "match/core/action_codes.h"
#include "match/core/ball.h"
#include "match/core/match_frame.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/match_scores.h"
#include "match/core/pitch.h"
#include "match/core/pitch_zones.h"
#include "match/core/proximity.h"
#include "match/core/rule_event.h"
#include "match/core/sim_rate.h"
#include "match/motion/computer_input.h"
#include "match/motion/dribble_directions.h"
#include "match/motion/motion_player.h"
#include "match/motion/motion_geometry.h"
#include "match/motion/sectors_and_lanes.h"

using namespace decision_fields;
using namespace decision_geometry;

namespace {

constexpr std::uint32_t kHoldLeadStep = 2, kHoldReleaseStep = 3;
constexpr std::uint32_t kWideLongBallStep = 16;
constexpr std::uint32_t kReturnPassStep = 3, kShotRunStep = 3, kShotStep = 0, kShotStandStep = 5;
constexpr std::uint32_t kFeetPassStep = 2, kRunOnStep = 0x40, kLaneRunOnStep = 0x50;
constexpr std::uint8_t kZoneBox = 3, kZoneGoal = 5;
constexpr std::uint8_t kRoleTakeOn = 15, kRoleBeatMan = 2, kRoleUrgent = 14, kRoleRelay = 4;
constexpr std::uint16_t kFirstTouchStep = 4;
// Marks a free queue entry. It must never equal a real player id, because queued_request spots an
// empty queue only by the head id not matching.
constexpr std::uint8_t kNoOneTwo = 0xff;
constexpr std::uint8_t kLastBackRole = 7;
constexpr float kFarBackX = kBoxLineX;
constexpr float kWideZ = kBoxHalfWidth;
constexpr float kCentreBoxZ = 3368.0f, kCentreBoxX = 7193.0f;

// Indexed by side, while setup_of below is indexed by team; the two are not interchangeable.
bool open_way(const MatchPlayer* p) { return g_rule_event.open_lane[p->side & 1] != 0; }
const SideMatchSetup& setup_of(const MatchPlayer* p) { return g_team_data.setups[p->team & 1]; }
// With whole grades, the "above 50" tests on this value need a grade of at least 4: 4 gives 56, 3
// gives only 42.
std::int32_t grade_g(const MatchPlayer* p) { return 14 * grade(p, kGradeU); }

// Step 3: the decision mode (0 free, 1 blocked or deep, 2 long ball).
int decision_mode(MatchPlayer* p) {
  // Ends the function before the long-ball rules, so mode 2 cannot arise here. Below this line
  // each later assignment overrides the earlier ones, and the open lane has the last word.
  if (play_deep_own_6016(p)) return 0;
  int m = 1;
  if (!play_deep_own_3008(p) && lane_is_clear(p, p->wanted_angle, 10, sq(8192))) m = 0;
  if (p->action_state == kActReceivePass && p->sub_state == kFirstTouchStep) m = 0;
  if (g_computer_players.back_line_pass != 0) m = 2;
  // A tactic value of 50 leaves 20, so about one draw in five passes; at 30 or less none does.
  if (match_random_below(100) < setup_of(p).tactic[1] - 30 && long_ball_open(p)) m = 2;
  if (open_way(p)) m = 0;
  return m;
}

// kReturn ends ai_choose_task at this point, kGoOn lets it carry on with the plan table.
enum class Step { kReturn, kGoOn };

// Step 4: the way ahead is shut or he is deep in his own half.
Step blocked_mode(MatchPlayer* p, std::uint32_t dist2) {
  const SideAiState& st = side_ai(p);
  const std::uint16_t w = p->wanted_angle;
  // Distances are compared squared, at 256 units to the metre, so 2304 is 9 m. This branch works
  // as a small state machine on the subtask: 0 or 1 may enter the hold, 2 keeps it and 3 releases
  // it.
  if (dist2 > sq(2304) && static_cast<std::int64_t>(st.frames_since_kick_task) < frames_for_sim_rate(256)) {
    const auto sub = static_cast<std::int32_t>(p->ai_subtask);
    if (sub < 0) return Step::kGoOn;
    if (sub <= 1) {
      const int team = p->team & 1;
      const std::int32_t lead = team_score_shown(team) - team_score_shown(team ^ 1);
      // Holding needs a later period than the first, nobody close, and a lead of three, or of two
      // when one of the flags is set.
      if (g_match_frame.period >= 1 && count_opponents_near(p, 0x900) == 0 &&
          (lead >= 3 || (lead == 2 && (flag(p, kFlagR) != 0 || flag(p, kFlagS) != 0)))) {
        ai_set_subtask(p, kHoldLeadStep);
        return Step::kReturn;
      }
      return Step::kGoOn;
    }
    if (sub == static_cast<std::int32_t>(kHoldLeadStep)) {
      // The hold lasts until he is in a turning motion and below this speed. Until then he is only
      // steered, and only when facing more than 45 degrees (0x2000 of a 0x10000 turn) off the
      // wanted angle.
      if (!motion_id_in_turn_set(p) || p->speed >= 0x1000) {
        if (angle_distance(p->facing, w) > 0x2000) set_wanted_direction(p, w, 0);
        return Step::kReturn;
      }
      ai_set_subtask(p, kHoldReleaseStep);
      return Step::kGoOn;
    }
    return Step::kGoOn;
  }
  const std::int32_t g = grade_g(p);
  // The lane width shrinks as the grade rises: grade 5 gives g = 70 and a width of 48 - 14 = 34.
  // The runner pass is tried only when that lane is not clear.
  if (dist2 <= sq(768) && side_sign(p) * p->x >= -kFarBackX && !turning_in_state_2(p) && flag(p, kFlagP) == 0 &&
      flag(p, kFlagR) == 0 && !lane_is_clear(p, w, static_cast<std::uint32_t>(48 - g / 5), sq(1536))) {
    if (try_pass_to_runner(p)) return Step::kReturn;
  }
  return Step::kGoOn;
}

// Plan 10 and 12's role flag: the first role kind whose draw of 130 falls
// below his weight.
bool role_flag(const MatchPlayer* p, int last_kind) {
  if (grade_g(p) <= 50) return false;
  // last_kind is inclusive, and each kind gets a fresh draw until one succeeds. A weight of 65
  // succeeds half the time, a weight of 0 never.
  for (int kind = 0; kind <= last_kind; ++kind)
    if (match_random_below(130) < find_set_piece_role(p, static_cast<std::uint8_t>(kind))) return true;
  return false;
}

// Plan 12's relay draw: the role-4 draw, or the n28 flag with a draw of
// 1 in 10.
bool relay_draw(const MatchPlayer* p) {
  return match_random_below(130) < find_set_piece_role(p, kRoleRelay) ||
         (flag(p, kFlagN28) != 0 && match_random_below(10) == 0);
}

// Step 7: the plan table.
void plan_task(MatchPlayer* p) {
  const std::uint8_t plan = side_ai(p).attack_plan;
  const std::uint16_t w = p->wanted_angle;
  const bool alert = g_team_analysis.attack_alert != 0;
  // Within a case the last ai_set_task wins. A plan with no case leaves the task as it was, so it
  // can still be kTaskChoose when the final return tests it.
  switch (plan) {
    case 1:
    case 2: ai_set_task(p, kTaskCarry); return;
    case 3: {
      const std::int32_t c = attack_plan_success_chance(1, p);
      ai_set_task(p, play_deep_opp_3008(p) && match_random_below(100) < c ? kTaskTakeOn : kTaskCarry);
      return;
    }
    case 4:
    case 5:
    case 6:
      ai_set_task(p, play_deep_own_8729(p) ? kTaskPressedCarry : kTaskBuildUp);
      if (play_midpoint_opp_half(p) && player_zone_code(p->id) == kZoneBox) {
        // The chance function makes a random draw of its own, so calling it twice may give two
        // values; keep the result in a local when it is needed more than once.
        const std::int32_t c = attack_plan_success_chance(1, p);
        if (match_random_below(100) < c) ai_set_task(p, kTaskSkillSequence);
      }
      return;
    case 7: ai_set_task(p, kTaskPlayToMate); return;
    case 8: ai_plan8_task(p); return;
    case 9:
    case 11:
    case 14:
    case 15: ai_set_task(p, kTaskBuildUp); return;
    case 10: {
      const std::int32_t g = grade_g(p);
      const bool flagged = role_flag(p, 4);
      const bool runner = g > 50 && play_midpoint_opp_half(p) && lane_is_clear(p, w, 64, sq(1536)) &&
                          match_random_below(100) < g;
      ai_set_task(p, runner || flagged ? kTaskRunnerPass : kTaskBuildUp);
      return;
    }
    case 12: {
      const std::int32_t g = grade_g(p);
      bool flagged = role_flag(p, 3);
      if (g > 50 && match_random_below(100) < g) flagged = true;
      const std::int32_t d = trunc_abs(p->x - team_lines_of_side(p->side & 1).most_advanced_x);
      const bool turned = side_ai(p).active_turned_away != 0;
      if (d >= 2048 && flagged) {
        ai_set_task(p, kTaskRunnerPass);
      } else {
        ai_set_task(p, kTaskPressedCarry);
        // This relay choice can still be replaced by the carry just below. The test after the
        // block draws again, which gives a turned-away player a second chance that outranks the
        // carry.
        if (turned && relay_draw(p) && !alert) ai_set_task(p, kTaskHoldAndRelay);
        // A rating of 80 gives (12 - 8) * 4 = 16, and 130 gives -4. The clamp to 0 matters because
        // a negative width would become a huge unsigned one.
        const std::int32_t width = (12 - rated(p, kAbilityG, 40) / 10) * 4;
        if (play_deep_opp_6016(p) && rated(p, kAbilityB, 40) >= 50 && angle_distance(p->facing, w) < 0x2000 &&
            lane_is_clear(p, w, static_cast<std::uint32_t>(width < 0 ? 0 : width), sq(1792)))
          ai_set_task(p, kTaskCarry);
      }
      if (turned && (relay_draw(p) || match_random_below(20) == 0) && !alert) ai_set_task(p, kTaskHoldAndRelay);
      return;
    }
    case 13: {
      const std::int32_t c = attack_plan_success_chance(0, p);
      ai_set_task(p, play_midpoint_opp_half(p) && match_random_below(100) < c ? kTaskTakeOn : kTaskCarry);
      if (play_midpoint_opp_half(p) && player_zone_code(p->id) == kZoneBox && match_random_below(100) < c)
        ai_set_task(p, kTaskSkillSequence);
      return;
    }
    default: return;
  }
}

// Step 10: the direction lists.
void direction_lists(MatchPlayer* p) {
  fill_sector_lists((p->side & 1) == 0 ? 3 : 2);
  if (g_team_analysis.attack_alert == 0 && std::abs(p->z) < kCentreBoxZ && std::abs(p->x) < kCentreBoxX) {
    const bool neg_z = lane_is_clear(p, 0x4000, 20, sq(4096));
    const bool pos_z = lane_is_clear(p, 0xc000, 20, sq(4096));
    if (neg_z) fill_sector_lists(0);
    if (pos_z) fill_sector_lists(1);
    // With both flanks shut, opponents farther from x = 0 than he is are counted on either side of
    // his z, leaving out the first id of their side. The less crowded flank is listed; a tie goes
    // to list 1.
    if (!neg_z && !pos_z) {
      int a = 0, b = 0;
      const std::uint8_t first = first_id_of_side((p->side & 1) ^ 1);
      for (int i = 1; i < kPlayersPerSide; ++i) {
        const MatchPlayer& q = player_by_id(static_cast<std::uint8_t>(first + i));
        if (!player_is_active(&q) || trunc_abs(q.x) <= trunc_abs(p->x)) continue;
        if (p->z < q.z) ++a;
        else ++b;
      }
      fill_sector_lists(a < b ? 0 : 1);
    }
    return;
  }
  // Near a touchline, near the goal line or on an attack alert, only the flank leading back
  // towards z = 0 is listed.
  fill_sector_lists(p->z >= 0.0f ? 0 : 1);
}

// Step 11: the queued request. True when the call ends.
bool queued_request(MatchPlayer* p) {
  SideAiState& st = side_ai(p);
  // Only the head entry counts. If it belongs to someone else the whole queue is dropped, not just
  // the head, since the entries behind it are meant to follow in order.
  if (st.one_two[0][0] != p->id) {
    for (auto& entry : st.one_two) entry[0] = kNoOneTwo;
    return false;
  }
  const std::uint8_t kind = st.one_two[0][1], target = st.one_two[0][2];
  switch (kind) {
    case 1:
    case 2:
    case 6: {
      const std::uint8_t t = is_player_id(target) ? target : 1;
      // When these tests fail the request is still used up, and the task from the plan steps
      // stands.
      if (player_zone_code(p->id) != kZoneGoal && !open_way(p) && !carrier_lane_clear() &&
          p->dist_sq[player_slot(t)] < sq(9216)) {
        ai_set_task_sub(p, kTaskPass, kind == 1 ? kFeetPassStep : kind == 2 ? kRunOnStep : kLaneRunOnStep);
        job_target(p) = target;
      }
      break;
    }
    case 3:
      ai_set_task_sub(p, kTaskLongBall, kReturnPassStep);
      job_target(p) = target;
      break;
    case 4:
      ai_set_task_sub(p, kTaskShot,
                      p->ball_dist_sq > sq(1024) && angle_distance(p->goal_angle, p->ball_angle) < 0x2000
                          ? kShotRunStep
                          : kShotStandStep);
      break;
    case 5: ai_set_task(p, kTaskFlankAttack); break;
    default: break;
  }
  // Moves the remaining entries up one place, so the next request becomes the head for the next
  // call. Freeing the last entry stops it from being repeated.
  for (int i = 0; i + 1 < kOneTwoEntries; ++i)
    for (int k = 0; k < 3; ++k) st.one_two[i][k] = st.one_two[i + 1][k];
  st.one_two[kOneTwoEntries - 1][0] = kNoOneTwo;
  return true;
}

// Step 14: a shot at a ball still 4 to 8 m ahead of him.
void shot_at_rolling_ball(MatchPlayer* p) {
  if (!(p->ball_dist_sq > sq(1024) && p->ball_dist_sq < sq(2048))) return;
  const std::uint16_t gb = p->goal_angle, w = p->wanted_angle;
  const std::uint32_t gd = p->goal_dist_sq;
  // A rating of 60 gives 1200 + 6144 = 7344, a little under 29 m.
  const auto reach = static_cast<std::uint32_t>(rated(p, kAbilityF, 30) * 20 + 6144);
  const bool aimed = (gd < sq(6144) && angle_gap(gb, w) < 24) ||
                     (angle_distance(gb, p->facing) < 0x2000 && gd < sq(reach) &&
                      angle_gap(gb, w) < static_cast<std::uint32_t>(rated(p, kAbilityG, 40) / 8 + 24));
  // The three lanes widen as they get shorter, so together they cover a wedge: narrow at 6 m,
  // broad at 4 m.
  if (aimed && lane_is_clear(p, gb, 8, sq(1536)) && lane_is_clear(p, gb, 32, sq(1280)) &&
      lane_is_clear(p, gb, 64, sq(1024)))
    ai_set_task_sub(p, kTaskShot, kShotStep);
}

// Step 15: the quick pass right after a restart.
void quick_restart_pass(MatchPlayer* p) {
  const SideMatchSetup& setup = setup_of(p);
  // A tactic value of 21 or less can never draw above 20, so n is then 1. A side in the lead gets
  // a second draw for the longer window of 15.
  const int n = match_random_below(setup.tactic[2]) > 20 ? 15 : 1;
  const int team = p->team & 1;
  const bool leads = team_score_shown(team) > team_score_shown(team ^ 1);
  const std::int32_t limit = leads && match_random_below(setup.tactic[2]) > 20 ? in_play_watch_runs(15) : in_play_watch_runs(n);
  if (g_computer_players.in_play_ticks > limit) return;
  side_ai(p).pass_lockout = 0;
  // The scan has to come before the receiver choice, so that it works on current opponents. The
  // search direction starts from his own goal and turns towards his facing by at most 0x5000.
  scan_opponents_around_player(p);
  choose_pass_receiver_near(p, static_cast<std::uint16_t>(turn_angle_toward(p->own_goal_angle, p->facing, 0x5000)),
                            0x50, 0x2000);
}

}  // namespace

// Returns a percentage to compare with a draw below 100. For kind 1, ratings of 60 and 75 give 20
// + 25 - 30 = 15 before bonuses; other kinds take the second formula.
std::uint8_t attack_plan_success_chance(int kind, MatchPlayer* p) {
  std::int32_t c = 0;
  std::uint8_t role = 0;
  if (kind == 1) {
    c = rated(p, kAbilityB, 40) / 3 + rated(p, kAbilityG, 40) / 3 - 30;
    if (flag(p, kFlagZ) != 0) c += 10;
    if (pair_bits(p) == 3) c += 10;
    role = kRoleTakeOn;
  } else {
    c = rated(p, kAbilityC, 40) / 3 + rated(p, kAbilityG, 40) / 3 - 30;
    if (flag(p, kFlagP) != 0) c += 20;
    role = kRoleBeatMan;
  }
  if (match_random_below(100) < find_set_piece_role(p, role)) c += 20;
  // Capping at 99 leaves one draw in 100 that fails. Both limits must come before the narrowing
  // cast, or a negative value would wrap to a large chance.
  if (c > 99) return 99;
  if (c < 0) return 0;
  return static_cast<std::uint8_t>(c);
}

void ai_plan8_task(MatchPlayer* p) {
  ai_set_task_sub(p, kTaskLongBall, kWideLongBallStep);
  side_ai(p).return_wait = static_cast<std::uint8_t>(frames_for_sim_rate(255));
}

// Returns true once the player has a task other than kTaskChoose; false means no decision was
// reached and he goes on as he is.
bool ai_choose_task(MatchPlayer* p) {
  SideAiState& st = side_ai(p);
  const std::uint16_t w = p->wanted_angle;
  // 1. Bookkeeping.
  st.active_turned_away = angle_distance(w, p->facing) > 0x4800 ? 1 : 0;
  st.counter = 0;
  ai_hold_timer(p) = 0;
  st.decided = 1;
  update_sector_list_mode(p, 1);
  // 2. The nearest opponent, three frames on.
  const std::uint8_t nid = nearest_player_of_kind(p, 0, 1);
  const MatchPlayer& n = player_by_id(is_player_id(nid) ? nid : 1);
  const auto dx = static_cast<std::int32_t>(p->x - (n.x + 3.0f * n.vx));
  const auto dz = static_cast<std::int32_t>(p->z - (n.z + 3.0f * n.vz));
  // Unsigned products keep negative differences well defined: -300 wraps, yet its square still
  // comes out as 90000.
  const std::uint32_t dist2 = static_cast<std::uint32_t>(dx) * static_cast<std::uint32_t>(dx) +
                              static_cast<std::uint32_t>(dz) * static_cast<std::uint32_t>(dz);
  // 3.-5.
  const int mode = decision_mode(p);
  if (mode == 1 && blocked_mode(p, dist2) == Step::kReturn) return p->ai_task != kTaskChoose;
  if (mode == 2) {
    const SideMatchSetup& setup = setup_of(p);
    // A tactic value of 50 gives r = 9, a long ball one time in nine; halved to 4, one time in
    // four. A failed draw falls through to the normal plan.
    std::int32_t r = setup.tactic[2] / 10 + 4;
    if (match_random_below(100) < setup.tactic[1]) r /= 2;
    if (st.attack_plan == 1 || st.attack_plan == 15) r = 0;
    if (match_random_below(r) == 0 && dist2 > sq(2048)) {
      ai_set_task(p, kTaskLongBall);
      return true;
    }
  }
  // 6. Following the loose ball.
  const std::uint16_t ball_dir = g_ball.m.direction;
  // He is already running the ball's way with it more than 2 m ahead, so the call stops before the
  // plan and the queue are touched.
  if (p->speed != 0 && angle_distance(p->move_angle, ball_dir) < 0x3000 &&
      angle_distance(p->ball_angle, ball_dir) < 0x3000 && p->ball_dist > 0x200)
    return false;
  // 7.
  plan_task(p);
  // 8. Runs into space.
  if (play_midpoint_opp_half(p)) {
    if (!nearest_opponent_within(p, 0x400) && lane_is_clear(p, w, 32, sq(3072)) && lane_is_clear(p, w, 48, sq(2048)))
      ai_set_task(p, kTaskCarry);
    if (play_deep_opp_6016(p) && angle_distance(p->facing, w) <= 0x6000 && g_team_analysis.attack_alert != 0 &&
        count_players_in_cone(p, p->goal_angle, 40, p->goal_dist_sq, 1) <= 2)
      ai_set_task(p, kTaskCarry);
  }
  // 9.
  if (!open_way(p) && g_team_analysis.attack_alert == 0 && g_ball_play.ball_owner == 0 &&
      p->ball_dist_sq > sq(1024) && nearest_opponent_within(p, 0x200))
    ai_set_task(p, kTaskPlayToMate);
  // 10.
  direction_lists(p);
  // 11.
  if (queued_request(p)) return p->ai_task != kTaskChoose;
  // 12. The pass try.
  if (g_computer_players.skill_level >= 3) {
    int urgent = 0;
    if (g_ball_play.ball_owner == 0 && g_ball.state_timer >= g_scaled_frames.entry[16]) {
      std::int32_t v = rated(p, kAbilityD, 30) / 2;
      if (flag(p, kFlagK) != 0) v += 30;
      if (g_computer_players.skill_level >= 4) v += 30;
      // The role weight is drawn only if the first draw fails. A rating of 60 with the flag at
      // skill level 4 gives v = 30 + 30 + 30 = 90.
      if (match_random_below(100) < v || match_random_below(100) < find_set_piece_role(p, kRoleUrgent)) urgent = 1;
    }
    if (try_pass(p, urgent)) return true;
  }
  // 13. The forward pass at the back.
  const std::uint8_t plan = st.attack_plan;
  // Returning here skips the shot and the restart pass, so this forward pass cannot be overwritten
  // by them.
  if ((plan == 4 || plan == 5 || plan == 6 || plan == 9) && play_midpoint_own_half(p) && st.pass_chain != 0 &&
      std::abs(p->z) < kWideZ &&
      (p->role <= kLastBackRole || std::abs(p->x - team_lines_of_side(p->side & 1).offside_line_x) < 2048.0f) &&
      play_deep_own_3008(p)) {
    ai_set_task(p, kTaskForwardPass);
    return true;
  }
  // 14.
  shot_at_rolling_ball(p);
  // 15.
  quick_restart_pass(p);
  return p->ai_task != kTaskChoose;
}
