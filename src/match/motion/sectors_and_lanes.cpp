#include "match/motion/sectors_and_lanes.h"

#include "match/actions/squared_distance.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/neighbour_calls.h"
#include "match/motion/motion_geometry.h"


namespace {
constexpr float kSectorReach = 2048.0f;
constexpr std::uint32_t kSectorReachSq = 2048u * 2048u;
constexpr int kFullPressure = 100;
constexpr float kLaneLookAhead = 2.0f;

int opponents_first_id(const MatchPlayer* p) { return first_id_of_side(side_of_id(p->id) ^ 1); }
}  // namespace

void reset_sector_pressure() { g_sector_pressure = SectorPressure{}; }

void evaluate_direction_sectors(const MatchPlayer* player) {
  note_neighbour_call("evaluate_direction_sectors");
  reset_sector_pressure();
  const int first = opponents_first_id(player);
  for (int id = first; id < first + kPlayersPerSide; ++id) {
    const MatchPlayer& o = g_match_players.slots[id];
    if (!player_is_active(&o)) continue;
    const std::uint32_t d = squared_distance(o.x, o.z, player->x, player->z);
    if (d >= kSectorReachSq) continue;
    const std::uint16_t a = angle_to_point(player->x, player->z, o.x, o.z);
    const int sector = ((a + 0x1000) & 0xffff) >> 13;
    const int v = kFullPressure - static_cast<int>(sqrt_f(static_cast<float>(d)) * kFullPressure / kSectorReach);
    if (v > g_sector_pressure.value[sector]) g_sector_pressure.value[sector] = static_cast<std::uint8_t>(v);
  }
}

std::uint8_t direction_sector_value(std::uint16_t angle) {
  note_neighbour_call("direction_sector_value");
  return g_sector_pressure.value[((angle + 0x1000) & 0xffff) >> 13];
}

bool lane_is_clear(const MatchPlayer* player, std::uint16_t angle, std::uint32_t half_width,
                   std::uint32_t sq_length) {
  note_neighbour_call("lane_is_clear");
  const float px = player->x + kLaneLookAhead * player->vx;
  const float pz = player->z + kLaneLookAhead * player->vz;
  const int first = opponents_first_id(player);
  for (int id = first; id < first + kPlayersPerSide; ++id) {
    const MatchPlayer& o = g_match_players.slots[id];
    if (!player_is_active(&o)) continue;
    const float ox = o.x + kLaneLookAhead * o.vx;
    const float oz = o.z + kLaneLookAhead * o.vz;
    if (squared_distance(ox, oz, px, pz) >= sq_length) continue;
    if (angle_gap(angle, angle_to_point(px, pz, ox, oz)) <= half_width) return false;
  }
  return true;
}
