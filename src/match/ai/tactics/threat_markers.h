// The threat analysis and the man-marker hand-out of the side without the
// ball.
//
// While the ball is in play the team-AI tick runs these on the slots of its
// in-play cycle (team_tactics.cpp): analyse_threats grades every outfield
// attacker 0 (none) .. 3 (dangerous, needs a marker); find_markers records
// for every outfield player the nearest opponent on a marking job (39) at
// him; the four hand-outs give defenders a marking target with a reason,
// which the dispatcher turns into job 39:
//   assign_runner_markers      the holders of the two flank runs (jobs 9, 10)
//                              get a marker from a role preference list
//   assign_slot_markers        a formation position with a marking duty
//                              marks its duty's opponent in its own half
//   assign_threat_markers      the dangerous men, sorted from the marking
//                              reference z, take the cheapest free defender;
//                              then at most one pair of crossed markers swaps
//   assign_open_threat_markers dangerous men still loose, then threatening
//                              ones, take defenders from the midfield
// Outside play (and while a keeper holds the ball) nothing runs yet: the
// restart markers read the grades of the last run in play (see
// run_marking_cycle).
//
// The class 3 carries a wider window into the next run (it is held as 255
// during a run); the side without the ball keeps its old classes from its
// last attack and lets them fall by one every few runs.
#pragma once

#include <cstdint>

struct MatchPlayer;

void analyse_threats();
void find_markers();
// True when the player may not be given (or keep) a marking target, or be
// counted as a marked man's marker.
bool marking_blocked(const MatchPlayer* player);
// Active outfield players of the side on the ball graded at least level.
std::uint8_t count_threats_at_least(std::uint8_t level);
// 0 a dangerous man has no defender in the square ahead of him, 1 one is
// loosely marked, 2 every dangerous man is tightly marked.
std::uint8_t threat_cover_state();

void assign_runner_markers();
// The marker chosen for the runner from the role list (15 entries); 0 none.
std::uint8_t assign_runner_marker(std::uint8_t runner, const std::uint8_t* roles);
void assign_slot_markers();
void assign_threat_markers();
void swap_crossed_markers();
void assign_open_threat_markers();
// Orders the ten ids (255 empty, left in place) by their z distance from r,
// nearest first.
void sort_ids_by_z_distance(std::uint8_t* ids, std::int16_t r);

// The in-play cycle's marking slots of the team-AI tick (the analyses of
// other jobs share the cycle and are not here).
void run_marking_cycle();
