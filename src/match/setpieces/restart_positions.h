// Restart positions and clearance.
//
// While a restart is prepared the off-ball computer players hold one of the
// restart jobs (1 corner, 2 free kick, 3 throw-in, 4 goal kick). The restart
// place routines of the set pieces propose a place in RestartTargetPoint;
// restart_job_position shapes it by the team's attacking level, a small
// waiting-place offset, the limits of the pitch and the offside line, and
// hands it to the target setter. keep_restart_clearance keeps every target
// out of the ring the rules and the taker need around the restart, of the
// radius restart_spacing gives. A pad player may walk his restart target
// about with the stick (pad_restart_walk).
//
// The touch line is the match core's one (|z| = 8729); the restart walk
// keeps a pad player's target 64 inside it (8665).
//
// At a throw-in the taker needs team-mates to throw to: send_throw_in_support
// gives two or three of them the throw-in job in its spot-search phase, and
// throw_in_support_step runs the phases of that job: find a free spot near
// the thrower, offer there and move about, run forward, wait at an advanced
// place, or fall back to the ordinary restart positioning.
#pragma once

#include <cstdint>
#include <optional>

struct MatchPlayer;

// Lifetime: a work point written by the restart places and read at once;
// per match.
struct RestartTargetPoint {
  float x = 0.0f, z = 0.0f;
  float side_sign = 1.0f;
  bool operator==(const RestartTargetPoint&) const = default;
};
extern RestartTargetPoint& g_restart_target_point;  // in g_match_state

std::int32_t restart_spacing(const MatchPlayer* player);
void restart_job_position(MatchPlayer* player);
// 1 when a rule moved the target out of the clearance, 0 when it was only
// clamped.
int keep_restart_clearance(MatchPlayer* player);
void pad_restart_input(MatchPlayer* player);
void pad_restart_walk(MatchPlayer* player);
// The turn added to the pad direction of a restart walk in a situation, by
// the camera's kind and the restart taker; none where the walk is not
// allowed.
std::optional<std::uint16_t> restart_walk_correction(std::uint8_t situation);

void send_throw_in_support();
void throw_in_support_step(MatchPlayer* player);

// The restart jobs and the job of the keeper's possession.
//
// While the ball is dead each player holds the job of the restart: 1 at a
// corner, 2 at a free kick, 3 at a throw-in, 4 at a goal kick, 6 at a
// penalty, and 7 while a keeper holds the ball. The restart places come from
// the set pieces (restart_job_position, restart_position_for_player); these
// handlers choose which place routine runs, add the moves of their own (the
// short-corner walk, the guard at the penalty spot, the moves of the side
// in possession at a free kick), keep every player but the taker out of the
// free kick's ring around the ball, and end the job once the restart is
// over: jobs 1 and 2 while the ball and the player are out of the end
// thirds, 3 with the throw-in, 4 on the fourth frame after the goal kick,
// 5 and 6 with the shoot-out and the penalty, and 7 when the keeper lets the
// ball go. The shoot-out's places are taken again only on the player's own
// slow think turn (one frame in twenty of the restart slot's period).
void job_corner(MatchPlayer* player);
void job_free_kick(MatchPlayer* player);
void job_throw_in(MatchPlayer* player);
void job_goal_kick(MatchPlayer* player);
void job_shootout_kick(MatchPlayer* player);
void job_penalty_kick(MatchPlayer* player);
void job_keeper_has_ball(MatchPlayer* player);
// The defender who guards the penalty spot at a free kick deep in his half.
bool free_kick_spot_guard_test(const MatchPlayer* player);

// Nobody but the taker is targeted nearer the ball than this at a free kick.
inline constexpr float kFreeKickJobRing = 2856.0f;
