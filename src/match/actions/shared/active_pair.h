// The active pair around the ball. Each side keeps an ActivePlayerPair: the
// active player, who goes for the ball, and the second player. The action
// states of players near the ball ask update_active_pair every few frames
// (by id, on a cycle of ScaledFrameTable entry 4 or 8) whether a team-mate
// reaches the ball first; when one does, the role is handed over: he is put
// into a chasing state and becomes the active player, and the former active
// player stands down (action state 24, sub-state 16) with chase_timer
// entry 16 so he does not chase again at once.
#pragma once

#include <cstdint>

struct MatchPlayer;

// False when it changed the pair or handed a role over, true otherwise; the
// ball's target cursor is left as it was found.
bool update_active_pair(MatchPlayer* player);
// May put the team-mate E into state 7 or 24 (a and b: the player's and the
// opponent's squared distances to their points).
void stand_down_teammate(MatchPlayer* player, MatchPlayer* mate, std::uint32_t a, std::uint32_t b);
// Whether the player on the ball or next to it goes on for it (a: the
// direction he wants); false when he should give it up. Leaves the ball's
// target cursor as it found it.
bool keep_going_for_ball(MatchPlayer* player, std::uint16_t a);
bool teammate_can_stand_down(const MatchPlayer* player);
bool teammate_can_take_chase(const MatchPlayer* player);
// The other member of his side's active pair: the second when he is the
// active player, else the active player (255 when that place is empty).
std::uint8_t pair_partner(const MatchPlayer* player);
// After a kick: when the ball has come loose (ball state 11 or 15), or the
// other side last touched a ball someone holds, the player's ball view is
// reloaded and the active pair re-decided; otherwise nothing.
void refresh_active_pair_after_kick(MatchPlayer* player);
// The other side picks its pressing pair (with the keeper allowed) for the
// point, near-only, or for the ball; the first of the pair, or null.
MatchPlayer* opposing_presser_for_point(const MatchPlayer* player, float x, float z);
MatchPlayer* opposing_presser_near_ball(const MatchPlayer* player);
// The other side picks its pressing pair (keeper allowed) as the two men
// nearest the point, wherever the ball is now; the first of the pair, or
// null.
MatchPlayer* opposing_nearest_to_point(const MatchPlayer* player, float x, float z);
