// The routines of the flank attack: where the wide ball player dribbles,
// whether he drives at goal, when he hands back to the central carry, when
// he cuts back from the goal line, and whether and how he crosses.
#pragma once

#include <cstdint>

struct MatchPlayer;

// 0: a direction was stored in the side's last wanted angle; 255: none.
std::uint8_t choose_flank_dribble_direction(MatchPlayer* player);
bool wants_drive_at_goal(MatchPlayer* player);
// True when it has handed the player to another task.
bool flank_zone_handover(MatchPlayer* player);
// 0 nothing; 1 turned back or a skill move; 2 turned inside.
int try_flank_cut_back(MatchPlayer* player);
// True when it gave the cross or set the lay-off; *score is the cross
// score 0..100 (0: no cross was considered).
bool decide_cross(MatchPlayer* player, std::int32_t* score);
bool cross_run_ready(MatchPlayer* player, std::uint16_t direction);
