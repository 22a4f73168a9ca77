/*
 * Turns the captured entries of the match event ring into per-player counters, pass chains and a
 * compact log that the goal and card queries read back. note_new_match_event gathers entries into
 * a pending batch, and close_batch hands it over at a foul, a change of team or a similar break.
 * step_match_stats then works in small portions: batch phases go over the closed batch while a
 * separate stepper feeds its entries to the counters. Both share the cursor in the statistics
 * record, which holds wrapped ring indices with exclusive ends. stop_match_stats must run last to
 * flush what is still pending.
 */
#include "match/core/event_log.h"

#include <algorithm>
#include <cmath>

#include "match/core/neighbour_calls.h"
#include "match/core/match_ratings.h"
#include "match/core/match_scores.h"
#include "match/core/pitch.h"
#include "match/core/player_match_records.h"
#include "core/random.h"

bool is_pass_event(const MatchEvent& e) { return e.category == 1 || e.category == 2 || e.category == 14 || e.category == 15; }

// Both entries must carry the same frame, so a foul given later leaves the shot standing. Category
// 22 is excluded although its codes are in the range; plain_record_code also logs it under a
// record code of its own.
bool shot_cut_short_by_foul(const MatchEvent& shot, const MatchEvent& next) {
  return is_shot_event(shot) && next.code >= 37 && next.code <= 42 && next.category != 22 && next.frame == shot.frame;
}

// True just for the last entry of the batch most recently given to the log, not for older ones.
// The stored end is exclusive, hence the + 1, and the wrap lets the last ring index match an end
// of 0.
bool event_logged(int index) {
  return g_match_statistics.stats.log_batch_end == (index + 1) % kEventRingSize;
}

bool is_shot_event(const MatchEvent& e) {
  return (e.category >= 3 && e.category <= 6) || (e.category >= 18 && e.category <= 21);
}

namespace {
bool same_player(const MatchEvent& a, const MatchEvent& b) { return a.team == b.team && a.slot == b.slot; }

// Saturates at 255, because a byte that wrapped to 0 would lose the whole count.
void bump(std::uint8_t& cell) {
  if (cell < 255) ++cell;
}
}  // namespace

void process_stats_entry(const MatchEvent& e, const MatchEvent* next, const MatchEvent* prev) {
  const int team = e.team & 1;
  const std::uint8_t i = lineup_index(team, e.slot & 0x1f);
  const int c = period_slice(e.minute);
  // A player without a line-up record or a minute outside the eight slices leaves no trace at all:
  // the event points at the end are skipped too.
  if (i >= kLineupRecords || c < 0 || c > 7) return;
  MatchStatsRecord& st = g_match_statistics.stats;
  if (is_pass_event(e)) bump(st.pass_counts[team][i][0][c]);
  if (e.category == 2 && next) {
    // Each entry's x is seen from its own team, so when the next entry belongs to the opponent the
    // same end of the pitch has the opposite sign. The z test is symmetric and needs no such flip.
    const bool same_team = (next->team & 1) == team;
    const bool deep = same_team ? next->x >= kBoxLineX : next->x <= -kBoxLineX;
    if (deep && std::fabs(next->z) < kNearAreaHalfWidth) bump(st.pass_counts[team][i][1][c]);
  }
  if (is_pass_event(e) && next && next->code <= 1 && !same_player(*next, e)) bump(st.pass_counts[team][i][2][c]);
  // Consecutive category 13 entries of one player count as one; the next line likewise counts a
  // player's unbroken run of entries once, at its first entry.
  if (e.category == 13 && !(prev && prev->category == 13 && same_player(*prev, e))) bump(st.possession_counts[team][i][0][c]);
  if (!prev || !same_player(*prev, e)) bump(st.possession_counts[team][i][1][c]);
  if (e.code >= 8 && e.code <= 11) bump(st.possession_counts[team][i][2][c]);
  add_event_points(e);
}

int player_slice_count(int table, int team, int slot, int kind, int selector) {
  const std::uint8_t i = lineup_index(team, slot);
  if (i >= kLineupRecords || kind < 0 || kind > 2 || table < 0 || table > 1) return 0;
  int first = 0, end = 0;
  period_selector_range(selector, first, end);
  const auto& counts = table == 0 ? g_match_statistics.stats.pass_counts : g_match_statistics.stats.possession_counts;
  int total = 0;
  // The selector's range is half open and is clamped to the existing slices, so a selector
  // reaching outside them adds nothing for the excess.
  for (int s = first < 0 ? 0 : first; s < end && s < kSlices; ++s) total += counts[team & 1][i][kind][s];
  return total;
}

