/*
 * Estimates how play would run on after a foul and applies, or tries out, the card that follows.
 * frames_to_reach_ball runs the meeting search and reads its answer back from g_ball.target_frame,
 * so asking for an estimate also moves the shared target cursor. The judgements about the fouled
 * side take the victim from g_foul_watch.called, which has to be filled in before they are asked.
 * The booking functions work directly on the squad entry in g_team_data.
 */
#include "match/actions/contest/foul_queries.h"

#include <algorithm>
#include <cmath>

#include "match/actions/shared/action_local.h"
#include "match/actions/receive/ball_meeting.h"
#include "match/actions/shared/player_predicates.h"
#include "match/ai/tactics/team_positions.h"
#include "match/core/abilities.h"
#include "match/core/action_codes.h"
#include "match/core/active_player_pair.h"
#include "match/core/fouls.h"
#include "match/core/match_clock.h"
#include "match/core/match_flow.h"
#include "match/core/match_frame.h"
#include "match/core/offside.h"
#include "match/core/pitch.h"
#include "match/core/team_sheet.h"
#include "match/motion/motion_geometry.h"

using namespace action_local;

namespace {

constexpr std::int32_t kReachSpeed = 8448;
// Loses to a real estimate, yet leaves room below the 32-bit limit for fouled_side_keeps_ball to
// add st(30) to it.
constexpr std::int32_t kNoReach = (1 << 30) - 1;

bool off_pitch(int i) { return std::fabs(pred_x(i)) > kGoalLineX || std::fabs(pred_z(i)) > kTouchLineZ; }

// A player's own speed step toward the ball's speed of 8448.
std::int32_t run_up_step(const MatchPlayer* p) {
  // With fatigue and fatigue_fine 0 and a rating of 100 the divisor is 0 - 10 + 40 = 30 and the
  // step 6400 / 30 = 213. The result goes through safe_divisor as well because the callers divide
  // by it.
  const std::int32_t accel = acceleration_rating(*p);
  return safe_divisor((6400 - 12 * static_cast<std::int32_t>(p->fatigue)) /
                      safe_divisor(static_cast<std::int32_t>(p->fatigue_fine) - accel / 10 + 40));
}

// Takes the meeting frame and adds the time lost before a full run. A player in one of the
// approaching states pays neither the engaged delay nor the run-up. For the others half the frames
// needed to gain the missing speed are added: standing still with a step of 213, 8448 / 213 = 39,
// halved to fr(19).
std::int32_t reach_frames(const MatchPlayer* p, bool any_state) {
  const std::uint8_t s = p->action_state;
  const bool approaching = s == 2 || s == 4 || s == 5 || s == 6 || s == 8 || s == 9 || s == 14;
  // The search reads the player and moves only the ball's target cursor.
  find_ball_meeting_frame(const_cast<MatchPlayer*>(p), kReachSpeed, 0, 0, -256);
  std::int32_t t = g_ball.target_frame;
  if (player_is_engaged(p) && (any_state || s != 11) && !approaching) t += st(10);
  if (s == 16) t += st(10);
  if (s == 20) t += fr(100);
  if (!approaching) {
    const std::uint16_t to_ball = angle_to_point(p->x, p->z, g_ball.sim.x, g_ball.sim.z);
    const std::int32_t c = dir_step_x(angle_distance(p->move_angle, to_ball), p->speed);
    t += fr(((kReachSpeed - c) / run_up_step(p)) / 2);
  }
  return t;
}

// Ids outside 1 to 22 are skipped, so a side with neither player set yields kNoReach.
std::int32_t best_of_pair(int side) {
  std::int32_t best = kNoReach;
  const ActivePlayerPair& pair = g_active_player_pair[side & 1];
  for (std::uint8_t id : {pair.active, pair.second})
    if (id >= 1 && id <= 22) best = std::min(best, frames_to_reach_ball(&player_by_id(id)));
  return best;
}

// Falls back to player 1 when no valid victim is recorded, so the lookup that follows gets an id
// in range.
std::uint8_t fouled_player() {
  const std::uint8_t v = g_foul_watch.called.victim;
  return (v >= 1 && v <= 22) ? v : 1;
}

}  // namespace

bool ball_stays_in_play() {
  const int n = std::min<int>(g_sim_rate.sim_fps / 2, fr(kPredictionFrames));
  for (int i = 0; i < n; ++i)
    if (off_pitch(i)) return false;
  return true;
}

std::int32_t frames_to_reach_ball(const MatchPlayer* p) { return reach_frames(p, false); }
std::int32_t frames_to_reach_ball_any(const MatchPlayer* p) { return reach_frames(p, true); }

