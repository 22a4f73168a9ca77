/*
 * Decides whether and how the ball has left play, and sets up the throw-in, goal kick, corner or
 * goal that follows. handle_ball_out asks check_out_of_play for a code and passes control to one
 * of three starters, which fill g_match_flow and then switch the situation. The goal test relies
 * on the crossing point stored by track_goal_line_crossing, so that has to run first. Side 0
 * attacks the goal at +x, and the side of the last toucher decides who restarts. The touch history
 * and ball states also settle the scorer and the assist.
 */
#include "match/core/action_codes.h"
#include "match/core/match_output.h"
#include "match/core/out_of_play.h"
#include "match/ai/tactics/team_positions.h"

#include <cmath>
#include <cstdlib>

#include "match/ai/tactics/team_analysis.h"
#include "match/ai/tactics/team_tactics.h"
#include "match/core/active_player_pair.h"
#include "match/core/ball.h"
#include "match/core/fouls.h"
#include "match/core/goal_net.h"
#include "match/core/match_flow.h"
#include "match/core/match_frame.h"
#include "match/core/match_player.h"
#include "match/core/match_statistics.h"
#include "match/core/match_stats.h"
#include "match/core/mode5_queries.h"
#include "match/core/play_on_watch.h"
#include "match/setpieces/restarts.h"
#include "match/core/rule_event.h"
#include "match/motion/motion_player.h"
#include "match/setpieces/situation_handlers.h"
#include "match/scenes/phase_handlers.h"
#include "match/core/team_data.h"

namespace {
// Goal and touch lines plus the ball's radius of 25.
constexpr float kBeyondGoalLineX = 13490.0f;
constexpr std::int32_t kBeyondTouchLineZ = 8754;
// The bounds within which a ball over the goal line is in the goal mouth.
constexpr float kScoringMouthZ = 939.0f;
constexpr float kScoringMouthHeight = 624.0f;
constexpr int kCrossingSteps = 128;
constexpr std::uint8_t kRestartJob = 55;
constexpr std::uint8_t kCarriedOver = 17;
constexpr std::uint8_t kFirstPlayerSide1 = 12;

int side_of(std::uint8_t id) { return player_by_id(id).side; }
float side_sign(int side) { return side == 0 ? 1.0f : -1.0f; }
std::uint16_t prev_state(int n) { return g_ball.state_history[n]; }

// The restart situation, or the foul held under advantage in its place.
void enter_restart_situation(std::uint8_t situation) {
  const MatchStateRecord& rec = g_match_players.state;
  // A foul held under advantage takes over the restart while its timer is set and no player is
  // down. The situation is entered first, because start_foul_restart is then handed the resulting
  // state stack.
  if (rec.foul.advantage.pending && rec.foul.called.advantage_timer != kNoRefereeTimer && players_down_mask() == 0) {
    set_game_state(1, situation);
    start_foul_restart(game_state_stack());
    return;
  }
  set_game_state(1, situation);
}

void begin_ball_restart() {
  // This may replace out_toucher, so it has to come before the copy below and before a caller
  // works out the restarting side.
  reattribute_throw_in();
  g_match_flow.previous_out_toucher = g_match_flow.out_toucher;
}

void restart_spot_at_ball() {
  g_match_flow.restart_x = g_ball.m.x;
  g_match_flow.restart_y = g_ball.m.y;
  g_match_flow.restart_z = g_ball.m.z;
}

bool drill_kind0_variant() { return mode5_kind0() && mode5_kind0_variant() != 0; }

// The assist of a goal scored toward the goal q's side attacks: the second
// toucher of the same side, or after a deflection (state 11) the third.
std::uint8_t assist_for(std::uint8_t q, int offset) {
  // The offset is the history place just behind the scorer: 1 when he touched last, 2 when the
  // last touch was an opponent's deflection. With touches 12, 9, 7 and the goal given to 9, offset
  // 2 finds 7.
  const BallPlayState& play = g_ball_play;
  const std::uint8_t second = play.touch_ids[offset];
  if (second == kNoPlayer) return kNoPlayer;
  // The scorer's own earlier touch is no assist, hence the test against his id.
  if (side_of(second) == side_of(q) && second != q) return second;
  if (g_ball.state == kBallDeflected && offset + 1 < kBallHistory) {
    const std::uint8_t third = play.touch_ids[offset + 1];
    if (third != kNoPlayer && side_of(third) == side_of(q) && third != q) return third;
  }
  return kNoPlayer;
}
}  // namespace

