// The active pair of each side: the active player (who goes for the ball or
// has it) and the second (his backer), re-decided by the team-AI tick for
// one side a frame, and the near-ball pair beside it.
//
// choose_active_pair reads the situation of the ball:
//   someone controls it  the side without the ball chooses its pair through
//                        choose_defending_pair; any other side takes the
//                        holder, else the nearest, first
//   ball state 1         the two who will meet the kicked ball's aim point
//                        or its path soonest
//   a landing point      choose_pair_by_landing_point: the person's locked
//                        players first
//   a loose ball         the two nearest its point ten frames on, a man
//                        on a dangerous marking job kept out of it
// A player locked to a person's controller measures his distance at a
// fraction of everyone else's, so he keeps first place at all but extreme
// distances. The keys are 64 bits wide: the penalties add up past 32 bits.
#pragma once

#include <cstdint>

struct MatchPlayer;

void choose_active_pair(std::uint8_t id);
void choose_defending_pair(std::uint8_t id);
void choose_pair_by_landing_point(std::uint8_t id);
// The two outfield players of the side of id, other than its active pair,
// nearest the ball within 512 units (ties keep the earlier id).
void update_near_ball_pair(std::uint8_t id);

// The class functions of the choice, each by the zone of play, the player's
// role and marking target and the analyses' flags.
// How readily he goes for the ball: 0 readily, 1, 3 not.
int ball_chase_class(const MatchPlayer* player);
// How readily he presses the player on the ball: 0 .. 3, plus 16 for a
// forward whose side plays in its own half.
int press_class(const MatchPlayer* player);
// How well he covers behind the active player: 0 .. 4.
int cover_class(const MatchPlayer* player);
std::uint32_t zone5_weight(std::uint32_t gap, std::uint32_t value, const MatchPlayer* player);
// True keeps the active player's full key (he is the one who should stay
// back rather than chase).
bool keep_back_check(const MatchPlayer* player);
