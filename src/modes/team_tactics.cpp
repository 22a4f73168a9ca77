// Team tactics rows and the side match set-up.
//
// The team data file carries three tables indexed by base team id: taker
// rows, main-formation rows and strategy rows. Only the rows a part really
// delivered are read; a team past them, and every fixed-data team, reads the
// compiled-in defaults. set_side_match_setup turns a team's rows into the
// side's three formation sets, the copies of the current set and of the
// strategy row, the takers and the key players (clubs short of three key
// players borrow them from other teams' strategy rows); the conditions of
// the day are rolled from random stream 0 once both sides are set up.
#include "modes/team_tactics.h"

#include <array>
#include <cstring>

#include "match/core/play_modes.h"
#include "match/core/abilities.h"
#include "match/core/team_sheet.h"
#include "modes/boot_data.h"
#include "modes/game_data.h"
#include "modes/squads.h"
#include "match/core/team_data.h"
#include "modes/team_strength.h"
#include "platform/byte_order.h"
#include "core/fade.h"
#include "core/game_time.h"
#include "core/random.h"
#include "core/system_values.h"

// Row counts start at 0, so until count_team_table_rows has run, the row lookups below hand out
// compiled-in rows even for teams the file covers.
TeamTables g_team_tables;

namespace {


using Row = std::array<std::uint8_t, kTacticsRowSize>;

constexpr Row make_row(const std::uint8_t (&roles)[10], const std::uint8_t (&depths)[10],
                       const std::uint8_t (&widths)[10], const std::uint8_t (&run1)[11],
                       const std::uint8_t (&run2)[11], const std::uint8_t (&mentality)[11]) {
  Row r{};
  for (int i = 0; i < 10; ++i) {
    r[static_cast<std::size_t>(i)] = roles[i];
    r[static_cast<std::size_t>(10 + i)] = depths[i];
    r[static_cast<std::size_t>(20 + i)] = widths[i];
  }
  for (int i = 0; i < 11; ++i) {
    r[static_cast<std::size_t>(30 + i)] = run1[i];
    r[static_cast<std::size_t>(41 + i)] = run2[i];
    r[static_cast<std::size_t>(52 + i)] = mentality[i];
  }
  return r;
}

constexpr Row kDefaultTacticsRow =
    make_row({7, 3, 1, 14, 10, 16, 15, 26, 40, 36}, {10, 9, 10, 17, 20, 25, 28, 34, 43, 39},
             {72, 52, 32, 62, 41, 79, 26, 55, 66, 38}, {0, 0, 0, 0, 1, 5, 6, 4, 5, 0, 5},
             {0, 0, 0, 0, 0, 2, 1, 5, 1, 0, 0}, {1, 0, 0, 0, 0, 1, 0, 2, 1, 1, 1});
constexpr Row kTeam220TacticsRow =
    make_row({7, 3, 1, 14, 10, 16, 15, 26, 40, 36}, {10, 9, 10, 18, 18, 21, 21, 33, 43, 40},
             {71, 52, 32, 60, 41, 77, 24, 52, 56, 32}, {0, 0, 0, 0, 6, 0, 6, 4, 5, 8, 3},
             {0, 0, 0, 0, 5, 5, 5, 3, 1, 5, 4}, {0, 0, 0, 0, 1, 1, 1, 0, 1, 2, 1});
constexpr Row kTeam219TacticsRow =
    make_row({7, 1, 9, 8, 12, 28, 24, 30, 29, 38}, {8, 8, 10, 10, 19, 29, 31, 40, 42, 45},
             {63, 41, 89, 15, 52, 63, 40, 72, 31, 52}, {0, 1, 0, 0, 0, 1, 5, 6, 4, 5, 5},
             {0, 0, 0, 0, 0, 0, 1, 5, 5, 0, 1}, {0, 0, 0, 1, 0, 1, 1, 0, 0, 0, 0});

constexpr std::uint8_t kDefaultTakerRow[kTakerRowSize] = {8, 8, 8, 8, 5, 5};

constexpr std::array<std::uint8_t, kStrategyRowSize> make_default_strategy() {
  std::array<std::uint8_t, kStrategyRowSize> r{};
  for (int i = 31; i <= 34; ++i) r[static_cast<std::size_t>(i)] = 1;
  return r;
}
constexpr auto kDefaultStrategyRow = make_default_strategy();

// The style record of every team: the table of the teams' own styles is not
// part of the data, so all teams play in the fixed-data teams' style.
constexpr std::uint8_t kDefaultStyle[16] = {2, 2, 2, 2, 2, 2, 2, 11, 2, 2, 2, 2, 2, 2, 2, 0};

// Where the six taker-row bytes go in the team sheet.
constexpr int kTakerSheetOrder[kTakerRowSize] = {4, 3, 1, 0, 2, 5};

bool is_club(TeamId team) { return team >= kFirstClub && team <= kLastClub; }

bool fixed_data_id(TeamId t) {
  return (t >= 202 && t <= 220) || t == 222 || t == 234 || t == 0xfffc || t == 0xfffd;
}

// Null tells the caller to use its default row. The test is against the rows counted, not the
// array's capacity: with 150 rows delivered, base team 150 already gives null. An edited id reads
// the row of its base team.
const std::uint8_t* table_row(const std::uint8_t* table, int rows, std::size_t size, TeamId team) {
  const TeamId base = resolve_team_id(team);
  if (base >= rows) return nullptr;
  return table + size * base;
}

// The same two bytes change meaning: in a table row they hold a player id, in a side's corrected
// copy a squad slot or kNoKeyPlayer. Key player k sits at byte 16 + 2k, so at 16, 18 and 20.
void store_key_slot(std::uint8_t* strategy, int k, std::uint16_t slot) {
  plat::store_u16_le(strategy + 16 + 2 * k, slot);
}
std::uint16_t key_slot(const std::uint8_t* strategy, int k) { return plat::load_u16_le(strategy + 16 + 2 * k); }

// Clubs short of key players borrow them from the strategy rows of other
// teams whose first key player is in this squad.
void borrow_key_players(std::uint8_t* strategy, TeamId team) {
  struct Candidate {
    std::uint8_t kind = 0;
    std::uint8_t chance = 0;
  };
  Candidate best[kSquadSize];
  int wanted = 0;
  const TeamTables& t = g_team_tables;
  for (int k = 0; k < kSquadSize; ++k) {
    const std::uint16_t p = squad_player_id(team, k, 0);
    if (p == 0 || p >= kPlayerDatabaseSize) continue;
    for (int r = 0; r < t.strategy_rows; ++r) {
      const std::uint8_t* row = t.strategy + kStrategyRowSize * static_cast<std::size_t>(r);
      // A row matches through its first key player only; the kind and chance then come from the
      // strongest of its three pairs. Over several matching rows the highest chance wins, and a
      // tie keeps the earlier one.
      if (plat::load_u16_le(row + 16) != p) continue;
      // A slot whose chance is still 0 is counted again at its next matching row, so wanted can
      // exceed the number of usable candidates; the pick < 0 exit below ends the loop in that
      // case.
      if (best[k].chance == 0) ++wanted;
      for (int e = 0; e < 3; ++e)
        if (row[25 + e] > best[k].chance) best[k] = {row[22 + e], row[25 + e]};
    }
  }
  int placed = 0;
  // Each round takes the candidate with the highest chance, the lowest slot on a tie, and clears
  // it whether or not it gets used, so the loop cannot run on for ever.
  while (placed < wanted) {
    int pick = -1;
    for (int k = 0; k < kSquadSize; ++k)
      if (best[k].chance > 0 && (pick < 0 || best[k].chance > best[pick].chance)) pick = k;
    if (pick < 0) return;
    const Candidate c = best[pick];
    best[pick] = {};
    bool same_kind = false;
    for (int e = 0; e < 3; ++e)
      if (key_slot(strategy, e) != kNoKeyPlayer && strategy[22 + e] == c.kind) same_kind = true;
    // A kind already held by a filled key slot, the team's own included, is dropped without
    // counting as placed. With two candidates of kind 2 at chances 40 and 30, the 40 is taken and
    // the 30 skipped.
    if (same_kind) continue;
    for (int e = 0; e < 3; ++e) {
      if (key_slot(strategy, e) != kNoKeyPlayer) continue;
      store_key_slot(strategy, e, static_cast<std::uint16_t>(pick));
      strategy[22 + e] = c.kind;
      strategy[25 + e] = c.chance;
      break;
    }
    ++placed;
  }
}

// A draw of random stream 0 below n; 0 when n is 0 or less.
int draw_below(int n) { return n > 0 ? random_below(static_cast<std::uint32_t>(n)) : 0; }

int roll_condition(int side, int slot) {
  // With even draws these three lines give the values 0 to 4 odds of 2, 3, 6, 3 and 1 in 15: a
  // third of the zeros and two thirds of the fours move to the middle value 2.
  int c = draw_below(5);
  if (c == 0 && draw_below(3) == 0) c = 2;
  if (c == 4 && draw_below(3) != 0) c = 2;
  if (side == 0 && g_match_settings.start_byte != 0 && c != 4 && draw_below(100) < 50) ++c;
  if (c == 3 || c == 4) {
    const std::uint8_t* data = g_team_data.squads[side][slot].data_bytes;
    // The word at +112 of the squad record: bytes 28..31 of the copied data.
    const int v = static_cast<int>((plat::load_u32_le(data + 28) >> 10) & 7u);
    // v is 0..7. Up to 2 the draw stays below 20, so a high condition is kept; at 3 it is lowered
    // for 5 of the 30 possible draws, at 7 for 45 of the 70.
    if (draw_below(10 * v) > 24) --c;
  }
  // Replaces the roll with the form of side 0's player in the same slot, so side 0 has to be
  // rolled first, as roll_player_conditions does.
  if (g_match_settings.play_mode == kPlayModeDrills && side == 1) c = g_team_data.squads[0][slot].form;
  return c;
}

}  // namespace