bool ball_beyond_goal_line(float x) { return std::fabs(x) > kBeyondGoalLineX; }

void track_goal_line_crossing() {
  MatchBall& b = g_ball;
  if (std::fabs(b.m.x) < kGoalLineX) {
    b.crossing_flag = 0;
    return;
  }
  // The flag holds the first crossing until the ball is back short of the line, so later frames
  // behind the line do not move the stored point.
  if (b.crossing_flag) return;
  b.crossing_flag = 1;
  match_output().replay_crossing_mark();
  // Walks from the previous position to the current one in 128 steps and keeps the first point on
  // or past the line. With the line at 13440, a move from 13400 to 13528 advances 1 a step and
  // stops at step 40. The last step is the current position itself, which is already past the
  // line, so a point is found.
  for (int t = 1; t <= kCrossingSteps; ++t) {
    const float u = static_cast<float>(kCrossingSteps - t), v = static_cast<float>(t);
    const float x = (u * b.prev_x + v * b.m.x) / kCrossingSteps;
    if (std::fabs(x) < kGoalLineX) continue;
    b.crossing_x = x;
    b.crossing_y = (u * b.prev_y + v * b.m.y) / kCrossingSteps;
    b.crossing_z = (u * b.prev_z + v * b.m.z) / kCrossingSteps;
    return;
  }
}

// The net follows the ball after the out-of-play check of the same frame,
// so a ball that crosses the line through the mouth and passes the out line
// in one frame still has the net side 0 here: only a ball that came from
// beside or behind the net (-1) is refused.
bool ball_in_goal_mouth() {
  const MatchBall& b = g_ball;
  // The stored point outlives its crossing, so callers first check that the ball is beyond the
  // goal line now.
  return std::fabs(b.crossing_x) >= kGoalLineX && std::fabs(b.crossing_z) <= kScoringMouthZ &&
         std::fabs(b.crossing_y) <= kScoringMouthHeight && net_side() != -1;
}

// Tests the current position instead of the crossing point and ignores the net side.
bool ball_now_in_goal_mouth() {
  const MatchBall& b = g_ball;
  return std::fabs(b.m.x) >= kGoalLineX && std::fabs(b.m.z) <= kScoringMouthZ && std::fabs(b.m.y) <= kScoringMouthHeight;
}

// Changes nothing, so it can be asked at any time, as offside_check does. Over the goal line, 4 -
// c is a goal kick and 6 - c a corner: side 0 putting it out at +x gives 4, a goal kick to side 1,
// while side 1 doing so gives 5, a corner to side 0.
int check_out_of_play() {
  const MatchBall& b = g_ball;
  const MatchFlowValues& flow = g_match_flow;
  if (g_ball_play.keeper_ball_flag) return kInPlay;
  int c = side_of(g_ball_play.touch_ids[0]);
  const int toward = b.m.x > 0.0f ? 1 : 0;
  if (!ball_beyond_goal_line(b.m.x)) {
    // The cast drops the fraction, so the ball is out from 8755 on, not at 8754.9.
    if (std::abs(static_cast<std::int32_t>(b.m.z)) > kBeyondTouchLineZ && b.state != 6)
      return c == 0 ? kThrowInSide1 : kThrowInSide0;
    return kInPlay;
  }
  if (ball_in_goal_mouth()) {
    // With own goals ruled out, a ball last touched by the defending side becomes a corner.
    if (flow.no_own_goal && (c ^ toward) == 0) return 6 - c;
    if (!flow.no_direct_goal && b.state != 6) return toward == 1 ? kGoalAtPlusX : kGoalAtMinusX;
    return (c ^ toward) == 1 ? 4 - c : 6 - c;
  }
  // Swaps the side the way reattribute_throw_in will when the restart begins, so the code agrees
  // with the restart that follows.
  if (throw_in_went_straight_out()) c ^= 1;
  return (c ^ toward) == 1 ? 4 - c : 6 - c;
}

