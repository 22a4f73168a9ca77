// The figures of a kick and what follows a shot (see kick_figures.h).
#include "match/actions/kick_figures.h"

#include "match/core/match_random.h"
#include "match/core/match_player.h"

std::int32_t computer_kick_gauge(MatchPlayer*) { return 0; }

std::int32_t shot_aim_offset(MatchPlayer*) { return 688; }

// Draws afresh on each call, so a caller that needs one aim throughout a kick must keep the value.
std::int32_t kick_aim_z_from_pad(MatchPlayer*) {
  constexpr std::int32_t kNearCentre = 896;
  return match_random_spread(kNearCentre);
}

// Both numbers are ignored, and player is read without a check, so it must not be null.
std::uint16_t gauge_kick_direction(MatchPlayer* player, std::int32_t, std::int32_t) { return player->facing; }

bool kick_under_pressure(MatchPlayer*) { return false; }

void start_shot_reactions(MatchPlayer*, int) {}

bool keeper_line_blocked(MatchPlayer*) { return false; }

bool start_state_18_action(MatchPlayer*, int) { return false; }

// The player is not read, so the answer is false whatever his state.
bool kick_follow_through_contact(MatchPlayer*) { return false; }

bool reach_ball_from_ground(MatchPlayer*) { return false; }

void contact_nearby_presser(MatchPlayer*) {}