void reset_team_tables() { g_team_tables = TeamTables{}; }

void count_team_table_rows() {
  TeamTables& t = g_team_tables;
  auto rows = [](int dest, std::size_t size) {
    // Only whole rows count: 640 delivered bytes give 10 tactics rows of 63, and the 10 bytes left
    // over are ignored. The cap keeps the count within the arrays.
    const std::size_t n = unpacked_part_size(dest) / size;
    return static_cast<int>(n < kTeamDataRows ? n : kTeamDataRows);
  };
  t.taker_rows = rows(kDestTakerRows, kTakerRowSize);
  t.tactics_rows = rows(kDestTacticsRows, kTacticsRowSize);
  t.strategy_rows = rows(kDestStrategyRows, kStrategyRowSize);
}

void start_team_data_load() {
  TeamTables& t = g_team_tables;
  // The destinations are registered before the file is requested, so that its parts have somewhere
  // to unpack to. The row counts are not touched here; count_team_table_rows has to follow once
  // the load is complete.
  set_unpack_destination(t.takers, sizeof t.takers, kDestTakerRows);
  set_unpack_destination(t.tactics, sizeof t.tactics, kDestTacticsRows);
  set_unpack_destination(t.strategy, sizeof t.strategy, kDestStrategyRows);
  load_data_block(kTeamDataBootFile);
}