// ---- the event log ----

int log_record_cells(std::uint8_t code, std::uint8_t detail) {
  // These records have a second cell: the score for goals, the end of the run for code 11. The
  // second cell's first byte is not a record code, so a reader must step by this count and not
  // cell by cell.
  if (code >= 11 && code <= 16) return 2;
  // A shot record keeps the number of its following cells in the detail byte, so a detail of 5
  // means 6 cells in all.
  if (code >= 17 && code <= 26) return 1 + detail;
  return 1;
}

namespace {
bool is_goal_code(std::uint8_t code) { return code >= 31 && code <= 33; }

// The detail byte of a foul, card or offside record by event code 37..43.
std::uint8_t foul_detail(std::uint8_t code) {
  static constexpr std::uint8_t kDetail[7] = {0x08, 0x86, 0x82, 0x81, 0x80, 0x00, 0x10};
  // The index is code - 37 without a check, so the code must be 37..43; plain_record_code calls it
  // from exactly those cases.
  return kDetail[code - 37];
}

// log_length counts cells of four bytes and there is no bounds check here, so callers test for
// room before they append.
void append_cell(std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t d) {
  MatchStatsRecord& st = g_match_statistics.stats;
  std::uint8_t* cell = &st.log[static_cast<std::size_t>(st.log_length) * 4];
  cell[0] = a;
  cell[1] = b;
  cell[2] = c;
  cell[3] = d;
  ++st.log_length;
}

// The role of an entry in a shot record (none: 18).
int entry_role(const MatchEvent* e) {
  if (!e) return 18;
  // The codes tested first win over the category; codes 19..22 come after the switch and matter
  // only when the category gave no role.
  if (e->code == 23) return 14;
  if (e->code >= 30 && e->code <= 34) return 1;
  if (e->code == 48) return 19;
  switch (e->category) {
    case 1: return 10;
    case 2: return 11;
    case 3: case 18: return 3;
    case 4: case 19: return 2;
    case 5: case 20: return 4;
    case 6: case 21: return 5;
    case 8: return 13;
    case 10: case 11: return 16;
    case 13: return 15;
    case 14: return 12;
    default: break;
  }
  if (e->code >= 19 && e->code <= 22) return 17;
  return 18;
}

// Code and detail of the plain record an entry gives, code 0 for none. next
// and after are the following entries of the batch (null past its end).
std::uint8_t plain_record_code(const MatchEvent& e, const MatchEvent* next, const MatchEvent* after, std::uint8_t& detail) {
  detail = 0;
  switch (e.code) {
    case 26: return 6;
    case 27: return 7;
    // For the goal records 12..15 the detail is what goal_record returns as the assist slot; 255
    // stands for none, and of these only record 12 takes it from the entry's aux byte.
    case 31: detail = 255; return 13;
    case 32: detail = 255; return 14;
    case 33: detail = e.aux; return 12;
    case 34: detail = 255; return 16;
    case 35: case 36: detail = 255; return 15;
    case 37: case 38: case 39: case 40: case 41: case 42: case 43:
      detail = foul_detail(e.code);
      return e.category == 22 ? 27 : 3;
    case 44: case 45: return 1;
    default: break;
  }
  if (e.category == 16) return 4;
  if (e.category == 15) return 5;
  if ((e.code == 24 || e.code == 25) && !is_shot_event(e)) {
    // The goal may follow directly or with one entry of category 8 or code 23 in between: code 24,
    // then category 8, then code 31 gives 10. Both lookups stay inside the batch, so a goal in the
    // next batch does not count.
    const bool goal_next = next && is_goal_code(next->code);
    const bool goal_after = next && (next->category == 8 || next->code == 23) && after && is_goal_code(after->code);
    if (goal_next || goal_after) return 10;
    return e.code == 24 ? 8 : 9;
  }
  return 0;
}

std::uint16_t team_goals_now(int team) { return static_cast<std::uint16_t>(team_score(team, 0)); }

// Wraps upward only, which is enough for the unwrapped, non-negative batch indices used here; the
// later helper at() also takes negative ones.
const MatchEvent& ring_at(int i) { return g_match_statistics.ring[i % kEventRingSize]; }

// The shot record of the shot at ring index s of the batch first .. end - 1
// (unwrapped): header, the outcome cells, then the build-up cells walking
// back from the shooter. Not written when it would not fit before the last
// cell of the log.
void write_shot_record(int first, int s, int end) {
  MatchStatsRecord& st = g_match_statistics.stats;
  const MatchEvent& shot = ring_at(s);
  const int team = shot.team & 1;
  const bool on_target = shot.category >= 18 && shot.category <= 21;
  std::uint8_t code;
  if (shot.code == 29) code = 17;
  else if (shot.code == 24 || shot.code == 25) code = 19;
  else if (shot.code == 1) code = on_target ? 21 : 22;
  else code = on_target ? 24 : 25;
  // Looks ahead for a goal that belongs to this shot. Entries of the other team, or of code 23,
  // with role 13, 14 or 18 are passed over; anything else ends the search. The goal test has to
  // come first, because a goal entry has role 1 and would stop the loop. A goal raises 17 to 18,
  // 19 to 20, 21 or 22 to 23, and 24 or 25 to 26.
  for (int j = s + 1; j < end; ++j) {
    const MatchEvent& e = ring_at(j);
    if (is_goal_code(e.code)) {
      code = code == 17 ? 18 : code == 19 ? 20 : (code == 21 || code == 22) ? 23 : 26;
      // Set before the test for room below, so the flag holds even when the record itself is not
      // written.
      st.goal_batch |= 1;
      break;
    }
    const int role = entry_role(&e);
    if (!(((e.team & 1) != team || e.code == 23) && (role == 13 || role == 14 || role == 18))) break;
  }
  std::uint8_t cells[kLogCells][4];
  int n = 0;
  auto cell = [&](int role, std::uint8_t player, const MatchEvent& where) {
    if (n >= kLogCells) return;
    // The zone can exceed a byte and is stored low byte first. The last argument tells whether the
    // entry is the other team's, whose position is given from its own side.
    const std::uint16_t zone = fine_zone_index(where.x, where.z, (where.team & 1) != team);
    cells[n][0] = static_cast<std::uint8_t>(role);
    cells[n][1] = player;
    cells[n][2] = static_cast<std::uint8_t>(zone & 0xff);
    cells[n][3] = static_cast<std::uint8_t>(zone >> 8);
    ++n;
  };
  // What followed the shot.
  if (s + 1 < end) {
    const MatchEvent& o = ring_at(s + 1);
    const int role = entry_role(&o);
    // A following shot is written with role 6, not its own shot role, so that
    // shot_record_shooter_cell, which takes the first role from 2 to 5, does not stop at it.
    if (is_shot_event(o)) {
      cell(6, player_code(o.team, o.slot), o);
    } else if ((role == 13 || role == 14 || role == 18) && s + 2 < end && ring_at(s + 2).code != 49) {
      // Gives two cells for one entry: role 0 with this player at the place of the entry after it,
      // then the entry's own role at its own place.
      cell(0, player_code(o.team, o.slot), ring_at(s + 2));
      cell(role, player_code(o.team, o.slot), o);
    } else {
      cell(role, player_code(o.team, o.slot), o);
    }
  } else {
    cell(18, 255, shot);
  }
  // The build-up, walking back from the shooter.
  auto ends_walk = [](std::uint8_t c) { return c == 18 || (c >= 24 && c <= 29) || c == 31 || c == 32; };
  const int build_up_start = n;
  // The build-up covers at most three different players; the entry that would bring in a fourth
  // ends the walk and is not written.
  std::uint8_t seen[3] = {};
  int players = 0;
  const MatchEvent* held = nullptr;
  const MatchEvent* walked = nullptr;
  for (int j = s; j >= first; --j) {
    const MatchEvent& e = ring_at(j);
    const std::uint8_t who = player_code(e.team, e.slot);
    bool known = false;
    for (int k = 0; k < players; ++k) known = known || seen[k] == who;
    if (!known) {
      if (players == 3) break;
      seen[players++] = who;
    }
    walked = &e;
    // Earlier shots in the build-up also become role 6, which keeps the shooter's cell the one the
    // readers find.
    const int role = (j != s && is_shot_event(e)) ? 6 : entry_role(&e);
    if (role == 15) {
      // A role 15 entry is held back for one step and written when the walk reaches the entry
      // before it. That way the code after the loop can tell that the walk ended on such an entry.
      if (held) cell(15, player_code(held->team, held->slot), *held);
      held = &e;
    } else {
      if (held) cell(15, player_code(held->team, held->slot), *held);
      held = nullptr;
      // An entry of code 23 is written with player 127, though its real player still counts
      // towards the three.
      cell(role, e.code == 23 ? 127 : who, e);
      if (ends_walk(e.code)) break;
    }
    if (j == s && ends_walk(shot.code)) break;
    // The outcome cells are not part of this limit. The loop can leave 11 cells with one entry
    // still held, which adds two more, so with two outcome cells at most 15 follow the header.
    if (n - build_up_start > 10) break;
  }
  if (held) {
    cell(15, player_code(held->team, held->slot), *held);
    // The walk ended on a held entry, so no older entry explains where it came from; a closing
    // role 18 cell at the same place marks that.
    if (walked == held) cell(18, player_code(held->team, held->slot), *held);
  }
  if (st.log_length + 1 + n > kLogCells - 1) return;
  // The header names a player of the other team, with the slot from the shot's aux byte; the
  // shooter is found in the cells, not here.
  const std::uint8_t keeper = static_cast<std::uint8_t>(((team ^ 1) << 7) | (shot.aux & 0x1f));
  append_cell(code, keeper, shot.minute, static_cast<std::uint8_t>(n));
  for (int k = 0; k < n; ++k) append_cell(cells[k][0], cells[k][1], cells[k][2], cells[k][3]);
}
}  // namespace

