// Direction sectors and lanes around a player: the pressure of the eight
// 45-degree sectors around him and the clear-lane test toward an angle.
// Least behaviour so far: the pressure of a sector is the closeness (0..100)
// of the nearest opponent inside 2048 in it.
#pragma once

#include <cstdint>

struct MatchPlayer;

constexpr int kDirectionSectors = 8;

// Lifetime: refilled by every evaluate_direction_sectors; reset by tests.
struct SectorPressure {
  std::uint8_t value[kDirectionSectors] = {};
  bool operator==(const SectorPressure&) const = default;
};
extern SectorPressure& g_sector_pressure;  // in g_match_state
void reset_sector_pressure();

void evaluate_direction_sectors(const MatchPlayer* player);
// Pressure of the 45-degree sector that holds the angle.
std::uint8_t direction_sector_value(std::uint16_t angle);

// True when no opponent, predicted 2 frames ahead, lies within the squared
// length and within half_width angle_gap steps of the angle.
bool lane_is_clear(const MatchPlayer* player, std::uint16_t angle, std::uint32_t half_width,
                   std::uint32_t sq_length);
