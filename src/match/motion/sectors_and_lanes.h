// Direction sectors and lanes around a player: how free the space is.
//
// SectorPressure holds, for the player evaluated last, how strongly the
// opponents near him (and the pitch's edges) crowd each of the eight
// 45-degree sectors around him, 0 free .. 99 blocked. Sector k is centred on
// the angle k x 0x2000; positions are predicted a few frames ahead from the
// velocities. Only the two opposing active players, the nearest other
// opponent and the opposing keeper are counted. The pressure is read through
// the SectorLists, fixed preference orders of sectors fanning out around a
// heading.
//
// lane_is_clear asks whether a corridor from the player toward an angle is
// free of opponents; it is asked many times a frame for one player, so the
// squared distances from his predicted point to the opponents are kept in
// the LaneCache, keyed by player, predicted point and frame. The key holds
// the point in 32 bits: off the pitch a figure stands at x = 32767, which a
// 16-bit key could not tell from a wrapped value.
#pragma once

#include <cstdint>

struct MatchPlayer;

constexpr int kDirectionSectors = 8;
constexpr std::uint16_t kNoSectorAngle = 0xffff;

// Lifetime: refilled by every evaluate_direction_sectors; per match.
struct SectorPressure {
  std::uint8_t value[kDirectionSectors] = {};
  bool operator==(const SectorPressure&) const = default;
};
extern SectorPressure& g_sector_pressure;  // in g_match_state
void reset_sector_pressure();

// The ten preference lists A..J (9 bytes each, 255 ends a list).
enum SectorList : int { kListA, kListB, kListC, kListD, kListE, kListF, kListG, kListH, kListI, kListJ };
constexpr int kSectorListCount = 10;
constexpr int kSectorListBytes = 9;

// Lifetime: per match; filled by fill_sector_lists (reset_sector_lists at
// match start).
struct SectorLists {
  std::uint8_t list[kSectorListCount][kSectorListBytes] = {};
  // The last mode 0 or 1 fill.
  std::uint8_t mode = 0;
  bool operator==(const SectorLists&) const = default;
};
extern SectorLists& g_sector_lists;  // in g_match_state

// Lifetime: per match; a memo of lane_is_clear for one player per frame.
struct LaneCache {
  std::uint8_t player = 255;
  std::int32_t x = 0, z = 0;
  std::uint32_t frame = 0;
  std::uint32_t dist_sq[11] = {};
  bool operator==(const LaneCache&) const = default;
};
extern LaneCache& g_lane_cache;  // in g_match_state

// The sector of an angle: ((a + 0x1000) >> 13) & 7.
int sector_of_angle(std::uint16_t angle);

void evaluate_direction_sectors(const MatchPlayer* player);
std::uint8_t direction_sector_value(std::uint16_t angle);
// True when v is at least the value of the angle's sector.
bool sector_value_within(std::uint16_t angle, std::uint8_t v);
// The angle of the sector with the lowest value (lowest index among
// equals); 0 when no value is below 100.
std::uint16_t least_pressured_sector();
void fill_sector_lists(int mode);
// The angle of the first of the list's first n entries whose value is at
// most t; kNoSectorAngle when none.
std::uint16_t pick_sector_entry(int list, int n, std::uint8_t t);
std::uint16_t pick_sector_near_heading(std::uint16_t angle, int n, std::uint8_t t);
std::uint16_t pick_sector_by_kind(const MatchPlayer* player, int kind, int n, std::uint8_t t);

// True when no active opponent, predicted 2 frames ahead, lies nearer than
// sq_length inside half_width (angle_gap units; a larger value is an angle
// and is taken >> 8) of the angle, the lane widened near the player.
bool lane_is_clear(const MatchPlayer* player, std::uint16_t angle, std::uint32_t half_width,
                   std::uint32_t sq_length);