void write_log_records(int first, int end) {
  if (first < 0 || first >= kEventRingSize || end < 0 || end >= kEventRingSize) return;
  // Unwraps the end so the loop can count upward: first = size - 2 and end = 1 becomes size + 1
  // and covers three entries. Equal indices mean an empty batch.
  if (end < first) end += kEventRingSize;
  MatchStatsRecord& st = g_match_statistics.stats;
  for (int i = first; i < end && st.log_length <= kLogRecordRoom; ++i) {
    const MatchEvent& e = g_match_statistics.ring[i % kEventRingSize];
    const MatchEvent* next = i + 1 < end ? &g_match_statistics.ring[(i + 1) % kEventRingSize] : nullptr;
    const MatchEvent* after = i + 2 < end ? &g_match_statistics.ring[(i + 2) % kEventRingSize] : nullptr;
    if (is_shot_event(e)) {
      // Left out, but the foul that cut it short (it may carry a card) and
      // the rest of the batch still go into the log, as they went into the
      // team counters.
      // A shot that ends its batch looks at the entry after it when that has
      // been captured already (the foul that ended the batch, say).
      const int following = (i + 1) % kEventRingSize;
      // The ring head is the slot written next, so an entry lying there is left from an earlier
      // lap and must not be taken for the follower of this shot.
      const bool captured = next || following != g_match_statistics.capture.ring_head % kEventRingSize;
      if (captured && shot_cut_short_by_foul(e, g_match_statistics.ring[following])) continue;
      if (st.log_length <= kShotRecordRoom) write_shot_record(first, i, end);
      continue;
    }
    std::uint8_t detail = 0;
    const std::uint8_t code = plain_record_code(e, next, after, detail);
    if (code == 0) continue;
    append_cell(code, player_code(e.team, e.slot), e.minute, detail);
    // The score is read when the record is written, not when the goal was captured. goal_record
    // searches by this score, so a delay in writing the batch shows in what it finds.
    if (log_record_cells(code, detail) == 2)
      append_cell(static_cast<std::uint8_t>(team_goals_now(0)), static_cast<std::uint8_t>(team_goals_now(1)), 0, 0);
  }
}