int handle_ball_out() {
  const int code = check_out_of_play();
  if (code == kThrowInSide0 || code == kThrowInSide1) start_throw_in();
  else if (code >= kGoalKickSide0 && code <= kCornerSide1) start_goal_kick_or_corner();
  else if (code == kGoalAtPlusX || code == kGoalAtMinusX) handle_goal();
  return code;
}

// Works from out_toucher and returns the scorer, or kNoPlayer when nobody touched the ball. It
// also writes goal_credit_own and goal_assist, so callers must read those after this call.
std::uint8_t credit_goal() {
  MatchFlowValues& flow = g_match_flow;
  const BallPlayState& play = g_ball_play;
  const MatchBall& b = g_ball;
  const std::uint8_t q = flow.out_toucher;
  if (q == kNoPlayer) {
    flow.goal_credit_own = 0;
    flow.goal_assist = kNoPlayer;
    return kNoPlayer;
  }
  const float s = side_sign(side_of(q));
  const std::uint16_t state = b.state;
  std::uint8_t scorer = q;
  flow.goal_credit_own = 0;
  flow.goal_assist = kNoPlayer;
  if (s * b.m.x > 0.0f) {
    // The scorer's own carries and traps since the last captured event: a
    // goal he made himself has no assist.
    if (g_match_statistics.capture.saved_control_frames <= 59) flow.goal_assist = assist_for(q, 1);
  } else {
    // The ball went into q's own goal, so the goal is never his side's: it
    // is his own goal, or the opponent's whose shot he turned in. A keeper
    // who kicked or threw it in scored it himself; any other keeper touch is
    // judged as a parry of the last opponent's shot.
    bool exception = false;
    if (is_keeper_id(q)) exception = !(state <= 3 || state == 5 || state == 8);
    else
      exception = (state == 11 && prev_state(0) == 4) ||
                  (state == 13 && ((prev_state(0) == 11 && prev_state(1) == 4) || b.exit_state == 4)) || state == 14;
    // It counts as an own goal unless the touch was a turned-in shot and the toucher before it
    // attacks this goal; then he is the scorer and the search for an assist starts one place
    // later.
    flow.goal_credit_own = 1;
    if (exception) {
      const std::uint8_t second = play.touch_ids[1];
      if (second != kNoPlayer && side_sign(side_of(second)) * b.m.x > 0.0f) {
        scorer = second;
        flow.goal_credit_own = 0;
        flow.goal_assist = assist_for(second, 2);
      }
    }
  }
  if (!flow.goal_credit_own) {
    // A value of 1 removes the assist found above, while 0 and 2 leave it. State 11 after 8 after
    // 3 gives 2 and keeps it, but a passed solo run test turns that back into 1.
    int e = 0;
    const std::uint16_t p0 = prev_state(0);
    if (state == 11 || state == 13) {
      if ((p0 >= 1 && p0 <= 3) || p0 == 5) e = 1;
      else if (p0 == 8) e = prev_state(1) == 3 ? 2 : 1;
    } else if ((state >= 1 && state <= 3) || state == 5 || state == 8 || state == 15) {
      e = 1;
    } else if (state == 14 && p0 == 11) {
      e = 1;
    }
    if (solo_run_test(&player_by_id(scorer))) e = 1;
    // This comes last so that it overrides the solo run result; it clears the assist itself and
    // also marks the restart detail.
    if (play.ball_controller != 0) {
      flow.restart_detail = kCarriedOver;
      flow.goal_assist = kNoPlayer;
      e = 2;
    }
    if (e == 1) flow.goal_assist = kNoPlayer;
  }
  return scorer;
}

void note_dead_ball_goal() {
  MatchFlowValues& flow = g_match_flow;
  // Once set, the flag stays set here, so further frames with the ball in the net change nothing.
  if (flow.dead_ball_goal) return;
  const std::uint8_t s = get_game_state(1);
  const bool dead = s == 0 || s == 1 || s == 6 || s == 8 || s == 10 || s == 12 || (s >= 15 && s <= 23) ||
                    (s >= 25 && s <= 27);
  if (dead && ball_beyond_goal_line(g_ball.m.x) && ball_in_goal_mouth()) flow.dead_ball_goal = 1;
}

