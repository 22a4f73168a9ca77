// The free kick (situation 2): a step machine on level 2 of the state stack,
// on the set-piece frame (set_piece_frame.h).
//
//   step 0      set-up: a foul in the offender's own penalty area becomes a
//               penalty (situation 24); the shortage exits; the spot kept
//               out of the goal areas and 64 inside the lines; the taker
//               (pick_set_piece_taker of the victim), the possession flags,
//               the ball at the spot, every player's place, the wall and the
//               keeper; the two-man routine for an indirect kick within
//               40 m in front of goal
//   steps 4-7   the stoppage checks (leaving, returning, substitutions,
//               injuries); 10 and 12 the model reload
//   step 8      the routine choice: the kick style, the computer's own
//               two-man choice, the taker's motion bank
//   step 9      the walk-in, simulated many frames a logic frame while the
//               screen is black, until the taker stands at the ball and
//               nobody but the wall stands within 9.5 m of the spot; then
//               the kick set-up (free_kick_start_kick)
//   step 11     the routine toggle of a pad taker (normal, routine,
//               mirrored routine), while black
//   step 1      live: the taker in the set-piece kick state (48), the wall
//               in its state (53)
//
// There is no pause after the whistle and no fade step of its own: the foul
// stoppage before it has had them.
#pragma once

#include <cstdint>

#include "match/setpieces/restarts.h"

struct MatchPlayer;

// FreeKickRecord (g_free_kick) is declared in restarts.h beside the set-piece
// frame's record.

void situation_2_update();
// The free kick's step that cycles the two-man routine (a person's taker
// holding the modifier sends the free kick there).
inline constexpr std::uint8_t kFreeKickRoutineToggleStep = 11;

bool free_kick_mode_active();
void set_free_kick_mode(int mode);
bool restart_spot_in_attacking_half();
// The kick style (0..15) of the taker's ability word, cut by the situation.
std::int32_t set_piece_kick_style(MatchPlayer* player);
// Somebody but the exempt players (taker, second player, wall) stands within
// 9.5 m of the spot, or a keeper still walks to his place.
bool restart_area_occupied();
std::uint8_t choose_second_taker(const MatchPlayer* taker);
void place_second_taker(std::uint8_t taker_id);
void free_kick_start_kick(int direct);
void reset_remembered_takers();
// The free-kick distance display: the ball's distance to the taker's attacked
// goal centre in whole metres.
void post_free_kick_distance(const MatchPlayer* taker);

// The spot corrected out of the goal areas and 64 inside the lines.
void correct_free_kick_spot(float& x, float& z);

// The free-kick pass of the restart places: roles, the taker, every
// player's place, the markers' clearance, the wall and the keeper.
void place_players_for_free_kick();

// The set-piece taker of the given player's team (see choose_set_piece_taker);
// his team's first id when none.
std::uint8_t pick_set_piece_taker(std::uint8_t given);
std::uint8_t choose_set_piece_taker(std::uint8_t given);
