/*
 * Answers questions about a match by walking its event log, and reads pass chains and the run
 * count from g_match_statistics. sum_match_stat adds up player_stat_count over sides and squad
 * slots; that picks a counter by member, and most counters hand a test to count_records, which
 * filters by period and walks the log anew. A record opens with four bytes, usually code, player
 * code, minute and detail, and four-byte cells follow. The attack summary, the display list and
 * the run summary decode the same records one at a time. The log is only read here, so results
 * follow its present content.
 */
#include "match/core/stat_queries.h"

#include <cmath>

#include "match/core/event_log.h"
#include "match/core/match_statistics.h"
#include "match/core/match_stats.h"
#include "match/core/pitch.h"
#include "match/core/player_match_records.h"
#include "match/core/team_data.h"

namespace {

// The code must be below 32, the width of the set; a larger shift is undefined.
constexpr std::uint32_t bit(int code) { return 1u << code; }
template <class... C>
constexpr std::uint32_t codes(C... c) {
  return (bit(c) | ...);
}
// The range test comes first because log codes are plain bytes, and a shift by 32 or more would be
// undefined.
bool in(std::uint32_t set, std::uint8_t code) { return code < 32 && (set >> code) & 1u; }

// Whether a minute byte lies in the slices of a period selector.
struct Slices {
  // Half-open range: a slice counts from first up to but not including end.
  int first = 0, end = 0;
  explicit Slices(int selector) { period_selector_range(selector, first, end); }
  bool has(std::uint8_t minute) const {
    const int s = period_slice(minute);
    return s >= first && s < end;
  }
};

// Skips the four header bytes: k = 0 is at byte 4, k = 2 at byte 12. A cell holds role, player
// code and a two-byte fine zone.
const std::uint8_t* cell_of(const std::uint8_t* record, int k) { return record + 4 * (k + 1); }
// log_record_cell_count includes the header, so a record without contributors gives 0 and the
// loops over k do not run.
int contributor_cells(const std::uint8_t* record) { return log_record_cell_count(record) - 1; }
bool shooter_role(std::uint8_t role) { return role >= 2 && role <= 5; }

// A shot record with a cell of roles 2..5 naming the player; with
// after_block only such a cell that comes after a cell of role 16.
bool shot_by(const std::uint8_t* r, std::uint8_t player, bool after_block = false) {
  // Cells run from the latest to the earliest, so a role 16 cell stored before the shooter's cell
  // happened after the shot. Roles 16, 3 pass with after_block; roles 3, 16 do not.
  bool block_seen = false;
  for (int k = 0; k < contributor_cells(r); ++k) {
    const std::uint8_t* c = cell_of(r, k);
    if (shooter_role(c[0]) && c[1] == player && (!after_block || block_seen)) return true;
    if (c[0] == 16) block_seen = true;
  }
  return false;
}

bool shot_in_role(const std::uint8_t* r, std::uint8_t player, std::uint8_t role) {
  // Role and player must match in the same cell; a player who appears in the record in another
  // role does not count.
  for (int k = 0; k < contributor_cells(r); ++k)
    if (cell_of(r, k)[0] == role && cell_of(r, k)[1] == player) return true;
  return false;
}

// A save: a shooter cell directly after a cell (or the header) naming the
// player.
bool saved_by(const std::uint8_t* r, std::uint8_t player) {
  // The header's player stands in for the cell before cell 0, so a record whose first cell is
  // already a shooter is credited to r[1].
  std::uint8_t before = r[1];
  for (int k = 0; k < contributor_cells(r); ++k) {
    const std::uint8_t* c = cell_of(r, k);
    if (shooter_role(c[0]) && before == player) return true;
    before = c[1];
  }
  return false;
}

// Records of the selected slices that match.
template <class F>
int count_records(int selector, F match) {
  // The selector is resolved once for the whole walk. The filter takes r[2] as a minute, so this
  // must not be used for code 11 records, where that byte holds a zone (see run_summary).
  const Slices slices(selector);
  int n = 0;
  for (const std::uint8_t* r = first_log_record(); r; r = next_log_record(r))
    if (slices.has(r[2]) && match(r)) ++n;
  return n;
}

int foul_count(std::uint8_t p, std::uint32_t type, int sel) {
  return count_records(sel, [&](const std::uint8_t* r) {
    if (r[0] != 3 || r[1] != p) return false;
    // Bit 0x80 splits all fouls into types 1 and 2, which add up to type 0. Bit 0x10 is
    // independent and can overlap either.
    switch (type) {
      case 0x3000000: return true;
      case 0x3000001: return (r[3] & 0x80) != 0;
      case 0x3000002: return (r[3] & 0x80) == 0;
      case 0x3000003: return (r[3] & 0x10) != 0;
      default: return false;
    }
  });
}

int card_count(std::uint8_t p, std::uint32_t type, int sel) {
  return count_records(sel, [&](const std::uint8_t* r) {
    if ((r[0] != 3 && r[0] != 27) || r[1] != p) return false;
    if (type == 0x4000000) return (r[3] & 0x02) != 0;
    // A detail of 0x06 counts for both card types, because bit 0x02 alone satisfies the first. Bit
    // 0x04 on its own counts for neither.
    if (type == 0x4000001) return (r[3] & 0x08) != 0 || (r[3] & 0x06) == 0x06;
    return false;
  });
}

int goal_count(int team, int slot, std::uint32_t type, int sel) {
  const std::uint8_t p = player_code(team, slot);
  const SquadPlayer& sq = g_team_data.squads[team][slot];
  // In shot records r[1] is not the shooter, so the player is looked for in the cells.
  auto scored_shots = [&](std::uint8_t code) {
    return count_records(sel, [&](const std::uint8_t* r) { return r[0] == code && shot_by(r, p); });
  };
  switch (type) {
    case 0:
    case 1: {
      const int goals = count_records(sel, [&](const std::uint8_t* r) { return r[0] >= 12 && r[0] <= 15 && r[1] == p; });
      // Season figures are added whole; the selector limits only the part counted from this match.
      return type == 1 ? goals + sq.season_goals : goals;
    }
    case 2: return scored_shots(18);
    case 3: return scored_shots(18) + sq.season_counts[0];
    case 4: return scored_shots(20);
    case 5: return scored_shots(20) + sq.season_counts[1];
    case 6:
      return count_records(sel, [&](const std::uint8_t* r) {
        // Here the slot comes from the detail byte and the team from the top bit of r[1], so the
        // record is found through the second player it names, not the scorer.
        return r[0] >= 12 && r[0] <= 15 && (r[1] >> 7) == team && r[3] == slot;
      });
    case 7: return count_records(sel, [&](const std::uint8_t* r) { return r[0] == 16 && r[1] == p; });
    default: return 0;
  }
}

int keeper_count(std::uint8_t p, std::uint32_t type, int sel) {
  static constexpr std::uint32_t kFaced = codes(17, 18, 19, 20, 21, 22, 23, 24, 25, 26);
  // The sets nest: entry 1 is entries 2 and 3 together, entry 4 is entries 5 and 6 together, and
  // code 17 appears only in entry 0. The index is the low part of the type, so the order must not
  // change.
  static constexpr std::uint32_t kSets[7] = {
      kFaced, codes(18, 20, 21, 23, 24, 26), codes(18, 21, 23), codes(20, 24, 26), codes(19, 22, 25), codes(22),
      codes(19, 25)};
  if (type >= 0x8000000 && type <= 0x8000006) {
    const std::uint32_t set = kSets[type - 0x8000000];
    return count_records(sel, [&](const std::uint8_t* r) { return in(set, r[0]) && r[1] == p; });
  }
  std::uint32_t saves = 0;
  switch (type) {
    // Types 7 and 8 give the same count, and types 9 and A split it into two parts without
    // overlap.
    case 0x8000007:
    case 0x8000008: saves = codes(17, 19, 21, 22, 24, 25); break;
    case 0x8000009: saves = codes(17, 21, 22); break;
    case 0x800000A: saves = codes(19, 24, 25); break;
    case 0x800000B: return count_records(sel, [&](const std::uint8_t* r) { return r[0] == 4 && r[1] == p; });
    case 0x800000C: return count_records(sel, [&](const std::uint8_t* r) { return r[0] == 5 && r[1] == p; });
    default: return 0;
  }
  // The code alone is not enough: the record must name the player in its header, and saved_by must
  // find him directly before a shooter cell.
  return count_records(sel, [&](const std::uint8_t* r) { return in(saves, r[0]) && r[1] == p && saved_by(r, p); });
}

int plain_code_count(std::uint8_t p, std::uint32_t set, bool with_19_20_shots, int sel) {
  return count_records(sel, [&](const std::uint8_t* r) {
    // Codes 19 and 20 are shot records, so the player is matched as shooter in the cells and not
    // through r[1]. The return keeps them away from the set test.
    if (with_19_20_shots && (r[0] == 19 || r[0] == 20)) return shot_by(r, p);
    return in(set, r[0]) && r[1] == p;
  });
}

int wing_count(std::uint8_t p, std::uint32_t type, int sel) {
  switch (type) {
    case 0x6000000: return plain_code_count(p, codes(6, 7), false, sel);
    case 0x6000001: return plain_code_count(p, codes(6), false, sel);
    case 0x6000002: return plain_code_count(p, codes(7), false, sel);
    default: return 0;
  }
}

int special_count(std::uint8_t p, std::uint32_t type, int sel) {
  switch (type) {
    // Type 0 is the sum of types 1 and 4. Code 10 has no type of its own and shows up only in
    // types 0 and 1.
    case 0x5000000: return plain_code_count(p, codes(8, 9, 10), true, sel);
    case 0x5000001: return plain_code_count(p, codes(8, 10), true, sel);
    case 0x5000002: return plain_code_count(p, codes(8), false, sel);
    // An empty set matches no code, which leaves just the shots of codes 19 and 20.
    case 0x5000003: return plain_code_count(p, 0, true, sel);
    case 0x5000004: return plain_code_count(p, codes(9), false, sel);
    default: return 0;
  }
}

}  // namespace