const std::uint8_t* first_log_record() {
  const MatchStatsRecord& st = g_match_statistics.stats;
  return st.log_length > 0 && st.log[0] != 0 ? &st.log[0] : nullptr;
}

const std::uint8_t* next_log_record(const std::uint8_t* record) {
  const MatchStatsRecord& st = g_match_statistics.stats;
  // The pointer must be at the first cell of a record, since the step is computed from its code
  // and detail bytes. A pointer outside the log, or a next cell with code 0, ends the walk.
  if (!record || record < st.log || record >= st.log + sizeof st.log) return nullptr;
  const int at = static_cast<int>(record - st.log) / 4 + log_record_cells(record[0], record[3]);
  if (at >= st.log_length || at >= kLogCells) return nullptr;
  const std::uint8_t* next = &st.log[static_cast<std::size_t>(at) * 4];
  return next[0] != 0 ? next : nullptr;
}

int log_record_cell_count(const std::uint8_t* record) {
  const MatchStatsRecord& st = g_match_statistics.stats;
  if (!record || record < st.log || record >= st.log + sizeof st.log) return 0;
  const int at = static_cast<int>(record - st.log) / 4;
  // Cut at the end of the log, so a reader looping over the count stays inside the array.
  return std::min(log_record_cells(record[0], record[3]), kLogCells - at);
}

