/*
 * Runs a player's positioning job and keeps the counters its timing depends on.
 * run_positioning_job decides whether he acts now or repeats his held command bits, then settles
 * his job code, hands it to run_job_handler and refreshes his formation point. Turns are spread
 * over the frames by player id, and raised rethink flags bring a turn forward.
 * update_player_upkeep fills and drains two stay counters by possession, and the run reads them to
 * raise the possession flag.
 */
#include "match/ai/tactics/positioning_jobs.h"

#include <algorithm>
#include <cmath>

#include "match/actions/shared/ball_gates.h"
#include "match/actions/contest/ball_hunt.h"
#include "match/ai/decisions/challenge_decisions.h"
#include "match/actions/shared/player_predicates.h"
#include "match/actions/shared/player_services.h"
#include "match/actions/off_ball/injured_states.h"
#include "match/actions/off_ball/positioning_services.h"
#include "match/actions/shared/second_family_services.h"
#include "match/actions/shared/squared_distance.h"
#include "match/ai/decisions/computer_decisions.h"
#include "match/ai/tactics/attacking_jobs.h"
#include "match/ai/tactics/back_line_jobs.h"
#include "match/ai/tactics/cover_jobs.h"
#include "match/ai/tactics/defending_jobs.h"
#include "match/ai/tactics/formation_targets.h"
#include "match/ai/tactics/man_marking.h"
#include "match/ai/tactics/forward_runs.h"
#include "match/ai/tactics/support_runs.h"
#include "match/ai/tactics/players_down_job.h"
#include "match/ai/tactics/target_setters.h"
#include "match/ai/tactics/team_positions.h"
#include "match/core/abilities.h"
#include "match/core/action_codes.h"
#include "match/core/active_player_pair.h"
#include "match/core/ball.h"
#include "match/core/match_frame.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/neighbour_calls.h"
#include "match/core/pitch.h"
#include "match/core/pitch_zones.h"
#include "match/core/rule_event.h"
#include "match/core/sim_rate.h"
#include "match/core/team_data.h"
#include "match/keeper/keeper_with_ball.h"
#include "match/motion/computer_input.h"
#include "match/motion/sectors_and_lanes.h"
#include "match/setpieces/restart_places.h"
#include "match/setpieces/restart_positions.h"