bool throw_in_went_straight_out() {
  const MatchFlowValues& flow = g_match_flow;
  return flow.throw_in_taken && g_ball_play.touch_ids[0] == flow.thrower && g_ball.state == kBallDeflected;
}

// Charges a throw that went straight out to the other side, by putting that side's active player
// in front of the thrower in the history. Clearing throw_in_taken makes a second call do nothing.
void reattribute_throw_in() {
  if (!throw_in_went_straight_out()) return;
  MatchFlowValues& flow = g_match_flow;
  BallPlayState& play = g_ball_play;
  flow.throw_in_taken = 0;
  const std::uint8_t thrower = flow.thrower;
  const std::uint8_t other = active_player_of_side(side_of(thrower) ^ 1);
  // Copying from the end down keeps each entry until it has been moved. A history of 5, 8, 9
  // becomes the other player, 5, 8.
  for (int i = kBallHistory - 1; i > 1; --i) {
    play.touch_ids[i] = play.touch_ids[i - 1];
    play.touch_frames[i] = play.touch_frames[i - 1];
  }
  play.touch_ids[1] = thrower;
  play.touch_ids[0] = other;
  flow.out_toucher = other;
}

void start_goal_kick_or_corner() {
  MatchFlowValues& flow = g_match_flow;
  MatchBall& b = g_ball;
  begin_ball_restart();
  b.exit_state = b.state;
  b.exit_speed = b.m.speed;
  restart_spot_at_ball();
  note_ball_out(1);
  refresh_players_job(kRestartJob);

  const bool drill = mode5_active();
  std::uint8_t a = flow.out_toucher;
  // These drills treat the ball as put out by side 1 whoever touched it, so a corner goes to side
  // 0.
  if (drill && (!mode5_rule_c() || drill_kind0_variant())) {
    flow.out_toucher = kFirstPlayerSide1;
    a = kFirstPlayerSide1;
  }
  const float s = side_sign(side_of(a));
  // Positive when the last toucher attacks the goal the ball passed, so the defenders restart with
  // a goal kick.
  bool goal_kick = s * b.m.x > 0.0f;
  if (drill) goal_kick = !drill_kind0_variant() && (mode5_rule_c() ? s * b.m.x > 0.0f : b.m.x < 0.0f);

  if (goal_kick) {
    end_play_on_watch();
    start_play_on_watch();
    const int taking_side = side_of(a) ^ 1;
    if (!drill) {
      match_output().commentary(1);
      flow.restart_taker = first_id_of_side(taking_side);
    } else if (mode5_rule_c()) {
      flow.restart_taker = first_id_of_side(taking_side);
    } else {
      // Takes the first active player among ids 1 to 11; kNoPlayer stays if there is none.
      flow.restart_taker = kNoPlayer;
      for (std::uint8_t id = 1; id <= 11; ++id) {
        const MatchPlayer& p = player_by_id(id);
        if (motion_player_of(p) && motion_player_of(p)->active) {
          flow.restart_taker = id;
          break;
        }
      }
    }
    flow.restart_second = kNoPlayer;
    // Looks back over the last three touches for the latest player who attacks this goal; it stays
    // kNoPlayer when all three were defenders or empty.
    for (int i = 0; i < 3; ++i) {
      const std::uint8_t t = g_ball_play.touch_ids[i];
      if (t == kNoPlayer) continue;
      if (side_sign(side_of(t)) * flow.restart_x > 0.0f) {
        flow.restart_second = t;
        break;
      }
    }
    g_match_players.state.foul_restart_detail = flow.restart_detail;
    enter_restart_situation(kSituationGoalKick);
    return;
  }
  end_play_on_watch();
  if (!drill) {
    match_output().commentary(2);
    advance_match_clock(7);
  }
  flow.restart_taker = first_id_of_side(side_of(flow.out_toucher) ^ 1);
  enter_restart_situation(kSituationCorner);
}