bool is_shot_record(std::uint8_t code) { return code >= 17 && code <= 26; }

const std::uint8_t* shot_record_shooter_cell(const std::uint8_t* record) {
  if (!record || !is_shot_record(record[0])) return nullptr;
  const int cells = log_record_cell_count(record);
  for (int k = 1; k < cells; ++k) {
    const std::uint8_t* c = record + 4 * k;
    if (c[0] >= 2 && c[0] <= 5) return c;
  }
  return nullptr;
}

namespace {
// Calls f(first cell) for every record of the log, in log order.
template <class F>
void for_each_log_record(F f) {
  for (const std::uint8_t* r = first_log_record(); r; r = next_log_record(r)) f(r);
}
}  // namespace

GoalRecord goal_record(int team, int j) {
  GoalRecord found;
  bool done = false;
  team &= 1;
  for_each_log_record([&](const std::uint8_t* cell) {
    if (done) return;
    const std::uint8_t code = cell[0];
    const int player_team = cell[1] >> 7;
    const bool own = code == 16;
    // An own goal is stored under the player who scored it, so it counts for the team opposite to
    // the one in his player byte.
    if (!((code >= 12 && code <= 15 && player_team == team) || (own && player_team != team))) return;
    const std::uint8_t* scores = cell + 4;
    // The goal is found by the score it led to, so j starts at 1: for team 0 and j = 2 a score
    // cell of 2, 1 matches. The first match is kept; without one the default record is returned.
    if (scores[team] != j) return;
    found.score[0] = scores[0];
    found.score[1] = scores[1];
    found.scorer_slot = cell[1] & 0x1f;
    found.assist_slot = own ? 255 : cell[3];
    found.minute = cell[2];
    found.own_goal = own ? 1 : 0;
    done = true;
  });
  return found;
}

CardRecord card_record(int team, int j) {
  CardRecord found;
  int n = 0;
  team &= 1;
  for_each_log_record([&](const std::uint8_t* cell) {
    // Fouls without bit 0x08 or 0x02 in the detail are passed over, so j counts cards from 1. In
    // the kind below, 0x08 is tested before 0x04, and 39 is what remains.
    if (n >= j || (cell[0] != 3 && cell[0] != 27) || (cell[1] >> 7) != team || !(cell[3] & 0x0a)) return;
    if (++n != j) return;
    found.slot = cell[1] & 0x1f;
    found.kind = (cell[3] & 0x08) ? 37 : ((cell[3] & 0x04) ? 38 : 39);
    found.minute = cell[2];
  });
  return found;
}

// ---- per-player bytes of the statistics record ----

namespace {
// The line-up index of a player, or kLineupRecords when he has none.
int index_of(int team, int slot) {
  // The range is checked before the look-up, and every failure becomes kLineupRecords, so callers
  // need a single comparison.
  if (team < 0 || team > 1 || slot < 0 || slot > 31) return kLineupRecords;
  const std::uint8_t i = lineup_index(team, slot);
  return i < kLineupRecords ? i : kLineupRecords;
}
}  // namespace

std::uint8_t match_stat_get(int team, int slot) {
  const int i = index_of(team, slot);
  return i < kLineupRecords ? g_match_statistics.stats.evaluation[team][i] : 0;
}

void match_stat_set(int team, int slot, std::uint8_t code) {
  const int i = index_of(team, slot);
  if (i < kLineupRecords) g_match_statistics.stats.evaluation[team][i] = code;
}

std::int8_t player_performance_points(int team, int slot) {
  const int i = index_of(team, slot);
  return i < kLineupRecords ? g_match_statistics.stats.points[team][i] : 0;
}

// The log keeps no cells of the pitch for its entries yet: no entry.
int copy_match_log_entries(int, MatchEventRecord*, int) {
  note_neighbour_call("copy_match_log_entries");
  return 0;
}