namespace {

constexpr std::uint8_t kJobBallPlayer = 12;
constexpr std::uint8_t kJobSupport = 14;
constexpr std::uint8_t kJobCover = 37;
constexpr std::uint8_t kJobMarking = 39;
constexpr std::uint8_t kJobPaused = 55;
constexpr std::uint8_t kJobChase = 41;
constexpr std::uint8_t kJobAttack = 8;
// The last job of the side with the ball that a handler runs (35 falls
// back to job 0).
constexpr std::uint8_t kLastAttackJob = 34;
// Nothing hands out job 27; it falls back to job 0 in and out of play.
constexpr std::uint8_t kJobNoneGives = 27;
constexpr std::uint8_t kJobDefend = 36;
// The same code as kJobPlayersDown, so the test on it in run_positioning_job keeps a man on the
// stand-by from being given another job there.
constexpr std::uint8_t kLastJob = 57;
constexpr std::uint8_t kNeutralPressure = 4;
// Possession is left out on purpose of the mask: that flag alone does not get a player past the
// held-bits returns, he still has to be due.
constexpr std::uint32_t kRethinkAnyButPossession = kRethinkJobChanged | kRethinkOffsideLine | kRethinkMarkers;
// The job bytes the dispatcher keeps: the man-marking target and the job
// pause countdown (the job age has its name in the field map).
constexpr int kMarkingByte = 1;
constexpr int kPauseByte = 7;


// The result is used as a divisor, so 0 must not get through, and a negative count would turn into
// a huge unsigned period.
std::uint32_t safe_period(std::int32_t t) { return t < 1 ? 1u : static_cast<std::uint32_t>(t); }

bool team_out_of_possession(int team) { return g_ball_play.out_of_possession[team & 1] != 0; }

// Drops the man he marks and the pressure that went with it; with the byte at 0, step 8 can no
// longer turn a restart job into man marking.
void clear_marking(MatchPlayer* p) {
  p->job_bytes[kMarkingByte] = 0;
  p->pressure_mode = kNeutralPressure;
}

// Stops at 0 instead of wrapping: a counter of 2 lowered 3 times ends at 0, not 255.
void lower(std::uint8_t& v, int times) {
  for (int i = 0; i < times && v != 0; ++i) v = static_cast<std::uint8_t>(v - 1);
}

// Groups the position codes for the drain of the stay counters: 1, 2 and 8 take the first amount,
// 4, 5 and 6 the second, all others the last. The two callers pass mirrored amounts, (1, 3, 2)
// with the ball and (3, 1, 2) without it.
int raw_position_lowering(std::uint8_t k, int one, int three, int two_else) {
  if (k == 1 || k == 2 || k == 8) return one;
  if (k == 4 || k == 5 || k == 6) return three;
  return two_else;
}

// The keeper is included. On equal distances the lower id stays, and a side with nobody active
// gives kNoPlayer, which callers must test before looking the player up.
std::uint8_t side_nearest_to_ball(int side) {
  std::uint8_t best = kNoPlayer;
  std::uint32_t best_d = 0;
  const int first = first_id_of_side(side);
  for (int id = first; id < first + kPlayersPerSide; ++id) {
    const MatchPlayer& q = g_match_players.slots[id];
    if (!player_is_active(&q)) continue;
    const std::uint32_t d = squared_distance(q.x, q.z, g_ball.m.x, g_ball.m.z);
    if (best == kNoPlayer || d < best_d) best = static_cast<std::uint8_t>(id), best_d = d;
  }
  return best;
}

// The side's nearest player to the ball is nearer than the other side's.
bool side_nearer_ball(int side) {
  const std::uint8_t a = side_nearest_to_ball(side), b = side_nearest_to_ball(side ^ 1);
  // A side with nobody active is not nearer, even when the other has nobody either. Equal
  // distances give false for both sides.
  if (a == kNoPlayer) return false;
  if (b == kNoPlayer) return true;
  const MatchPlayer& pa = player_by_id(a);
  const MatchPlayer& pb = player_by_id(b);
  return squared_distance(pa.x, pa.z, g_ball.m.x, g_ball.m.z) < squared_distance(pb.x, pb.z, g_ball.m.x, g_ball.m.z);
}

}  // namespace

// True once per period for each id, so the players' thinking is spread over the frames: with a
// period of 22, id 5 is due at counters 5, 27 and 49. A raised rethink flag can make him due
// sooner.
bool ai_update_slot_due(const MatchPlayer* player) {
  const std::uint32_t n = g_match_frame.frame_counter;
  const std::uint32_t t22 = safe_period(scaled_frames(22));
  if (player->id % t22 == n % t22) return true;
  return rethink_turn_due(player);
}

// Needs one of the four low flag bits, then still waits for the player's own place in a short
// period. With a period of 4, id 6 gets counters 2, 6 and 10; a man marker has the shorter period
// and so reacts sooner.
bool rethink_turn_due(const MatchPlayer* player) {
  if ((player->rethink_flags & 0xfu) == 0) return false;
  const std::uint32_t n = g_match_frame.frame_counter;
  const std::uint32_t p = safe_period(scaled_frames(player->job == kJobMarking ? 2 : 4));
  return player->id % p == n % p;
}

