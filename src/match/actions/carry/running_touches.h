// Touches of a player who is already running: a touch that takes the ball
// on in his stride (start_running_touch, tried for the families 871, 933 and
// 936 by try_running_touch_families), a touch along his run that keeps the
// pace (start_run_on_touch), a touch aside with 805/806/811
// (start_side_touch) and a turn onto a ball rolling in front of him with
// motion 802 (try_start_turn_touch). Each starter runs its tests in order,
// asks motion_meets_ball for the motion it settled on and on success starts
// it in action state 14 (sub-states 176/160, 160, 129 and 48); on a failed
// test it answers false and leaves the player unchanged.
#pragma once

#include <cstdint>

struct MatchPlayer;

bool start_running_touch(MatchPlayer* player, std::uint16_t family);
bool try_running_touch_families(MatchPlayer* player, int allow_936);
bool start_run_on_touch(MatchPlayer* player, std::uint16_t run_direction, std::uint16_t play_direction);
bool start_side_touch(MatchPlayer* player, std::uint16_t motion, std::uint16_t b, std::uint16_t c, int mirror,
                      int frame);
bool try_start_turn_touch(MatchPlayer* player);
