// Bookkeeping of the ball actions: which action a player returns to after an
// interruption and the clearing of a pending one, taking the ball into the
// hands, bringing a player back onto the pitch, and small per-frame
// refreshes. The return state (255 none) is entered later by the resumption
// of interrupted actions.
#pragma once

#include <cstdint>

struct MatchPlayer;

constexpr std::uint16_t kNoReturnState = 255;

void remember_return_state(MatchPlayer* player);
void clear_pending_ball_action(MatchPlayer* player);
void take_ball_possession(MatchPlayer* player);
// Sends the first free player of the side's pressing pair for the point
// (x, z) after the ball (action state 27), the pair becoming the side's
// active pair; mode 2 keeps the pairs as they are, a nonzero mode does the
// same for the other side. With switch_control the controller follows him.
// The asking player is never sent; a pad-driven candidate ends the search.
void assign_chasers_to_point(MatchPlayer* player, int mode, int switch_control, float x, float z);
// The same with the pair of players who meet the ball first on its path.
void assign_chasers_by_arrival(MatchPlayer* player, int mode, int switch_control);
// Takes team-mates out of the way of one of his side's two active players
// who goes for the ball: those near him follow him (action state 69), and
// with allow_far those near his meeting point move off it. Positioning
// players get a job request instead. The target cursor is put back.
void clear_teammates_from_ball(MatchPlayer* player, int allow_far);
void return_to_pitch_check(MatchPlayer* player);
void refresh_angles_to_ball();
void stand_when_motion_done(MatchPlayer* player);
// Bit 17 of ability word 8.
int trait_bit17(const MatchPlayer* player);
