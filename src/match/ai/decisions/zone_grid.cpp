/*
 * Turns player positions into a head count per cell, two four-bit counters to a byte, and looks up
 * role holders in the sides' set-ups. The counts depend on build_zone_grid having run: the queries
 * read the shared grid and the cell stored on the player, and both stay as they were at the last
 * rebuild however far he has moved since.
 */
#include "match/ai/decisions/zone_grid.h"

#include "match/ai/decisions/computer_decisions.h"
#include "match/ai/decisions/decision_fields.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/pitch.h"
#include "match/core/team_data.h"

using namespace decision_fields;

namespace {

constexpr float kHalfLength = kGoalLineX, kHalfWidth = kTouchLineZ;
// Single-precision cell factors: 27/26930 and 17/17458.
constexpr float kColumnFactor = 27.0f / 26930.0f;
constexpr float kRowFactor = 17.0f / 17458.0f;
constexpr std::uint8_t kNotCounted = 255;
constexpr int kAheadKind = 8;

std::uint32_t clamp_cell(float v, std::uint32_t last) {
  // The cast drops the fraction, so an offset of 2000 units gives 2000 * 27 / 26930 = 2.005,
  // column 2. A player exactly on the far line would land one past the last cell and is pulled
  // back into it.
  const auto c = static_cast<std::int32_t>(v);
  if (c < 0) return 0;
  return static_cast<std::uint32_t>(c) > last ? last : static_cast<std::uint32_t>(c);
}

std::uint8_t* grid() { return g_computer_players.zone_grid; }

}  // namespace

void build_zone_grid() {
  for (std::uint8_t& cell : g_computer_players.zone_grid) cell = 0;
  for (int id = 1; id <= 2 * kPlayersPerSide; ++id) {
    MatchPlayer& p = player_by_id(static_cast<std::uint8_t>(id));
    if (!player_is_active(&p) || p.x > kHalfLength || p.x < -kHalfLength || p.z > kHalfWidth || p.z < -kHalfWidth) {
      zone_cell_x(&p) = kNotCounted;
      zone_cell_z(&p) = kNotCounted;
      continue;
    }
    const std::uint32_t column = clamp_cell((p.x + kHalfLength) * kColumnFactor, kZoneColumns - 1);
    const std::uint32_t row = clamp_cell((p.z + kHalfWidth) * kRowFactor, kZoneRows - 1);
    std::uint8_t& cell = grid()[column * kZoneRows + row];
    // Adding 16 raises the high nibble and leaves the low one alone. With eleven players to a side
    // neither nibble can pass 15 and carry.
    cell = static_cast<std::uint8_t>(cell + (side_of_id(p.id) == 0 ? 1 : 16));
    zone_cell_x(&p) = static_cast<std::uint8_t>(column);
    zone_cell_z(&p) = static_cast<std::uint8_t>(row);
  }
}

std::uint8_t zone_cell_count(std::uint32_t column, std::uint32_t row, int high) {
  if (column >= kZoneColumns || row >= kZoneRows) return 0;
  const std::uint8_t cell = grid()[column * kZoneRows + row];
  return high != 0 ? static_cast<std::uint8_t>(cell >> 4) : static_cast<std::uint8_t>(cell & 0x0f);
}

std::uint8_t zone_opponents_ahead(const MatchPlayer* p, int kind) {
  if (kind != kAheadKind) return 0;
  const int side = p->side & 1;
  const std::uint32_t first = zone_cell_x(p) + static_cast<std::uint32_t>(side);
  const std::uint32_t step = side == 0 ? 1u : 0xffffffffu;
  const std::uint32_t row = zone_cell_z(p);
  unsigned count = 0;
  for (std::uint32_t k = 0; k < 3; ++k) {
    const std::uint32_t column = first + k * step;
    // In row 0 the unsigned row - 1 wraps to a huge value, which zone_cell_count answers with 0,
    // and the != test still lets the loop go on to rows 0 and 1. A player stored as 255/255 counts
    // 0 the same way.
    for (std::uint32_t r = row - 1; r != row + 2; ++r) count += zone_cell_count(column, r, side == 0);
  }
  return static_cast<std::uint8_t>(count);
}

std::uint8_t find_set_piece_role(const MatchPlayer* p, std::uint8_t kind) {
  const SideMatchSetup& setup = g_team_data.setups[p->team & 1];
  for (int i = 0; i < 3; ++i)
    if (setup.role_slot[i] == p->squad_slot && setup.role_kind[i] == kind) return setup.role_value[i];
  return 0;
}

std::uint8_t find_set_piece_taker(int side, std::uint8_t kind) {
  for (int k = 0; k < kPlayersPerSide; ++k) {
    const MatchPlayer& p = player_by_id(static_cast<std::uint8_t>(first_id_of_side(side) + k));
    if (!player_is_active(&p)) continue;
    const SideMatchSetup& setup = g_team_data.setups[p.team & 1];
    for (int i = 0; i < 3; ++i)
      if (setup.role_slot[i] == p.squad_slot && setup.role_kind[i] == kind) return p.id;
  }
  return 0;
}