void run_positioning_job(MatchPlayer* p) {
  const int side = p->side & 1;
  const ActivePlayerPair& pair = g_active_player_pair[side];
  // 1. The sectors of the side's two active players.
  if (pair.active == p->id) {
    // Done ahead of the pause and state returns below, so the active player's sectors and pass
    // options stay current even while his job is paused.
    evaluate_direction_sectors(p);
    scan_opponents_around_player(p);
  } else if (pair.second == p->id && p->action_state != kActMoveToTarget) {
    evaluate_direction_sectors(p);
  }
  // 2, 3. A paused job, and the states the dispatcher leaves alone.
  if (p->job == kJobPaused || p->job_bytes[kPauseByte] != 0) return;
  // Leaving here keeps his command bits, job and marking untouched; the clearing starts only
  // further down.
  if (p->action_state == kActWall || p->action_state == kActWalkToRestart) return;
  const std::uint8_t situation = get_game_state(1);
  const bool moving_state = p->action_state == kActMoveToTarget || p->action_state == kActRunInAfterKick || p->action_state == kActKickOffWait;
  // The mark survives at a kick-off or throw-in and while he is in one of the three moving states;
  // step 8 needs it then to turn jobs 1..3 into man marking.
  if (!moving_state && situation != kSituationKickOff && situation != kSituationThrowIn) clear_marking(p);
  // 5.
  p->command_bits = 0;
  p->new_press_bits = 0;
  // 6.
  if (situation != kSituationOpenPlay) {
    // Outside open play there is no waiting for a turn: the steps from 7 on run at every call.
    p->rethink_flags &= ~kRethinkPossession;
  } else {
    const int team = p->team & 1;
    // Both sides' flags must differ: when they are equal, neither lost nor won holds and the flag
    // goes. Otherwise it stays up as long as the matching stay counter is above 0, so a player
    // whose counter drains slowly reacts longer to the change.
    const bool lost = team_out_of_possession(team) && !team_out_of_possession(team ^ 1) && p->stay_forward != 0;
    const bool won = !team_out_of_possession(team) && team_out_of_possession(team ^ 1) && p->stay_back != 0;
    if (lost || won) p->rethink_flags |= kRethinkPossession;
    else p->rethink_flags &= ~kRethinkPossession;
    const bool in_pair = pair.active == p->id || pair.second == p->id;
    const bool due = ai_update_slot_due(p);
    const bool flagged = (p->rethink_flags & kRethinkAnyButPossession) != 0;
    if (p->control_kind == 2 && !in_pair && !due && !flagged) {
      // The bits were cleared above, so the held ones are put back; without this a player between
      // two turns would stop giving any command.
      p->command_bits = p->held_command_bits;
      return;
    }
    // These two jobs go to their handler without a new choice, even for the active player, whose
    // branch below would otherwise replace them with 12, 14 or 37.
    if (p->job == 7 || p->job == kLastJob) {
      // to the job handler
    } else if (pair.active == p->id) {
      // Pressing the ball is the default; being the side's ball player wins over it, and then a
      // side in possession gives support.
      std::uint8_t job = kJobCover;
      if (is_side_ball_player(p)) job = kJobBallPlayer;
      else if (!team_out_of_possession(team)) job = kJobSupport;
      set_player_job_if_changed(p, job);
    } else if (pair.second != p->id && !is_near_ball_player(p)) {
      if (!due && !flagged) {
        p->command_bits = p->held_command_bits;
        return;
      }
    } else if (join_ball_hunt(p) || try_second_man_run(p)) {
      // The second-man run is tried only when the ball hunt refuses him. Returning here keeps the
      // job steps and the handler from steering him off the run just started.
      set_player_job_if_changed(p, 0);
      clear_marking(p);
      return;
    } else if (p->job != 38 && team_out_of_possession(team) && near_ball_job41_test(p)) {
      // No return here: the chase goes on to its handler in this same call, whether or not his
      // turn is due.
      set_player_job_if_changed(p, kJobChase);
      clear_marking(p);
    } else if (!due) {
      p->command_bits = p->held_command_bits;
      return;
    }
  }
  // 7.
  p->rethink_flags &= ~kRethinkJobChanged;
  // Cleared before the jobs are taken and run, so a flag raised by the steps below lasts until his
  // next run. A man marker keeps the markers flag here.
  if (p->job != kJobMarking) p->rethink_flags &= ~kRethinkMarkers;
  // 8, 9.
  if (p->job >= 8 && p->job <= 35) take_attacking_job(p);
  // The marked id is copied before the job changes and written to ai_target after it, so it does
  // not depend on what the change does to either field.
  if (p->job >= 1 && p->job <= 3 && p->job_bytes[kMarkingByte] != 0) {
    const std::uint8_t target = p->job_bytes[kMarkingByte];
    set_player_job(p, kJobMarking);
    p->ai_target = target;
  } else if (p->job >= 36 && p->job <= 54 && p->job != 38 && p->job != 40) {
    take_defending_job(p);
  }
  // 10, 11.
  before_positioning_job(p);
  check_players_down_job(p);
  // Comes after the players-down check, so a man just put on the stand-by gets no default job. A
  // handler that sets job 0 does so after this test, which then sees it at the next run.
  if (p->job == 0) end_positioning_job(p);
  run_job_handler(p);
  // 12, 13.
  if (situation == kSituationOpenPlay) update_formation_target(p);
  // The state is tested again below because the handler may have changed it since the top of the
  // run.
  after_positioning_job(p);
  if (p->action_state == kActMoveToTarget) mark_target_position(p, kNoPlayer);
  add_run_bits_in_stand_off(p);
}