void start_throw_in() {
  MatchFlowValues& flow = g_match_flow;
  begin_ball_restart();
  restart_spot_at_ball();
  end_play_on_watch();
  start_play_on_watch();
  refresh_players_job(kRestartJob);
  // Read after begin_ball_restart, which may have changed out_toucher: a throw by side 0 that went
  // straight out is charged to side 1, so side 0 throws again.
  const int taking_side = side_of(flow.out_toucher) ^ 1;
  if (!mode5_active()) {
    match_output().commentary(0);
    flow.restart_taker = choose_throw_in_taker(taking_side);
    flow.restart_second = kNoPlayer;
    advance_match_clock(6);
  } else if (drill_kind0_variant()) {
    // In this drill a ball over the touch line restarts as a corner, which is why the branch
    // returns before the throw-in situation is set.
    flow.restart_taker = choose_first_restart_player(kNoPlayer);
    flow.restart_second = kNoPlayer;
    note_ball_out(1);
    match_output().hud_fade_end();
    enter_restart_situation(kSituationCorner);
    return;
  } else if (mode5_rule_c()) {
    std::uint8_t taker = active_player_of_side(taking_side);
    // Without an active player, the taker is the first one after the side's first id with a
    // non-zero squad key.
    if (taker == kNoPlayer) {
      for (int k = 1; k < 11; ++k) {
        const std::uint8_t id = static_cast<std::uint8_t>(first_id_of_side(taking_side) + k);
        if (squad_player_of(player_by_id(id)).key != 0) {
          taker = id;
          break;
        }
      }
    }
    flow.restart_taker = taker;
  } else {
    flow.restart_taker = active_player_of_side(0);
  }
  note_ball_out(1);
  match_output().hud_fade_end();
  enter_restart_situation(kSituationThrowIn);
}

void handle_goal() {
  MatchFlowValues& flow = g_match_flow;
  flow.previous_out_toucher = flow.out_toucher;
  refresh_players_job(kRestartJob);
  // In this mode a goal does not count: it sets the completion flag and play goes on with a goal
  // kick or a corner.
  if (flow.no_goal_mode) {
    // Has to run before the goal kick test, which reads the goal_credit_own it writes.
    const std::uint8_t scorer = credit_goal();
    const std::uint8_t b_id = scorer == kNoPlayer ? 1 : scorer;
    set_mode5_completion_flag();
    bool goal_kick = false;
    if (!drill_kind0_variant()) {
      if (mode5_rule_c()) {
        const float s = side_sign(side_of(b_id));
        // When credit_goal found a scorer, one half of this holds: he attacks this goal, or it is
        // his own goal.
        goal_kick = (!flow.goal_credit_own && s * g_ball.m.x > 0.0f) || (flow.goal_credit_own && s * g_ball.m.x < 0.0f);
      } else {
        goal_kick = g_ball.m.x < 0.0f;
      }
    }
    if (goal_kick) {
      // Side 0 defends the goal at -x, so the goal kick there is its own.
      const int side = g_ball.m.x < 0.0f ? 0 : 1;
      flow.restart_x = side == 0 ? -kGoalLineX : kGoalLineX;
      flow.restart_y = g_ball.m.y;
      flow.restart_z = g_ball.m.z;
      flow.restart_taker = first_id_of_side(side);
      match_output().hud_fade_end();
      enter_restart_situation(kSituationGoalKick);
    } else {
      // The corner is placed at +x whichever goal the ball entered.
      flow.restart_x = kGoalLineX;
      flow.restart_y = g_ball.m.y;
      flow.restart_z = g_ball.m.z;
      const bool variant34 = mode5_variant3() || mode5_variant4();
      flow.restart_taker = (g_ball.m.x >= 0.0f || variant34) ? 1 : kFirstPlayerSide1;
      match_output().hud_fade_end();
      enter_restart_situation(kSituationCorner);
    }
    return;
  }
  match_output().clear_replay_flag();
  if (mode5_kind4()) set_mode5_goal_flag();
  std::uint8_t scorer = credit_goal();
  // The lookups below need a real id, so player 1 stands in when nobody touched the ball.
  if (scorer == kNoPlayer) scorer = 1;
  flow.restart_taker = scorer;
  const std::uint8_t period = g_match_frame.period;
  g_golden_goal.flag = (period == 2 || period == 3) && g_match_settings.extra_time_rule == kExtraTimeRuleGoldenGoal;
  const int team = player_by_id(scorer).team;
  // An own goal counts for the other team: one by team 0 gives 1.
  flow.scoring_team = static_cast<std::uint8_t>(flow.goal_credit_own ? team ^ 1 : team);
  set_game_state(1, kSituationGoal);
}