// An edited id is judged by the team it is based on: a club or a fixed id as base makes it fixed.
// With another base it is not fixed, and the row lookups read that base team's row.
bool is_fixed_data_team(TeamId team) {
  if (fixed_data_id(team)) return true;
  if (team != kEditedTeamIdA && team != kEditedTeamIdB) return false;
  const TeamId base = resolve_team_id(team);
  return is_club(base) || fixed_data_id(base);
}

const std::uint8_t* team_tactics_row(int, TeamId team) {
  // The alternative-row list of formation set 1 is empty in this game.
  if (is_fixed_data_team(team)) {
    if (team == 220) return kTeam220TacticsRow.data();
    if (team == 219) return kTeam219TacticsRow.data();
    return kDefaultTacticsRow.data();
  }
  const TeamTables& t = g_team_tables;
  const std::uint8_t* row = table_row(t.tactics, t.tactics_rows, kTacticsRowSize, team);
  return row ? row : kDefaultTacticsRow.data();
}

const std::uint8_t* team_taker_row(TeamId team) {
  const TeamTables& t = g_team_tables;
  const std::uint8_t* row = is_fixed_data_team(team) ? nullptr : table_row(t.takers, t.taker_rows, kTakerRowSize, team);
  return row ? row : kDefaultTakerRow;
}