// Outside open play the codes 8..34 do nothing, apart from 12, which still plays the ball, and 27,
// which must reach the default branch. Codes 55 and 56 have no work in any situation.
void run_job_handler(MatchPlayer* p) {
  const std::uint8_t job = p->job;
  // The runs of the side with the ball steer only in play: outside it the
  // target stays where the restart or the scene put it.
  if (job >= kJobAttack && job <= kLastAttackJob && job != kJobBallPlayer && job != kJobNoneGives &&
      get_game_state(1) != kSituationOpenPlay)
    return;
  switch (job) {
    case kJobBallPlayer: job_ai_on_ball(p); return;
    case kJobAttack: job_support(p); return;
    case kJobSupport: job_active_support(p); return;
    case 9: job_flank_run_a(p); return;
    case 10: job_flank_run_b(p); return;
    case 11: job_line_run(p); return;
    case 13: job_lane_run(p); return;
    case 15: job_free_forward(p); return;
    case 16: job_follow_mate(p); return;
    case 17: job_show_for_pass(p); return;
    case 18: job_run_in_behind(p); return;
    case 19: job_ball_shadow(p); return;
    case 20: job_hold_middle(p); return;
    case 21: job_channel_run(p); return;
    case 22: job_line_drift_run(p); return;
    case 23: job_wait_on_line(p); return;
    case 24: job_line_wide_run(p); return;
    case 25: job_line_centre_run(p); return;
    case 26: job_far_side_run(p); return;
    case 28: job_run_from_deep(p); return;
    case 29: job_cover_behind_ball(p); return;
    case 30: job_last_line_run(p); return;
    case 31: job_drop_to_ball(p); return;
    case 32: job_box_run(p); return;
    case 33: job_round_marker(p); return;
    case 34: job_flank_cut_run(p); return;
    case 38:
      // The push-up steers in play only; outside it the restart's places hold.
      if (get_game_state(1) == kSituationOpenPlay) job_push_up(p);
      return;
    case kJobDefend: job_hold_line(p); return;
    case kJobCover: job_press_ball(p); return;
    case kJobMarking: job_man_mark(p); return;
    case 40: job_marking_pause(p); return;
    case kJobChase: job_second_cover(p); return;
    case kJobBackLine:
    case kJobBackLineUp: job_back_line(p); return;
    case kJobDropOff: job_drop_off(p); return;
    case 46: job_stay_onside(p); return;
    case kJobLineHolder: job_line_holder(p); return;
    case kJobGoalGuard: job_goal_guard(p); return;
    case kJobLaneBalance: job_lane_balance(p); return;
    case kJobShadowChaser: job_shadow_chaser(p); return;
    case kJobLineCover: job_line_cover(p); return;
    case kJobCoverGoal: job_cover_goal(p); return;
    case kJobDeepCover: job_deep_cover(p); return;
    case 1: job_corner(p); return;
    case 2: job_free_kick(p); return;
    case 3: job_throw_in(p); return;
    case 4: job_goal_kick(p); return;
    case 5: job_shootout_kick(p); return;
    case 6: job_penalty_kick(p); return;
    case 7: job_keeper_has_ball(p); return;
    case kJobPlayersDown: job_players_down(p); return;
    case 55:
    case 56: return;
    // Job 27 (nothing hands it out) and the codes without a handler fall
    // back to job 0, which picks the default job.
    default: set_player_job(p, 0); return;
  }
}