int count_events_in_period(int team, int slot, std::uint32_t type, int selector) {
  if (lineup_index(team, slot) >= kLineupRecords) return 0;
  static constexpr std::uint32_t kAll = codes(17, 18, 19, 20, 21, 22, 23, 24, 25, 26);
  // kAll without 19 and 20, so those two never enter the counts by single role.
  static constexpr std::uint32_t kKinds = codes(17, 18, 21, 22, 23, 24, 25, 26);
  const std::uint8_t p = player_code(team, slot);
  std::uint32_t set = 0;
  int role = -1;  // -1: roles 2..5
  bool after_block = false;
  switch (type) {
    case 0x1000000: set = kAll; break;
    case 0x1000001: set = codes(18, 20, 21, 23, 24, 26); break;
    case 0x1000002: set = kAll, after_block = true; break;
    case 0x1000003: set = codes(17, 18, 21, 22, 23); break;
    case 0x1000004: set = kKinds, role = 4; break;
    case 0x1000005: set = kKinds, role = 3; break;
    case 0x1000006: set = kKinds, role = 2; break;
    case 0x1000007: set = codes(17, 18); break;
    default: return 0;
  }
  return count_records(selector, [&](const std::uint8_t* r) {
    if (!in(set, r[0])) return false;
    // A record adds at most one, even if the player has several matching cells.
    return role < 0 ? shot_by(r, p, after_block) : shot_in_role(r, p, static_cast<std::uint8_t>(role));
  });
}

