// Match-flow values of the restarts: who counts as the last toucher for
// out-of-play decisions, where and by whom the ball is put back into play,
// the goal bookkeeping of the out-of-play check and the set-piece flags
// that change what a goal counts as. Written by the out-of-play check
// (out_of_play.cpp), the set-piece code and the ball update; read by the
// clock, the restarts and the statistics.
#pragma once

#include <cstdint>

// The values of `restart_kind`: the restart being prepared, 8 once its taker
// has played the ball.
inline constexpr std::uint8_t kRestartKindFreeKick = 0;
inline constexpr std::uint8_t kRestartKindThrowIn = 1;
inline constexpr std::uint8_t kRestartKindCorner = 2;
inline constexpr std::uint8_t kRestartKindPenalty = 3;
inline constexpr std::uint8_t kRestartKindOffside = 4;
inline constexpr std::uint8_t kRestartKindGoalKick = 5;
inline constexpr std::uint8_t kRestartKindKickOff = 6;
inline constexpr std::uint8_t kRestartKindShootout = 7;
inline constexpr std::uint8_t kRestartKindTaken = 8;
// The referee restarts play holding the ball (the dropped ball).
inline constexpr std::uint8_t kRestartKindReferee = 9;
// Play stopped for a player who stays down; the dropped ball follows.
inline constexpr std::uint8_t kRestartKindPlayerDown = 10;

// Lifetime: per match; reset_match_flow_values at match set-up (the restart
// members are rewritten at every stoppage).
struct MatchFlowValues {
  // The toucher that counts for out-of-play decisions, and its value when the
  // last restart began.
  std::uint8_t out_toucher = 255;
  std::uint8_t previous_out_toucher = 255;
  // The restart spot (its y is the ball's height when it left the pitch),
  // the taker and the second restart player (255 none).
  float restart_x = 0.0f, restart_y = 0.0f, restart_z = 0.0f;
  std::uint8_t restart_taker = 255;
  std::uint8_t restart_second = 255;
  // Raised by the goal scene while it plays (read by the scene takeover
  // test in the goal situation).
  std::uint8_t goal_scene_flag = 0;
  // The kind of the restart being prepared (RestartKind).
  std::uint8_t restart_kind = 0;
  // A byte describing the play before the restart (17: the ball was carried
  // over the line); copied into the foul block of the MatchStateRecord.
  std::uint8_t restart_detail = 0;
  // The throw-in watch, set by the throw-in code.
  std::uint8_t throw_in_taken = 0;
  std::uint8_t thrower = 255;
  // Set by the set-piece code for a restart from which a goal into the own
  // goal (no_own_goal) or any direct goal (no_direct_goal) does not count;
  // cleared at the next touch.
  std::uint8_t no_own_goal = 0;
  std::uint8_t no_direct_goal = 0;
  // Set by scripted situations: a ball in the goal leads to a goal kick or a
  // corner instead of a goal.
  std::uint8_t no_goal_mode = 0;
  // The goal just credited is an own goal; its assist (255 none).
  std::uint8_t goal_credit_own = 0;
  std::uint8_t goal_assist = 255;
  // The ball entered a goal while the ball was dead.
  std::uint8_t dead_ball_goal = 0;
  // The golden-goal flag raised by a goal in extra time under rule 1.
  std::uint8_t golden_goal = 0;
  // The ball-claim state byte (2 after a corner-flag deflection).
  std::uint8_t ball_claim_state = 0;
  // The team that scored the goal just credited (255 none).
  std::uint8_t scoring_team = 255;
  // Left by the foul and offside calls for the restart handlers.
  std::uint8_t indirect_free_kick = 0;
  std::uint8_t foul_called = 0;
  bool operator==(const MatchFlowValues&) const = default;
};
extern MatchFlowValues& g_match_flow;  // in g_match_state
void reset_match_flow_values();

// Where the player takes the current restart from: the restart spot of the
// situation, the taker's place at a corner or goal kick (pitch units). The
// set pieces compute it (restarts.cpp); the match reads it everywhere.
void restart_position(float& x, float& z, std::uint8_t id);