// The point goes into the second target pair, not the one the job steers to, and the side's
// possession picks the attacking or the defending shape.
void update_formation_target(MatchPlayer* p) {
  float x = 0.0f, z = 0.0f;
  if (!team_out_of_possession(p->team)) compute_attack_target(p, 0, x, z);
  else compute_defence_target(p, 0, x, z);
  p->target2_x = x;
  p->target2_z = z;
}

void update_player_upkeep(MatchPlayer* p) {
  // 1. The small timers: his job age counts up, the job pause and the
  // beyond-the-line check count down.
  std::uint8_t& age = job_age(p);
  // Holds at 255; wrapping to 0 would make an old job look new.
  if (age != 0xff) age = static_cast<std::uint8_t>(age + 1);
  lower(p->job_bytes[kPauseByte], 1);
  lower(mark_check_countdown(p), 1);
  lower(p->stand_timer, 1);
  if (p->id == 0 || p->id > 22) return;
  // 2. The stay counters.
  const int side = p->side & 1;
  // The cap of both stay counters is four seconds of frames, 240 at 60 Hz. It must stay within
  // 255, since the counters are bytes.
  const std::int32_t f = 4 * static_cast<std::int32_t>(g_sim_rate.sim_fps);
  const float s = side == 0 ? 1.0f : -1.0f;
  const std::uint8_t k = player_position_byte(p);
  const int line = player_position_line_ex(p, 1);
  const SquadPlayer& sp = squad_player_of(*p);
  const bool loose = g_ball_play.ball_owner == 0;
  if (!team_out_of_possession(p->team)) {
    // With the ball, stay_forward fills by one a frame while stay_back drains by n. The roles
    // reversed apply after a loss, so each counter carries the last spell of possession into the
    // next.
    if (p->stay_forward < f) p->stay_forward = static_cast<std::uint8_t>(p->stay_forward + 1);
    int n = raw_position_lowering(k, 1, 3, 2);
    n += line == 1 ? 1 : (line == 2 ? 2 : 0);
    const std::uint32_t r = rescale_percent(squad_ability(sp, 6, 7), 40) / 10;
    n += (r >= 5 && r <= 7) ? 1 : (r >= 8 ? 2 : 0);
    if (g_rule_event.open_lane[side] != 0 && s * p->x > 0.0f) ++n;
    if (std::fabs(p->x - team_lines_of_side(side).most_advanced_x) < 3072.0f) ++n;
    if (p->job >= 9 && p->job <= 11) ++n;
    // The role steps add up: role 12 gives 1, role 18 gives 2, role 24 gives 3.
    n += (p->role >= 10) + (p->role >= 17) + (p->role >= 24);
    lower(p->stay_back, n);
    if (loose && play_midpoint_own_half(p) && !side_nearer_ball(side) && p->stay_back != 0xff)
      p->stay_back = static_cast<std::uint8_t>(p->stay_back + 1);
    return;
  }
  if (p->stay_back < f) p->stay_back = static_cast<std::uint8_t>(p->stay_back + 1);
  // A loose ball his side is nearer to counts almost as won: nothing holds him back, and
  // stay_forward restarts at a short value that the drains below already cut in this same frame.
  if (loose && play_midpoint_opp_half(p) && p->role >= 10 && line != 0 && side_nearer_ball(side)) {
    p->stay_back = 0;
    p->stay_forward = static_cast<std::uint8_t>(scaled_frames(10));
  }
  lower(p->stay_forward, line == 0 ? 2 : (line == 1 ? 1 : 0));
  lower(p->stay_forward, raw_position_lowering(k, 3, 1, 2));
  // A man up in the box takes only the two drains above, so he stays forward longer.
  if (in_attacking_box(p) && play_deep_opp_8729(p)) return;
  int n = 0;
  const std::uint32_t r0 = rescale_percent(squad_ability(sp, 0, 23), 20) / 10;
  if (r0 >= 6 && r0 <= 9) ++n;
  if (g_rule_event.open_lane[side ^ 1] != 0 && play_midpoint_own_half(p)) ++n;
  if (std::fabs(p->x - team_lines_of_side(side).offside_line_x) < 3072.0f) ++n;
  // Mirrors the steps used with the ball: role 8 gives 3, role 12 gives 2, role 20 gives 1, and 22
  // or more gives 0.
  n += (p->role <= 9) + (p->role <= 16) + (p->role <= 21);
  lower(p->stay_forward, n);
}