int player_stat_count(int member, int team, int slot, std::uint32_t type, int selector) {
  // The bounds are tested before lineup_index and before the squad arrays are indexed by team and
  // slot. An invalid player counts as 0.
  if (team < 0 || team > 1 || slot < 0 || slot > 31 || lineup_index(team, slot) >= kLineupRecords) return 0;
  const std::uint8_t p = player_code(team, slot);
  switch (member) {
    case kGoalSum: return goal_count(team, slot, type, selector);
    case kShotSum: return count_events_in_period(team, slot, type, selector);
    case kPassSum: return player_slice_count(0, team, slot, static_cast<int>(type), selector);
    case kFoulSum: return foul_count(p, type, selector);
    case kCardSum: return card_count(p, type, selector);
    case kSpecialSum: return special_count(p, type, selector);
    case kWingSum: return wing_count(p, type, selector);
    case kPossessionSum: return player_slice_count(1, team, slot, static_cast<int>(type), selector);
    case kKeeperSum: return keeper_count(p, type, selector);
    default: return 0;
  }
}

// A side outside 0..1 means both teams and a slot outside 0..31 means the whole squad, so -1, -1
// asks for the match total. That runs the counter for up to 64 players.
std::int32_t sum_match_stat(int member, int side, int squad_slot, std::uint32_t type, int selector) {
  std::uint32_t total = 0;
  for (int t = 0; t < 2; ++t) {
    if (side >= 0 && side < 2 && t != side) continue;
    for (int s = 0; s < 32; ++s) {
      if (squad_slot >= 0 && squad_slot < 32 && s != squad_slot) continue;
      total += static_cast<std::uint32_t>(player_stat_count(member, t, s, type, selector));
    }
  }
  // The sum is kept to 16 bits and wraps: 65540 would come back as 4.
  return static_cast<std::int32_t>(total & 0xffff);
}