bool ball_running_into_goal_unreached() {
  const MatchPlayer& v = player_by_id(fouled_player());
  if (g_ball.state == kBallShot) return false;
  // The first predicted point past a goal line, which must be inside the
  // goal the fouled side attacks.
  const int n = fr(kPredictionFrames);
  int i = 0;
  while (i < n && std::fabs(pred_x(i)) <= kGoalLineX) ++i;
  // Index 0 means the ball is already past the line, and n means it never crosses; leaving here
  // also keeps the reads of point i inside the path.
  if (i == 0 || i >= n) return false;
  // Side 1 attacks toward negative x: a crossing at positive x then gives a negative product and
  // is rejected.
  const float attack = (v.side & 1) ? -1.0f : 1.0f;
  if (pred_x(i) * attack <= 0.0f || std::fabs(pred_z(i)) >= kPostZ || pred_y(i) <= kCrossbarHeight) return false;
  const float qx = pred_x(i), qz = pred_z(i);
  for (std::uint8_t id = 1; id <= 22; ++id) {
    const MatchPlayer& p = player_by_id(id);
    std::int32_t r = i - (player_is_engaged(&p) ? 10 : 0) - ((kReachSpeed - p.speed) / run_up_step(&p)) / 2;
    if (r < 0) r = 0;
    // 33 units a frame is kReachSpeed / 256. With the crossing at frame 40, an engaged player at
    // speed 4188 with a step of 213 has 40 - 10 - 10 = 20 frames and covers 660 units.
    const std::int64_t reach = 33 * static_cast<std::int64_t>(r);
    if (static_cast<std::int64_t>(dist_sq_int(p.x, p.z, qx, qz)) < reach * reach) return false;
  }
  return true;
}

bool fouled_side_keeps_ball() {
  const std::uint8_t vid = fouled_player();
  const int s = player_by_id(vid).side & 1;
  const std::int32_t e = best_of_pair(s), g = best_of_pair(s ^ 1);
  if (e < g) return true;
  const std::uint8_t t0 = newest_toucher();
  // The victim's own touch proves nothing about a team-mate having the ball, so it does not count.
  if (is_player_id(t0) && (player_by_id(t0).side & 1) == s && t0 != vid) return true;
  const std::uint8_t owner = g_ball_play.ball_owner;
  if (is_player_id(owner) && (player_by_id(owner).side & 1) == s) return true;
  // The last chance allows the fouled side to be later by less than st(30): where that is 30, 50
  // frames against 30 still passes.
  return side_press_flag(s ^ 1) && !offside_watch_running() && e < g + st(30);
}

void apply_booking(int kind, MatchPlayer* p) {
  SquadPlayer& sq = g_team_data.squads[p->team & 1][p->squad_slot % kSquadSize];
  if (kind == kCardYellow) {
    // Stopping at 255 keeps the 8-bit count from wrapping to 0.
    if (sq.yellow_count < 255) sq.yellow_count += 1;
    if (sq.yellow_count >= 2) sq.on_sheet = 0;
  } else if (kind == kCardRed) {
    if (sq.red_count < 255) sq.red_count += 1;
    sq.on_sheet = 0;
  }
}

int shortage_if_booked(MatchPlayer* p, int kind) {
  SquadPlayer& sq = g_team_data.squads[p->team & 1][p->squad_slot % kSquadSize];
  // These are the three fields apply_booking writes; another field changed there would have to be
  // saved and restored here too.
  const std::uint8_t yellow = sq.yellow_count, red = sq.red_count, on = sq.on_sheet;
  apply_booking(kind, p);
  const int shortage = side_player_shortage();
  sq.yellow_count = yellow;
  sq.red_count = red;
  sq.on_sheet = on;
  return shortage;
}

void resume_deferred_restart() {
  const DeferredRestart& d = g_foul_watch.deferred;
  GameStateStack saved;
  for (int i = 0; i < kGameStateLevels && i < static_cast<int>(sizeof d.levels); ++i) saved.level[i] = d.levels[i];
  restore_game_state(saved);
  g_match_flow.restart_taker = d.focus;
  g_match_flow.restart_second = d.second_focus;
}

void fill_foul_report(PlayedAdvantage* r, std::int32_t value) {
  const CalledFoul& c = g_foul_watch.called;
  r->pending = 1;
  r->card_level = c.card_level;
  r->foul_type = c.foul_type;
  r->offender = c.offender;
  r->victim = c.victim;
  // Turns the countdown into time gone by: at 60 frames a second, 80 - 50 left = 30.
  r->elapsed_display = static_cast<std::uint8_t>(g_sim_rate.sim_fps * 4 / 3 - c.display_countdown);
  // The spot comes from the match flow, not from the called foul, so the restart point must be set
  // before the report is filled.
  r->spot_x = g_match_flow.restart_x;
  r->spot_y = g_match_flow.restart_y;
  r->spot_z = g_match_flow.restart_z;
  r->toucher = newest_toucher();
  r->ball_state = static_cast<std::uint8_t>(g_ball.state & 0xff);
  r->touched = r->held = r->state_changed = 0;
  r->outcome_kind = value;
  r->victim_controller = c.victim_controller;
  r->match_time = static_cast<std::uint32_t>(g_match_clock.frames_left);
}
