// Small rules that turn a player's abilities, the pitch and the weather into
// numbers for the kick and touch code of the action states: the last
// correction of a kick's power, the random spread of a touch, the extra power
// of a hurried or pressed kick, the ball-control factor of the current
// motion, the aim window of a kick motion, the lift of a trap, and the one
// routine through which every action and the tactics tick change a player's
// stamina.
//
// Every draw comes from the match random stream, and the order of the draws
// is part of each rule: the stream is shared, so a changed order changes the
// match.
#pragma once

#include <cstdint>

struct MatchPlayer;

std::int32_t adjust_kick_power(const MatchPlayer* player, std::uint16_t direction, std::int32_t power);
std::int32_t ability_random_delay(const MatchPlayer* player, std::int32_t amount);
std::int32_t random_fraction_spread(std::int32_t amount);
std::int32_t kick_power_bonus(const MatchPlayer* player);
std::int32_t motion_control_factor(const MatchPlayer* player);
std::uint16_t kick_aim_window(const MatchPlayer* player, std::uint16_t aim);
std::int32_t trap_touch_lift(const MatchPlayer* player);
// The player's shot power: the base of the ball's speed in the striking
// states (volleys, headers, the penalty). No state writes a value for it, so
// it is worked out from his shooting-power ability (the field at bit 14 of
// the word at byte 100, rescaled over 50): 17408 for the weakest shot up to
// 22208 for the strongest, the same every time it is read.
std::int32_t shot_power(const MatchPlayer* player);
// Outside open play nothing changes (the situation is returned); a standing
// player's stamina never changes (0).
std::int32_t change_player_stamina(const MatchPlayer* player, std::int32_t amount);
std::int32_t stamina_work_value(const MatchPlayer* player);