// ---- the attack summary ----

namespace {

// j counts from 1. Zero, a negative number or a j beyond the last shot gives null.
const std::uint8_t* shot_record_number(int j) {
  int n = 0;
  for (const std::uint8_t* r = first_log_record(); r; r = next_log_record(r))
    if (is_shot_record(r[0]) && ++n == j) return r;
  return nullptr;
}

bool is_goal_record(std::uint8_t code) { return code >= 12 && code <= 16; }

// Low byte first: bytes 0x34, 0x12 give 0x1234.
std::uint16_t fine_zone(const std::uint8_t* c) { return static_cast<std::uint16_t>(c[2] | (c[3] << 8)); }

// The segment kind of a contributor role.
std::uint8_t segment_kind(std::uint8_t role) {
  // Roles 13 and 14 share kind 8, which attack_summary also gives to the segment after the shot. A
  // role not listed becomes 0.
  switch (role) {
    case 2: return 4;
    case 3: return 3;
    case 4: return 5;
    case 5: return 6;
    case 10: return 1;
    case 11: return 2;
    case 12: return 14;
    case 13: case 14: return 8;
    case 16: return 10;
    default: return 0;
  }
}

void set_player(AttackSegment& s, std::uint8_t code) {
  // The top bit is the team and the rest the slot: 0x85 is team 1, slot 5. The code 127 used for
  // role 14 cells gives team 0, slot 127, which is no squad slot.
  s.team = static_cast<std::uint8_t>(code >> 7);
  s.slot = static_cast<std::uint8_t>(code & 0x7f);
}

}  // namespace