const std::uint8_t* team_strategy_row(TeamId team) {
  const TeamTables& t = g_team_tables;
  const std::uint8_t* row =
      is_fixed_data_team(team) ? nullptr : table_row(t.strategy, t.strategy_rows, kStrategyRowSize, team);
  return row ? row : kDefaultStrategyRow.data();
}

const std::uint8_t* team_style_record(TeamId) { return kDefaultStyle; }

// The row stores positions 1..10; for 0 and below these three accessors answer 0, 2 and 52. There
// is no upper test, so callers must keep n at 10 or less: n = 11 would read the first byte of the
// next group.
int team_role_byte(TeamId team, int n, int set) { return n <= 0 ? 0 : team_tactics_row(set, team)[n - 1]; }
int team_position_byte(TeamId team, int n, int set) { return n <= 0 ? 2 : team_tactics_row(set, team)[n + 9]; }
int team_marker_byte(TeamId team, int n, int set) { return n <= 0 ? 52 : team_tactics_row(set, team)[n + 19]; }

int team_run_flag(TeamId team, int n, int d, int set) {
  if (d == 0 || n < 0 || n > 10) return 0;
  const std::uint8_t* row = team_tactics_row(set, team);
  // Each position has one entry in both groups, so up to two values of d answer 1. In the default
  // row position 5 holds 5 and 2, so d = 5 and d = 2 do.
  return row[30 + n] == d || row[41 + n] == d ? 1 : 0;
}

int team_mentality_byte(TeamId team, int n, int set) {
  return n < 0 || n > 10 ? 0 : team_tactics_row(set, team)[52 + n];
}
int team_taker_byte(TeamId team, int k) { return k < 0 || k > 5 ? 0 : team_taker_row(team)[k]; }
int team_strategy_position_byte(TeamId team, int n) { return n < 0 || n > 3 ? 0 : team_strategy_row(team)[12 + n]; }
int team_strategy_tactic_byte(TeamId team, int k) { return k < 0 || k > 3 ? 0 : team_strategy_row(team)[31 + k]; }

// The settings the computer side plays by, from the corrected strategy copy:
// bytes 0..2 the build-up, long-ball and passing chances (tactics 1..3),
// byte 3 the three-way level of the first (the one byte left at 0), bytes
// 4 and 5 the wing and play-to-a-man chances (tactics 4 and 5), bytes 6..8
// the three direction preferences, bytes 10 and 11 the attack and defence
// weights. The three key players are the side's role list: squad slot, kind
// and weight.
void take_strategy_settings(SideMatchSetup& s) {
  const std::uint8_t* strategy = s.strategy;
  s.tactic[0] = strategy[0];
  s.tactic[1] = strategy[1];
  s.tactic[2] = strategy[2];
  s.tactic_level = strategy[3];
  s.tactic[3] = strategy[4];
  s.tactic[4] = strategy[5];
  s.pref_a = strategy[6];
  s.pref_b = strategy[7];
  s.pref_c = strategy[8];
  s.attack_weight = strategy[10];
  s.defence_weight = strategy[11];
  for (int k = 0; k < 3; ++k) {
    // Holds a slot only after set_side_match_setup has converted the player ids. The mark for no
    // key player widens from 255 to 0xffff in the role list.
    const std::uint16_t slot = key_slot(strategy, k);
    s.role_slot[k] = slot == kNoKeyPlayer ? 0xffff : slot;
    s.role_kind[k] = strategy[22 + k];
    s.role_value[k] = strategy[25 + k];
  }
}

