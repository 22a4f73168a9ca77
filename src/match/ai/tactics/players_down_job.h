// The players-down stand-by. While players lie hurt and play goes on (the
// play-on watch with its kind 1..3), the players who must not interfere are
// taken out of play: check_players_down_job, run by the dispatcher before
// every job, gives them job 57, and job 57 puts them into the stand-off
// state (84) with their defence formation point as the target. The watch
// ending, or the stand-off rules no longer holding for a player, sends him
// back through job 0 to his default job.
//
// The rules of who stands off are the stand-off state's own
// (stand_off_rules_hold): the active player of the side that played the
// ball last, and the opponents' active player while the ball is loose, stay
// in play. A player off the pitch for treatment is left alone.
#pragma once

#include <cstdint>

struct MatchPlayer;

inline constexpr std::uint8_t kJobPlayersDown = 57;

void check_players_down_job(MatchPlayer* player);
void job_players_down(MatchPlayer* player);