std::uint8_t player_line(int team, int slot) {
  const int i = index_of(team, slot);
  if (i >= kLineupRecords) return 0;
  // One byte serves both teams at a line-up index: team 0 has the low nibble, team 1 the high one.
  // In each nibble the low three bits are the line and the top bit is the kept-goal flag.
  return static_cast<std::uint8_t>((g_match_statistics.stats.line_nibbles[i] >> (team * 4)) & 0x07);
}

std::uint8_t player_kept_goal(int team, int slot) {
  const int i = index_of(team, slot);
  if (i >= kLineupRecords) return 0;
  return static_cast<std::uint8_t>((g_match_statistics.stats.line_nibbles[i] >> (team * 4 + 3)) & 1);
}

void set_player_line(int team, int slot, std::uint8_t line) {
  const int i = index_of(team, slot);
  if (i >= kLineupRecords) return;
  std::uint8_t& nib = g_match_statistics.stats.line_nibbles[i];
  const int shift = team * 4;
  const std::uint8_t kept = static_cast<std::uint8_t>(((nib >> shift) & 0x08) | ((line & 0x07) == 0 ? 0x08 : 0));
  const std::uint8_t v = static_cast<std::uint8_t>(kept | (line & 0x07));
  nib = static_cast<std::uint8_t>((nib & ~(0x0f << shift)) | (v << shift));
}

// ---- batches ----

namespace {
StatsCursor& cursor() { return g_match_statistics.stats.cursor; }
// The second addition makes negative indices work: at(head - 1) with the head at 0 is the last
// ring entry.
const MatchEvent& at(int i) { return g_match_statistics.ring[((i % kEventRingSize) + kEventRingSize) % kEventRingSize]; }
int batch_end_unwrapped() {
  const StatsCursor& c = cursor();
  return c.batch_end < c.batch_first ? c.batch_end + kEventRingSize : c.batch_end;
}
std::uint8_t code_of_player(const MatchEvent& e) { return player_code(e.team, e.slot); }
std::uint8_t zone_of(const MatchEvent& e) { return static_cast<std::uint8_t>(stat_zone(e.x, e.z)); }

// Does at most one thing per call: start a run, process one entry or end the run. With the cursor
// two entries behind, a full run takes four calls. An end moved on during a run just lengthens it,
// and only the first entry of a run is processed without a previous one.
void step_entries() {
  StatsCursor& c = cursor();
  if (!c.stepper_active) {
    if (c.stepper_cursor != c.stepper_end) {
      c.stepper_start = c.stepper_cursor;
      c.stepper_active = 1;
    }
    return;
  }
  if (c.stepper_cursor == c.stepper_end) {
    c.stepper_active = 0;
    return;
  }
  const int i = c.stepper_cursor % kEventRingSize;
  const MatchEvent* prev = c.stepper_cursor == c.stepper_start ? nullptr : &at(i - 1);
  process_stats_entry(at(i), &at(i + 1), prev);
  c.stepper_cursor = static_cast<std::uint16_t>((i + 1) % kEventRingSize);
}

// Runs the current batch phase and moves on to the next; the phase number.
int run_batch_phase() {
  // The phase is advanced before its work is done, one phase per call, so a batch needs five calls
  // to return to 0. The result is the phase that ran, or 0 when idle.
  StatsCursor& c = cursor();
  switch (c.batch_phase) {
    case 1: c.batch_phase = 2; return batch_pass_chains();
    case 2: c.batch_phase = 3; return batch_log_records();
    case 3: c.batch_phase = 4; return batch_run_record();
    case 4:
      c.batch_phase = 5;
      evaluate_batch(c.batch_first, c.batch_end);
      return 4;
    case 5: c.batch_phase = 0; return 5;
    default: return 0;
  }
}

void close_batch(bool whole) {
  StatsCursor& c = cursor();
  const int n = c.pending;
  const int s = c.batch_start;
  // Without a natural end only the older half is closed: 90 pending entries give a batch of 45 and
  // leave 45 pending. The previous batch has to run through its phases first, because its bounds
  // are overwritten below.
  const int e = (s + (whole ? n : n / 2)) % kEventRingSize;
  while (c.batch_phase != 0) run_batch_phase();
  c.batch_first = static_cast<std::uint16_t>(s);
  c.batch_end = static_cast<std::uint16_t>(e);
  c.batch_phase = 1;
  // The stepper is not drained like the phases; its end simply moves on, and it catches up over
  // the earlier entries in later steps.
  c.stepper_end = static_cast<std::uint16_t>(e);
  step_entries();
  c.batch_start = static_cast<std::uint16_t>(e);
  c.pending = static_cast<std::uint16_t>(whole ? 0 : n - n / 2);
  // The entries left pending start a new batch, so its team is taken from the first of them; after
  // a whole close the next new entry sets it.
  if (!whole) c.batch_team = at(e).team & 1;
}
}  // namespace