AttackSummary attack_summary(int j) {
  AttackSummary a;
  const std::uint8_t* r = shot_record_number(j);
  // An unknown j gives the default summary, so callers can ask without checking first.
  if (!r) return a;
  const std::uint8_t* shooter = shot_record_shooter_cell(r);
  a.shooter = shooter ? shooter[1] : 0;
  a.minute = r[2];
  a.scored = (r[0] == 18 || r[0] == 20 || r[0] == 23 || r[0] == 26) ? 1 : 0;
  a.assist_slot = 255;
  // The scores after the goal that followed, else after the last goal before.
  const std::uint8_t* goal = nullptr;
  // Comparing addresses relies on the records lying in one buffer in order of time. A shot that
  // did not score keeps the last goal before it; a scored one takes the first goal after it and
  // stops there.
  for (const std::uint8_t* g = first_log_record(); g; g = next_log_record(g)) {
    if (g < r && is_goal_record(g[0])) goal = g;
    if (g > r && is_goal_record(g[0]) && a.scored) {
      goal = g;
      // Only code 12 carries an assisting slot in its detail byte; for other goal codes 255 stands
      // for none.
      a.assist_slot = g[0] == 12 ? g[3] : 255;
      break;
    }
  }
  // The two scores are the first bytes of the cell after the header, so a goal record without that
  // cell must not be read and the scores keep their defaults.
  if (goal && log_record_cell_count(goal) >= 2) {
    a.score[0] = goal[4];
    a.score[1] = goal[5];
  }
  if (shooter) {
    float x = 0.0f, z = 0.0f;
    fine_zone_position(fine_zone(shooter), x, z);
    // Measured to the middle of the goal line at z = 0, with 256 position units to one unit of
    // distance. An offset of 4096 along and 3072 across gives 16 and 12, so a distance of 20;
    // fractions are cut off.
    const double dx = (static_cast<double>(kGoalLineX) - x) / 256.0, dz = z / 256.0;
    a.distance = static_cast<std::uint16_t>(std::sqrt(dx * dx + dz * dz));
  }
  const int n = contributor_cells(r);
  // Cell 0 is the latest entry, so its place is where the attack ended.
  if (n > 0) fine_zone_position(fine_zone(cell_of(r, 0)), a.outcome_x, a.outcome_z);
  int k = 0;
  auto add_segment = [&](const AttackSegment& s) {
    if (a.segment_count < 3) a.segments[a.segment_count++] = s;
  };
  if (n >= 2 && cell_of(r, 0)[0] == 0) {
    // The player after the shot, at the place of the entry after him.
    AttackSegment s;
    set_player(s, cell_of(r, 1)[0] == 14 ? 127 : cell_of(r, 0)[1]);
    s.kind = 8;
    fine_zone_position(fine_zone(cell_of(r, 1)), s.from_x, s.from_z);
    s.to_x = s.from_x;
    s.to_z = s.from_z;
    add_segment(s);
    // Both cells are used up by this segment, so the grouping below starts at the third.
    k = 2;
  }
  while (k < n && a.segment_count < 3) {
    const std::uint8_t* head = cell_of(r, k);
    // Neighbouring cells of one player form one segment: players A, A, B give a segment from cells
    // 0 and 1 and another from cell 2. The segments therefore come out latest first, and the loop
    // stops at three.
    int last = k;
    while (last + 1 < n && cell_of(r, last + 1)[1] == head[1]) ++last;
    // Cells walk back in time: the group's last cell is its earliest place.
    AttackSegment s;
    set_player(s, head[0] == 14 ? 127 : head[1]);
    s.kind = segment_kind(head[0]);
    fine_zone_position(fine_zone(cell_of(r, last)), s.from_x, s.from_z);
    fine_zone_position(fine_zone(head), s.to_x, s.to_z);
    s.moved = fine_zone(cell_of(r, last)) != fine_zone(head) ? 1 : 0;
    add_segment(s);
    k = last + 1;
  }
  return a;
}

// ---- pass chains ----

int pass_chain_pair_count() {
  const int length = g_match_statistics.stats.chain_length;
  // A chain of four players has three passes; a chain of one player or none has no pair.
  return length > 0 ? length - 1 : 0;
}

std::uint8_t pass_chain_passer(int k) {
  // Pair k runs from entry k to entry k + 1, so the receiver of one pair is the passer of the
  // next. An index out of range gives 255.
  return k >= 0 && k < pass_chain_pair_count() ? g_match_statistics.stats.chain_players[k] : 255;
}

std::uint8_t pass_chain_receiver(int k) {
  return k >= 0 && k < pass_chain_pair_count() ? g_match_statistics.stats.chain_players[k + 1] : 255;
}

std::uint8_t pass_chain_receiver_zone(int k) {
  // Out of range gives 0 here, not 255 as for the players, so test k against pass_chain_pair_count
  // first.
  return k >= 0 && k < pass_chain_pair_count() ? g_match_statistics.stats.chain_zones[k + 1] : 0;
}

// ---- the display list ----

