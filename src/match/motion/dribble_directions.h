// Dribble and escape directions: the sector pressures and lane tests turned
// into a running direction for a computer-controlled ball carrier: where to
// dribble when the wanted way is crowded, where to escape when pressed, when
// to turn back, and how to keep the run inside the pitch; and which way the
// side's sector lists swerve first (list mode 0 toward -z, 1 toward +z).
// Every routine gives an angle or 0xffff for none (the virtual pad is then
// released).
#pragma once

#include <cstdint>

struct MatchPlayer;

std::uint16_t choose_dribble_sector_direction(const MatchPlayer* player, std::uint16_t angle, bool* crowded);
std::uint16_t choose_escape_direction(MatchPlayer* player);
std::uint16_t pick_escape_sector(const MatchPlayer* player, std::uint8_t t);
std::uint16_t adjust_dribble_direction(const MatchPlayer* player, std::uint16_t angle);
std::uint16_t drop_direction_over_line(const MatchPlayer* player, std::uint16_t angle);
// Picks the order the sector lists swerve in for the ball player (kind 0
// from his dribble input, on its period; 1 from the task choice; 2 from the
// shot task, by his half of the width).
void update_sector_list_mode(const MatchPlayer* player, int kind);
