// The shot task's tests and moves. The tests judge the shot: its direction
// (snapped to the octant of his stronger foot by the abler computer), the
// fit of that direction to his heading, whether the ball can reach the
// goal, the shot as soon as the goal comes into view, the keeper straight
// ahead, and the shot or lay-off when an opponent closes in. The moves take
// the player toward a better shot or shoot: the run-on, the better angle,
// the hand-off to a cross or pass, the shoot-now rules of the keeper duel
// and of open play, the feint near the box and the shot past a keeper off
// his line. A routine that answers true has started the shot (through
// ai_start_shot_task) or set another task.
#pragma once

#include <cstdint>

struct MatchPlayer;

std::uint16_t shot_direction(MatchPlayer* player);
bool shot_direction_fits(const MatchPlayer* player, std::uint16_t heading, std::uint16_t direction,
                         std::uint32_t limit);
bool can_shoot(MatchPlayer* player);
bool try_shot_on_view(MatchPlayer* player, std::uint16_t heading);
bool keeper_straight_ahead(MatchPlayer* player);
bool shoot_when_pressed(MatchPlayer* player, std::uint16_t direction, std::uint16_t heading, std::uint32_t gap,
                        bool fits);

void shot_task_run_on(MatchPlayer* player);
void shot_task_take_angle(MatchPlayer* player);
bool shot_task_pass_off(MatchPlayer* player, std::uint32_t gap);
// 0 nothing decided (a direction may be set), 1 a shot or task started, 2
// a feint started, 3 a skill move with the shot press to follow.
int decide_shot_now(MatchPlayer* player, std::uint32_t gap, std::uint16_t heading, std::uint32_t subtask);
bool try_box_feint(MatchPlayer* player, std::uint16_t heading);
// 0 nothing, 1 the shot, 2 a feint.
int try_shot_past_keeper(MatchPlayer* player, std::uint16_t heading);

// The goalward direction of the take-on, also steered by the shot task.
bool pick_goalward_direction(MatchPlayer* player, int margin);
bool box_crowded_ahead(MatchPlayer* player);