void reset_match_stats() {
  g_match_statistics.stats = MatchStatsRecord{};
  // Drawn after the assignment above, which clears the counters, the log and the cursor together
  // and would wipe the seed as well.
  g_match_statistics.stats.evaluation_seed = static_cast<std::uint8_t>(random_below(255) + 1);
}

// The entries since the last closed batch are written out before the
// statistics stop: the side counters took every entry when it was captured,
// and a batch still open at the final whistle (a shot, then the ball out)
// would otherwise never reach the log the statistics pages count from.
void stop_match_stats() {
  StatsCursor& c = cursor();
  if (c.pending > 0) close_batch(true);
  while (c.batch_phase != 0) run_batch_phase();
  // At most a lap of entries can be outstanding, plus a step to start and one to end the run, so
  // the two laps allowed are enough and the loop is still bounded.
  for (int k = 0; k <= 2 * kEventRingSize && (c.stepper_active || c.stepper_cursor != c.stepper_end); ++k) step_entries();
  c.stepper_active = 0;
}

void note_new_match_event() {
  StatsCursor& c = cursor();
  const std::uint16_t head = g_match_statistics.capture.ring_head;
  // Counts one entry per change of the head, so this has to be called after each captured entry; a
  // head that moved by two would add just one to the pending count.
  if (c.last_seen_head == head) return;
  c.last_seen_head = head;
  c.pending = static_cast<std::uint16_t>(c.pending + 1);
  const MatchEvent& p = at(head - 1);
  if (c.pending == 1) c.batch_team = p.team & 1;
  const MatchEvent* q = c.pending >= 2 ? &at(head - 2) : nullptr;
  // The entry that ends a batch belongs to it: with teams 0, 0, 1 the third entry closes a batch
  // of three. A category 8 entry of the other team does not end it. The last case is a pass to a
  // team-mate who is at negative x and further back than the passer.
  const bool ends = (p.code >= 37 && p.code <= 43) || p.code == 49 || ((p.team & 1) != c.batch_team && p.category != 8) ||
                    (q && (q->team & 1) == (p.team & 1) && (q->slot & 0x1f) != (p.slot & 0x1f) && p.x < 0.0f && p.x < q->x &&
                     is_pass_event(*q));
  if (ends) close_batch(true);
  else if (c.pending >= 90) close_batch(false);
}

void step_match_stats() {
  // Spreads the load over calls: beside a batch phase the stepper moves once, otherwise up to
  // three times.
  const bool ran = run_batch_phase() != 0;
  for (int k = 0; k < (ran ? 1 : 3); ++k) step_entries();
}