namespace {
// Shot codes 18, 20, 23 and 26, which attack_summary takes as scored, are left out; goals enter
// through their own codes 12, 13, 14 and 16, so one goal is not listed twice.
constexpr std::uint32_t kShownCodes = codes(1, 3, 6, 7, 12, 13, 14, 16, 17, 19, 21, 22, 24, 25);

std::uint8_t foul_display_code(std::uint8_t detail) {
  // The order of the tests sets the priority when several bits are set: a detail of 0x06 gives 38,
  // not 39, and 0x10 counts only when the four low bits are clear.
  if (detail & 0x08) return 37;
  if (detail & 0x04) return 38;
  if (detail & 0x02) return 39;
  if (detail & 0x01) return 40;
  if (detail & 0x10) return 43;
  return 41;
}

std::uint32_t display_word(const std::uint8_t* r) {
  std::uint8_t code = 0;
  switch (r[0]) {
    case 1: code = 44; break;
    case 3: code = foul_display_code(r[3]); break;
    case 6: code = 26; break;
    case 7: code = 27; break;
    case 12: code = 33; break;
    case 13: code = 31; break;
    case 14: code = 32; break;
    case 16: code = 34; break;
    default: code = 1; break;  // an unscored shot
  }
  const std::uint32_t minute = static_cast<std::uint32_t>(r[2]) << 24;
  std::uint32_t player = r[1];
  if (is_shot_record(r[0])) {
    const std::uint8_t* shooter = shot_record_shooter_cell(r);
    // Without a shooter cell the player bits stay 0, which reads the same as team 0, slot 0.
    if (!shooter) return minute | (static_cast<std::uint32_t>(code) << 16);
    player = shooter[1];
  }
  // Minute in bits 24 to 31, display code in 16 to 23, slot in 8 to 12, team in bit 0. Minute byte
  // 23, code 33 and player 0x85 give 0x17210501.
  return minute | (static_cast<std::uint32_t>(code) << 16) | ((player & 0x1f) << 8) | ((player >> 7) & 1);
}
}  // namespace

int display_list_count() {
  // Uses the same filter as display_list, so the result is the capacity needed for the full list.
  int n = 0;
  for (const std::uint8_t* r = first_log_record(); r; r = next_log_record(r))
    if (in(kShownCodes, r[0])) ++n;
  return n;
}

int display_list(std::uint32_t* out, int capacity) {
  int n = 0;
  // A null buffer or a full one ends the walk; the return value is the number of words written,
  // not the number available.
  for (const std::uint8_t* r = first_log_record(); r && out && n < capacity; r = next_log_record(r))
    if (in(kShownCodes, r[0])) out[n++] = display_word(r);
  return n;
}

// ---- runs ----

int run_count() { return g_match_statistics.stats.run_count; }

RunSummary run_summary(int j) {
  RunSummary run;
  int n = 0;
  for (const std::uint8_t* r = first_log_record(); r; r = next_log_record(r)) {
    // The increment stands last so that only code 11 records with a second cell are numbered; j
    // counts from 1, and an unknown j leaves the default summary.
    if (r[0] != 11 || log_record_cell_count(r) < 2 || ++n != j) continue;
    const std::uint8_t* second = r + 4;
    // In this record type the third byte is a zone in the low seven bits, with the top bit as the
    // set-play flag.
    const int first_zone = r[2] & 0x7f;
    run.first_team = static_cast<std::uint8_t>(r[1] >> 7);
    run.last_code = second[0];
    run.first_column = static_cast<std::uint8_t>(zone_column(first_zone));
    run.first_row = static_cast<std::uint8_t>(zone_row(first_zone));
    run.last_column = static_cast<std::uint8_t>(zone_column(second[3]));
    run.last_row = static_cast<std::uint8_t>(zone_row(second[3]));
    run.set_play = (r[2] & 0x80) ? 1 : 0;
    run.first_slot = r[1] & 0x1f;
    run.last_slot = second[1] & 0x1f;
    run.players = second[2];
    // The byte counts blocks of 16 frames: 25 stands for 400, and 4080 is the longest run it can
    // express.
    run.frames = static_cast<std::uint16_t>(r[3] * 16);
    break;
  }
  return run;
}
