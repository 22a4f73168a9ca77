// Formations: the 22 stock formations, the builder that lays a formation
// block out from a stock formation's line counts, the rules of which
// position code a position may take, and the computer side's adjustment of
// its formation before a match.
//
// The grid: depth runs from the own goal (defenders at 9..12) to the
// attack (forwards at 43); width runs across the pitch with 52 the centre.
#pragma once

#include <cstdint>

struct TeamEditWork;

constexpr int kFormationRows = 22;
constexpr int kCustomFormationRow = 21;
constexpr int kPositionCodes = 17;

struct FormationRow {
  std::uint8_t defenders, defensive_mid, midfield, wingers, forwards;
  std::uint8_t lines[10];  // line byte of positions 1..10
};
extern const FormationRow kFormationTable[kFormationRows];

// Lays a 171-byte block out from a row; row 21 with a source copies the
// work's default formation (without one it builds row 0).
void build_formation(const TeamEditWork* source, std::uint8_t* block, int row, int midfield_shape, int striker_shape);
bool position_code_allowed(int position, const std::uint8_t* block, int code);
bool work_position_code_allowed(int code, int position, const TeamEditWork* work);
std::uint8_t representative_role(int code);
void normalise_work_roles(TeamEditWork& work);
// The strategy of the team AI the adjustment follows: active, and the three
// values 0..2.
struct FormationStrategy {
  bool active = false;
  std::uint8_t values[3] = {1, 1, 1};
};
FormationStrategy side_strategy(int side);
void cpu_adjust_formation(TeamEditWork& work, int side);
// The adjustment on a block with a given strategy (what cpu_adjust_formation
// does before the line-up is picked again).
void adjust_formation_block(std::uint8_t* block, const FormationStrategy& strategy);