int batch_pass_chains() {
  MatchStatsRecord& st = g_match_statistics.stats;
  const int first = st.cursor.batch_first;
  const int end = batch_end_unwrapped();
  // Pass chains grow up from the start of the two arrays and the notes of codes 7..11 grow down
  // from the top; this is the position where the chains must stop.
  auto limit = [&] { return kChainBytes - 1 - st.interception_counter / 2; };
  for (int i = first; i < end; ++i) {
    const MatchEvent& e = at(i);
    if (e.code >= 7 && e.code <= 11) {
      const int c = st.interception_counter;
      // Two notes share a position, the first in chain_players and the second in chain_zones, so
      // counts 0 and 1 use the top position and 2 the one below. The slice is clamped to 0..7 to
      // fit the three bits between the team bit and the two aux bits.
      const int pos = kChainBytes - 1 - c / 2;
      const int slice = std::clamp(period_slice(e.minute), 0, 7);
      (c % 2 == 0 ? st.chain_players : st.chain_zones)[pos] =
          static_cast<std::uint8_t>(((e.team & 1) << 7) | (slice << 4) | (e.aux & 3));
      // The counter moves only while the chain is below this position, which keeps the two ends
      // from overlapping.
      if (st.chain_length < pos) ++st.interception_counter;
    }
    // The last entry before the ball goes to a different player within the batch counts for the
    // zone where he was.
    if (i + 1 < end && !(at(i + 1).team == e.team && (at(i + 1).slot & 0x1f) == (e.slot & 0x1f))) {
      if (PlayerMatchRecord* r = player_match_record(e.team & 1, e.slot & 0x1f)) {
        std::uint8_t& cell = r->pass_ends[stat_zone(e.x, e.z)];
        if (cell != 255) ++cell;
      }
    }
  }
  auto append = [&](std::uint8_t player, std::uint8_t zone) {
    if (st.chain_length < limit()) {
      st.chain_players[st.chain_length] = player;
      st.chain_zones[st.chain_length] = zone;
      ++st.chain_length;
    }
  };
  const int team = at(first).team & 1;
  bool open = false;
  std::uint8_t last = 255;
  for (int i = first; i < end; ++i) {
    const MatchEvent& e = at(i);
    if (!is_pass_event(e) || (e.team & 1) != team) continue;
    // Skips the passer's further entries to reach the next player; if the batch ends first, no
    // later pass of it can have a receiver either.
    int j = i + 1;
    while (j < end && at(j).team == e.team && (at(j).slot & 0x1f) == (e.slot & 0x1f)) ++j;
    if (j >= end) break;
    const MatchEvent& next = at(j);
    if ((next.team & 1) != team) {
      open = false;
      continue;
    }
    // A chain goes on only when the passer is the last receiver. A to B and then B to C gives 255,
    // A, B, C; a pass by anyone else, or after a loss to the other team, starts again with a 255
    // pair.
    if (!open || code_of_player(e) != last) {
      append(255, 255);
      append(code_of_player(e), zone_of(e));
    }
    append(code_of_player(next), zone_of(next));
    last = code_of_player(next);
    open = true;
  }
  st.chain_end = static_cast<std::uint16_t>(end % kEventRingSize);
  return 1;
}

int batch_log_records() {
  MatchStatsRecord& st = g_match_statistics.stats;
  st.log_batch_end = st.cursor.batch_end;
  // Must be cleared before the records are written, since write_shot_record sets it when a shot of
  // this batch became a goal.
  st.goal_batch = 0;
  write_log_records(st.cursor.batch_first, st.cursor.batch_end);
  return 2;
}

int batch_run_record() {
  MatchStatsRecord& st = g_match_statistics.stats;
  st.run_batch_end = st.cursor.batch_end;
  const int end = batch_end_unwrapped();
  int start = st.cursor.batch_first;
  while (start < end && at(start).code == 49) ++start;
  if (start >= end) return 3;
  const MatchEvent& first = at(start);
  const MatchEvent* last = &first;
  int players = 1;
  for (int j = start + 1; j < end; ++j) {
    const MatchEvent& e = at(j);
    if (e.category == 8) continue;
    if ((e.team & 1) != (first.team & 1) || e.code == 49) break;
    // Counts changes of player, not different players: A, B, A gives 3. Category 8 entries are
    // skipped above and so do not break the run.
    if ((e.slot & 0x1f) != (last->slot & 0x1f)) ++players;
    last = &e;
  }
  const std::int64_t frames = static_cast<std::int64_t>(last->frame) - static_cast<std::int64_t>(first.frame);
  const bool scored = last->code >= 31 && last->code <= 34;
  // A run that ended in a goal code is kept however short. Otherwise it needs a positive duration
  // and either more than two in the player count or at least 160 frames.
  if (!scored && !(frames > 0 && (players > 2 || frames > 159))) return 3;
  // Counted before the test for room, so run_count also includes runs that the full log could not
  // take.
  ++st.run_count;
  if (st.log_length + 2 > kLogRecordRoom) return 3;
  const bool set_play = first.code >= 24 && first.code <= 27;
  // Stored in units of 16 frames: 160 frames give 10, and from 4080 on the byte stays at 255.
  const std::uint8_t duration = static_cast<std::uint8_t>(std::clamp<std::int64_t>(frames / 16, 0, 255));
  // Bit 0x80 of the zone byte marks a run that began with codes 24..27. The second cell starts
  // with the last entry's event code, which log readers step over because code 11 has two cells.
  append_cell(11, code_of_player(first), static_cast<std::uint8_t>(zone_of(first) | (set_play ? 0x80 : 0)), duration);
  append_cell(last->code, code_of_player(*last), static_cast<std::uint8_t>(players), zone_of(*last));
  return 3;
}