// The run names the active player's job afresh each time; the test keeps an unchanged job from
// being set over and over.
void set_player_job_if_changed(MatchPlayer* player, std::uint8_t job) {
  if (player->job != job) set_player_job(player, job);
}

void before_positioning_job(MatchPlayer*) { note_neighbour_call("before_positioning_job"); }
void after_positioning_job(MatchPlayer*) { note_neighbour_call("after_positioning_job"); }

void clear_ai_block(MatchPlayer* p) {
  p->ai_task = 0;
  p->ai_subtask = 0;
  p->ai_target = 0;
  p->ai_saved_bits = 0;
  p->ai_word = 0;
  p->ai_timer = 0;
}

// Without the flag the line of the position he plays now; with it the line
// he drops to when told to defend (his defensive mode 0, 1 or 2).
int player_position_line_ex(const MatchPlayer* player, int flag) {
  if (flag == 0) return player_position_line(player);
  // A mode other than 0 or 2 counts as the middle line, 1.
  return player->defence_mode == 0 ? 0 : player->defence_mode == 2 ? 2 : 1;
}

// The computer path of a player the per-player update drives with control
// code 0 (the keepers): 2 plays the ball as his side's ball player, 1 runs
// his positioning job, 3 only reads the pressure round him, 0 holds him in
// his on-ball job.
int ai_control_kind(const MatchPlayer* p) {
  const bool active = g_active_player_pair[p->side & 1].active == p->id;
  // Tested first, so a ball player who is also running to the ball gets 2, not 1. While the keeper
  // ball flag is set he falls through to the tests below.
  if (g_ball_play.keeper_ball_flag == 0 && is_side_ball_player(p) && p->control_kind != 0) return 2;
  if ((p->action_state == kActMoveToTarget && p->job == 1 && !team_out_of_possession(p->team & 1)) ||
      (p->action_state == kActRunToBall && active && p->control_kind != 0))
    return 1;
  if (active) return 3;
  return 0;
}

// Raises a flag on opponents whose marked id is this player, which run_positioning_job takes as a
// reason to rethink before their regular turn. An id that is no player is ignored, as are inactive
// opponents.
void flag_markers_of(std::uint8_t id) {
  if (!is_player_id(id)) return;
  for (std::uint8_t q = 1; q <= 22; ++q) {
    MatchPlayer& m = g_match_players.slots[q];
    if (side_of_id(q) == side_of_id(id) || !player_is_active(&m)) continue;
    if (m.job == kJobMarking && m.job_bytes[1] == id) m.rethink_flags |= kRethinkMarkers;
  }
}

namespace {
// The keeper's throw, below the marking jobs, reaches them through its call.
const bool g_throw_call_installed = (set_throw_receiver_markers_call(flag_markers_of), true);
}  // namespace