void set_side_match_setup(int side, TeamId team) {
  if (side < 0 || side > 1) return;
  SideMatchSetup& s = g_team_data.setups[side];
  TeamSheet& sheet = g_team_data.sheets[side];
  std::memcpy(g_team_data.side_styles[side], team_style_record(team), 16);
  s.team = static_cast<std::uint8_t>(team);
  s.formation = 0;
  s.formation_blocks[0][166] = 2;
  for (int set = 0; set < 3; ++set) {
    const std::uint8_t* row = team_tactics_row(set, team);
    std::uint8_t* b = s.formation_blocks[set];
    b[0] = 1;
    // The block's order differs from the row's: depths and widths come first, roles after them.
    // Byte 21 is the role of position 0, so bytes 21..31 form a run of eleven that is copied whole
    // into s.roles.
    std::memcpy(b + 1, row + 10, 10);
    std::memcpy(b + 11, row + 20, 10);
    b[21] = 0;
    std::memcpy(b + 22, row, 10);
    // Spreads the two entries of a position into nine flag bytes. For position 5 of the default
    // row the group starts at 32 + 45 = 77, and the ones land at bytes 79 and 82.
    for (int k = 0; k <= 10; ++k)
      for (int d = 0; d <= 8; ++d) b[32 + 9 * k + d] = static_cast<std::uint8_t>(team_run_flag(team, k, d, set));
    std::memcpy(b + 131, row + 52, 11);
    std::memset(b + 142, 1, 11);
    std::memset(b + 153, 255, 11);
    std::memcpy(s.roles[set], b + 21, 11);
  }
  const std::uint8_t* takers = team_taker_row(team);
  for (int k = 0; k < 6; ++k) sheet.takers[kTakerSheetOrder[k]] = takers[k];

  std::uint8_t* strategy = s.strategy;
  std::memcpy(strategy, team_strategy_row(team), kStrategyRowSize);
  const std::uint8_t* current = s.formation_blocks[s.formation];
  std::memcpy(s.current_roles, current + 21, 11);
  std::memcpy(s.places, current + 1, 20);
  // Byte 3 is left out and may stay 0. The compiled-in row is all zeros here and comes out with
  // ones in the other nine bytes.
  for (int i : {0, 1, 2, 4, 5, 6, 7, 8, 9})
    if (strategy[i] == 0) strategy[i] = 1;

  int found = 0;
  for (int k = 0; k < 3; ++k) {
    const std::uint16_t id = key_slot(strategy, k);
    // The mask makes a result of -1 the same as 255, the value tested as not in the squad. Id 0 is
    // ruled out separately, whatever slot the lookup gives for it.
    const int slot = squad_player_slot(team, id, 0) & 0xff;
    const bool in_squad = id != 0 && slot != 255;
    store_key_slot(strategy, k, in_squad ? static_cast<std::uint16_t>(slot) : kNoKeyPlayer);
    if (in_squad) ++found;
  }
  // Has to follow the conversion above, because borrowing finds free entries by the kNoKeyPlayer
  // mark that the loop leaves.
  if (found < 3 && is_club(team)) borrow_key_players(strategy, team);
  const int sum = strategy[25] + strategy[26] + strategy[27];
  // Scales the three chances down to a total of at most 100. For example 60, 50 and 40 add up to
  // 150 and become 40, 33 and 26; the division rounds down, so the total cannot pass 100.
  if (sum > 100)
    for (int k = 0; k < 3; ++k) strategy[25 + k] = static_cast<std::uint8_t>(strategy[25 + k] * 100 / sum);
  std::memcpy(s.tactic_trigger, strategy + 12, 4);
  std::memcpy(s.formation_blocks[s.formation] + 167, strategy + 31, 4);
  take_strategy_settings(s);
  sheet.line_up = identity_line_up();
}

