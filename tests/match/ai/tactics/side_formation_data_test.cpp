// The formation data a side's players carry: each position's bytes of the
// team's current formation land in the player of that position on either
// side of the pitch, the duty target names the opponent of the marked
// position, and the tactic codes pick the alternative formations.
#include <gtest/gtest.h>

#include "match/ai/tactics/side_formation_data.h"
#include "match/core/match_player.h"
#include "match/core/team_data.h"
#include "match/core/team_sheet.h"
#include "match/harness/scenario.h"

namespace {

constexpr std::uint8_t kUntouched = 0xee;

std::uint8_t run_byte(int position, int k) { return static_cast<std::uint8_t>(10 * position + k + 1); }
// Marked positions: 0..9 by position, the last one none (255) or beyond the
// line-up (11, which names nobody either).
std::uint8_t marked_position(int position) {
  if (position == 10) return 255;
  if (position == 9) return 11;
  return static_cast<std::uint8_t>(9 - position);
}

void fill_block(std::uint8_t* b) {
  for (int p = 0; p < kPlayersPerSide; ++p) {
    for (int k = 0; k < 9; ++k) b[formation::kRunBytes + 9 * p + k] = run_byte(p, k);
    b[formation::kLines + p] = static_cast<std::uint8_t>(p % 3);
    b[formation::kMarkingKinds + p] = static_cast<std::uint8_t>(1 + p % 3);
    b[formation::kMarkedPositions + p] = marked_position(p);
  }
  for (int i = 0; i < 4; ++i) b[formation::kLevels + i] = static_cast<std::uint8_t>(2 - i % 3);
}

// The teams on the sides of the given half (parity 1: team 0 on side 1),
// every player's formation bytes marked untouched.
void set_half(int parity) {
  kvtest::reset_scenario(5, 0);
  for (int id = 1; id <= 22; ++id) {
    MatchPlayer& p = player_by_id(static_cast<std::uint8_t>(id));
    p.team = static_cast<std::uint8_t>(side_of_id(p.id) ^ parity);
    for (std::uint8_t& f : p.run_flags) f = kUntouched;
    p.defence_mode = p.slot_duty = p.duty_target = kUntouched;
  }
}

TEST(SideFormationData, EachPositionsBytesLandInItsPlayerOnEitherSide) {
  struct Case {
    int parity, team;
    std::uint8_t first_id, opponent_base;
  };
  const Case cases[] = {{0, 0, 1, 12}, {0, 1, 12, 1}, {1, 0, 12, 1}, {1, 1, 1, 12}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "parity " << c.parity << " team " << c.team);
    set_half(c.parity);
    SideMatchSetup& setup = g_team_data.setups[c.team];
    setup.formation = 1;
    fill_block(setup.formation_blocks[1]);
    apply_side_formation_data(c.team);
    for (int pos = 0; pos < kPlayersPerSide; ++pos) {
      const MatchPlayer& p = player_by_id(static_cast<std::uint8_t>(c.first_id + pos));
      for (int k = 0; k < 9; ++k) EXPECT_EQ(p.run_flags[k], run_byte(pos, k)) << "position " << pos;
      EXPECT_EQ(p.defence_mode, pos % 3);
      EXPECT_EQ(p.slot_duty, 1 + pos % 3);
      const int expected = pos >= 9 ? 0 : c.opponent_base + 9 - pos;
      EXPECT_EQ(p.duty_target, expected) << "position " << pos;
    }
    const std::uint8_t other_first = c.first_id == 1 ? 12 : 1;
    for (int pos = 0; pos < kPlayersPerSide; ++pos) {
      const MatchPlayer& q = player_by_id(static_cast<std::uint8_t>(other_first + pos));
      EXPECT_EQ(q.run_flags[0], kUntouched) << "the other team keeps its data";
      EXPECT_EQ(q.duty_target, kUntouched);
    }
    EXPECT_EQ(setup.back_line_level, 2);
    EXPECT_EQ(setup.level_settings[0], 1);
    EXPECT_EQ(setup.level_settings[1], 0);
    EXPECT_EQ(setup.level_settings[2], 2);
  }
}

TEST(SideFormationData, TheTacticCodesPickAnAlternativeFormationThatIsPresent) {
  struct Case {
    std::uint8_t codes[4];
    std::uint8_t present1, present2, formation;
  };
  const Case cases[] = {
      {{0, 0, 0, 0}, 1, 1, 0},   {{3, 12, 0, 0}, 1, 1, 2},  {{11, 0, 0, 0}, 1, 1, 1},
      {{12, 0, 11, 0}, 1, 1, 1}, {{12, 0, 11, 0}, 0, 1, 2}, {{0, 0, 0, 12}, 1, 0, 0},
      {{11, 12, 0, 0}, 0, 0, 0},
  };
  for (const Case& c : cases) {
    set_half(0);
    SideMatchSetup& setup = g_team_data.setups[1];
    setup.formation = 2;
    setup.formation_blocks[1][formation::kValid] = c.present1;
    setup.formation_blocks[2][formation::kValid] = c.present2;
    for (int f = 0; f < 3; ++f) setup.formation_blocks[f][formation::kLines] = static_cast<std::uint8_t>(40 + f);
    select_tactic_formation(1, c.codes);
    EXPECT_EQ(setup.formation, c.formation) << int(c.codes[0]) << " " << int(c.codes[1]) << " " << int(c.codes[2])
                                            << " " << int(c.codes[3]);
    EXPECT_EQ(player_by_id(12).defence_mode, 40 + c.formation) << "the players take the chosen formation's data";
  }
}

}  // namespace