int preset_player_conditions(int side) {
  const std::uint32_t mode = g_match_settings.play_mode;
  auto set_all = [side](int c) {
    for (SquadPlayer& p : g_team_data.squads[side]) p.form = static_cast<std::int8_t>(c);
  };
  if (mode == 0 || mode == kPlayModeShootout || mode == 8) {
    const std::uint8_t* options = game_options();
    // Option 0, or no options at all, leaves the forms to be rolled; other values are one above
    // the form, so option 3 gives the whole squad form 2.
    const int option = options ? options[side == 0 ? 3 : 4] : 0;
    if (option == 0) return 0;
    set_all(option - 1);
    return 1;
  }
  if (mode == kPlayModeCup || mode == kPlayModeLeague || mode == kPlayModeCareer) {
    set_all(0);
    return 1;
  }
  return 0;
}

void roll_player_conditions() {
  for (auto& side : g_team_data.squads)
    for (SquadPlayer& p : side) std::memcpy(p.ability, p.base_ability, sizeof p.ability);
  std::uint8_t ratings[2][5] = {};
  side_ratings(ratings[0], 0);
  side_ratings(ratings[1], 1);
  for (int side = 0; side < 2; ++side) {
    const int preset = preset_player_conditions(side);
    for (int slot = 0; slot < kSquadSize; ++slot) {
      if (!preset) g_team_data.squads[side][slot].form = static_cast<std::int8_t>(roll_condition(side, slot));
      prepare_player_abilities(ratings[side], ratings[1 - side], side, slot);
    }
    TeamSheet& sheet = g_team_data.sheets[side];
    // Slots 0..10 get 11 down to 1, and later slots their own number plus one, so slot 11 gets 12.
    if (g_match_settings.play_mode == kPlayModeShootout)
      for (int i = 0; i < kSheetSlots; ++i)
        sheet.menu_bytes[i] = static_cast<std::uint8_t>(i <= 10 ? 11 - i : i + 1);
    clear_substitution_requests(side);
  }
}

void pack_side_match_setup(int side, std::uint8_t out[kSideMatchSetupSize]) {
  std::memset(out, 0, kSideMatchSetupSize);
  if (side < 0 || side > 1) return;
  const SideMatchSetup& s = g_team_data.setups[side];
  out[0] = s.team;
  out[1] = s.formation;
  for (int b = 0; b < 3; ++b) std::memcpy(out + 4 + kFormationBlockSize * b, s.formation_blocks[b], kFormationBlockSize);
  std::memcpy(out + 517, s.places, 20);
  std::memcpy(out + 537, s.current_roles, 11);
  std::memcpy(out + 588, s.strategy, kStrategyRowSize);
  // Bytes 600..603 lie inside the strategy copy (588 + 12), so this write must come after it: the
  // trigger bytes win where the two differ.
  std::memcpy(out + 600, s.tactic_trigger, 4);
}

void pack_team_sheet(int side, std::uint8_t out[kTeamSheetImageSize]) {
  std::memset(out, 0, kTeamSheetImageSize);
  if (side < 0 || side > 1) return;
  const TeamSheet& t = g_team_data.sheets[side];
  std::memcpy(out, t.takers, 6);
  std::memcpy(out + 6, t.line_up.data(), 32);
  std::memcpy(out + 38, t.menu_bytes, 32);
  std::memcpy(out + 70, t.starting_eleven, 11);
  // The parts above end at byte 81, which leaves 140 bytes of the image: room for seven entries of
  // 20 bytes.
  for (int e = 0; e < kRequestEntries; ++e) {
    std::uint8_t* r = out + 81 + 20 * e;
    const SubstitutionRequest& q = t.requests[e];
    r[0] = q.in_slot;
    r[1] = q.out_slot;
    r[2] = q.minute;
    r[3] = q.role;
    std::memcpy(r + 4, q.extra, kRequestExtraBytes);
  }
}
