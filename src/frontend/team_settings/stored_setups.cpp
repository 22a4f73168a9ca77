// Stored team set-ups: ten team records a side keeps (line-up order,
// tactics bytes, takers, captain and the three formation sets), the team's
// own record, and the copies between them and the edit work. In the
// split-squad modes the two sides are two elevens of one squad: side 1's
// eleven are side 0's positions 11..21, and a change on either side is
// mirrored into the other.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "frontend/team_settings/team_settings.h"
#include "match/core/team_data.h"
#include "modes/team_records.h"

namespace {

// Moves set-ups between a side's live edit work and flat team records. copy_team_setup is the hub:
// it loads a source into a local record, then stores that record or hands it to apply_team_record,
// which checks the line-up part and fits it to the present squad. side_apply_stored_setup uses the
// same route once to load a team's own stored set-up. The split-squad functions treat side 0's
// order as the full squad and rewrite the other side's positions from it. After such a rewrite the
// other side's list, cursor and views must be refreshed, because they show the changed work.
constexpr TeamId kNamedTeamRecord = 234;
constexpr TeamId kHiddenHost = 53;
constexpr std::uint32_t kPlayModeHost = 14;
// The 32 positions split into 0..10, 11..21 and 22..31; the last ten are shared and keep the same
// index on both sides.
constexpr int kSplitFirst = 11, kSplitLast = 22, kSplitEnd = 32;
constexpr int kTakersAndCaptain = kSetPieceTakers + 1;
constexpr int kStoredSetups = kMemorySlotsPerSide;

// The id is stored low byte first whatever the machine's byte order, so 234 is the bytes 234, 0.
std::uint16_t record_team(const std::uint8_t* r) { return static_cast<std::uint16_t>(r[0] | (r[1] << 8)); }
void set_record_team(std::uint8_t* r, std::uint16_t id) {
  r[0] = static_cast<std::uint8_t>(id & 0xff);
  r[1] = static_cast<std::uint8_t>(id >> 8);
}

std::uint16_t image_player_id(const std::uint8_t* image, int slot) {
  const std::size_t at = lineup::kPlayerIds + 2 * static_cast<std::size_t>(slot);
  return static_cast<std::uint16_t>(image[at] | (image[at + 1] << 8));
}

// The line-up part of a stored record is refused unless its squad order is
// a whole permutation of the 32 squad slots and its takers are squad slots.
bool lineup_part_valid(const std::uint8_t* image) {
  bool seen[kEditPlayers] = {};
  for (int p = 0; p < kEditPlayers; ++p) {
    const std::uint8_t s = image[lineup::kSlots + static_cast<std::size_t>(p)];
    // The range test must come first because s indexes seen. With 32 entries, all below 32 and
    // none repeated, no slot can be missing.
    if (s >= kEditPlayers || seen[s]) return false;
    seen[s] = true;
  }
  for (int t = 0; t < kTakersAndCaptain; ++t)
    if (image[lineup::kTakers + static_cast<std::size_t>(t)] >= kEditPlayers) return false;
  return true;
}

// Copies upwards one position at a time, so overlapping ranges inside one work would read slots
// already overwritten. The callers here pass the works of two sides.
void set_positions(TeamEditWork& to, int to_first, const TeamEditWork& from, int from_first, int count) {
  for (int i = 0; i < count; ++i) slot_at(to, to_first + i) = slot_at(from, from_first + i);
}

bool hosts_resolve(const TeamEditWork& w) {
  return resolve_team_id(w.team) == kHiddenHost && g_match_settings.play_mode == kPlayModeHost;
}

}  // namespace

void stored_setup_short_name(const std::uint8_t* record, char* out, int size) {
  if (!out || size <= 0) return;
  // The buffer is made an empty string before the record is looked at, so a null record still
  // leaves valid text.
  out[0] = 0;
  if (!record) return;
  const TeamId id = record_team(record);
  if (id == kNamedTeamRecord) {
    // One byte is kept for the terminator: size 2 yields one character, and size 1 yields just the
    // empty string.
    const int n = std::min(size - 1, 3);
    std::memcpy(out, record + teamrec::kShortName, static_cast<std::size_t>(n));
    out[n] = 0;
    for (int i = 0; i < n; ++i)
      if (out[i] == 0) break;
    return;
  }
  const char* name = team_name(id, 1, 1);
  std::snprintf(out, static_cast<std::size_t>(size), "%s", name ? name : "");
}

void work_to_team_record(const TeamEditWork& w, std::uint8_t* record) {
  if (!record) return;
  // Clearing first leaves zeros in the name bytes that a short or missing name does not fill.
  std::memset(record, 0, kTeamRecordSize);
  const bool edited = w.name_team == kEditedTeamIdA || w.name_team == kEditedTeamIdB;
  // Whether the team is an edited one is judged by name_team, but the id stored for the others is
  // w.team.
  set_record_team(record, edited ? kNamedTeamRecord : w.team);
  const char* name = team_name(w.team, 1, 0);
  for (int i = 0; i < 3 && name && name[i]; ++i) record[teamrec::kShortName + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(name[i]);
  record[teamrec::kShortName + 3] = 0;
  std::memcpy(record + teamrec::kLineupData, w.edit.work, sizeof w.edit.work);
}

// Kind 0 takes the record's tactics but keeps the work's squad order; other kinds take the stored
// order too, and kinds 1 and 2 then complete the squad. w.team itself is left alone.
void apply_team_record(TeamEditWork& w, const std::uint8_t* record, int kind, int take_markings) {
  if (!record) return;
  const std::uint8_t* part = record + teamrec::kLineupData;
  // The check stands before the first write, so a refused record leaves the work exactly as it
  // was. The caller is not told.
  if (!lineup_part_valid(part)) return;
  // The order and the markings lie in the bytes the copy below replaces, so they are saved now and
  // put back afterwards as kind and take_markings ask.
  std::uint8_t slots[kEditPlayers];
  for (int p = 0; p < kEditPlayers; ++p) slots[p] = slot_at(w, p);
  std::uint8_t markings[3][2][kEditStarters];
  for (int set = 0; set < 3; ++set) {
    const std::uint8_t* b = formation_set_block(w, set);
    std::memcpy(markings[set][0], b + formation::kMarkingKinds, kEditStarters);
    std::memcpy(markings[set][1], b + formation::kMarkedPositions, kEditStarters);
  }
  std::memcpy(w.edit.work, part, sizeof w.edit.work);
  if (kind == 0)
    for (int p = 0; p < kEditPlayers; ++p) slot_at(w, p) = slots[p];
  if (!take_markings)
    for (int set = 0; set < 3; ++set) {
      std::uint8_t* b = formation_set_block(w, set);
      std::memcpy(b + formation::kMarkingKinds, markings[set][0], kEditStarters);
      std::memcpy(b + formation::kMarkedPositions, markings[set][1], kEditStarters);
    }
  // Slot numbers and player ids are comparable just within one team, so the re-matching is skipped
  // when the record's id differs from w.team.
  if (kind != 0 && record_team(record) == w.team) {
    // The stored order names squad slots; where the squad has moved since,
    // the player ids put the same players back in the same positions.
    bool marked[kEditPlayers] = {};
    for (int i = 0; i < kEditPlayers; ++i) {
      const std::uint16_t stored = image_player_id(part, i);
      // A slot is marked when its player differs from the stored one; a stored id of 0 does not
      // mark it.
      marked[i] = stored != 0 && stored != w.player_id[i];
    }
    for (int p = 0; p < kEditPlayers; ++p) {
      const std::uint8_t s = slot_at(w, p);
      if (!marked[s]) continue;
      // Say slot 3 held player 501 when stored and slot 7 holds him now. The position naming slot
      // 3 looks for 501, finds him in slot 7, and the two positions trade slots.
      const std::uint16_t wanted = image_player_id(part, s);
      for (int q = 0; q < kEditPlayers; ++q) {
        const std::uint8_t t = slot_at(w, q);
        if (q != p && marked[t] && w.present[t] && w.player_id[t] == wanted) {
          slot_at(w, p) = t;
          slot_at(w, q) = s;
          // Slot t now has its wanted player, and unmarking it keeps later passes from moving it
          // again.
          marked[t] = false;
          break;
        }
      }
    }
  }
  // The copy brought in the record's player ids; they are overwritten with the ids of the present
  // squad, low byte first as image_player_id reads them.
  for (int i = 0; i < kEditPlayers; ++i) {
    w.edit.work[lineup::kPlayerIds + 2 * static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(w.player_id[i] & 0xff);
    w.edit.work[lineup::kPlayerIds + 2 * static_cast<std::size_t>(i) + 1] = static_cast<std::uint8_t>(w.player_id[i] >> 8);
  }
  if (kind == 1 || kind == 2) {
    LineupBuild b;
    std::uint32_t adjusted[kEditPlayers][10];
    fill_selection_record(w, b, adjusted, 0);
    b.use_condition = 1;
    complete_squad(b);
    for (int p = 0; p < kEditPlayers; ++p) slot_at(w, p) = b.slots[p];
  }
  // Comes last because the order of the slots is final only after the completion above.
  refresh_takers_and_captain(w, kind == 1 || kind == 2 ? 1 : 0);
}

void apply_stored_record(TeamEditWork& w, const std::uint8_t* record, std::uint16_t flags) {
  if (!record) return;
  // Taking over the record's team first makes the team test in apply_team_record succeed, so kind
  // 2 can match players by id.
  w.team = record_team(record);
  apply_team_record(w, record, screen_mode(flags) > 1 ? 0 : 2, 0);
}

// Places 0..9 are the stored set-ups, 10 is the edit work and 11 the default set-up, which can be
// read but not written. Returns 1 when a copy was carried out, 0 when the places or the storage
// rule it out.
int copy_team_setup(TeamSettingsSide& s, int source, int target) {
  if (source < 0 || source > 11 || target < 0 || target > 11) return 0;
  // Working on a local copy keeps the changes to the team id and set bytes below out of the
  // source.
  std::uint8_t record[kTeamRecordSize];
  if (source == 10) work_to_team_record(s.work, record);
  else if (source == 11) std::memcpy(record, s.default_setup, kTeamRecordSize);
  else if (s.stored) std::memcpy(record, s.stored + static_cast<std::size_t>(source) * kTeamRecordSize, kTeamRecordSize);
  else return 0;
  if ((source == 10 || source == 11) && record_team(record) == kNamedTeamRecord && hosts_resolve(s.work))
    set_record_team(record, kHiddenHost);
  if (target == 11) return 0;
  // A stored place receives the record unchecked; the line-up is validated when the record is
  // applied to a work.
  if (target < kStoredSetups) {
    if (!s.stored) return 0;
    std::memcpy(s.stored + static_cast<std::size_t>(target) * kTeamRecordSize, record, kTeamRecordSize);
    return 1;
  }
  const bool split = split_squad_mode(s.flags);
  int kind = screen_mode(s.flags) > 1 ? 2 : 0;
  // Side 1 of a split squad turns a set byte of 0 into 2 in all three sets, and kind 0 keeps its
  // order, which has to stay the mirror of side 0's.
  if (split && s.side == 1) {
    for (int set = 0; set < 3; ++set) {
      std::uint8_t* b = record + teamrec::kFormationBlock0 + static_cast<std::size_t>(set) * kFormationBlockSize;
      if (b[formation::kSetByte] == 0) b[formation::kSetByte] = 2;
    }
    kind = 0;
  }
  apply_team_record(s.work, record, kind, 0);
  // Side 0's new order also changes the other eleven, so the second keeper is settled and mirrored
  // before side 1's list and views are redrawn.
  if (split && s.side == 0 && s.other) {
    TeamSettingsSide& o = *s.other;
    split_squad_fix_second_keeper(s.work, o.work);
    clear_absent_position_flags(o.work);
    list_refresh(o.list, &o.work);
    show_cursor_player(o);
    side_refresh_views(o);
  }
  if (s.other) side_refresh_views(s);
  return 1;
}

int side_apply_stored_setup(TeamSettingsSide& s) {
  std::uint8_t& flag = g_match_teams.side_record_flags[s.side & 1];
  if (flag) return 0;
  // Set before the remaining tests, so a call that finds nothing also uses up the side's single
  // attempt.
  flag = 1;
  if (screen_mode(s.flags) != kScreenModePreMatch || !s.stored) return 0;
  // The search uses the same substitute id that copy_team_setup writes into such records; the
  // first match wins.
  const TeamId team = hosts_resolve(s.work) ? kHiddenHost : s.work.team;
  for (int i = 0; i < kStoredSetups; ++i)
    if (record_team(s.stored + static_cast<std::size_t>(i) * kTeamRecordSize) == team) {
      copy_team_setup(s, i, 10);
      return 1;
    }
  return 0;
}

// The same call works in either direction: position 13 of one side becomes position 2 of the
// other, and position 2 becomes 13.
void mirror_split_squad(const TeamEditWork& from, TeamEditWork& to) {
  set_positions(to, 0, from, kSplitFirst, kEditStarters);
  set_positions(to, kSplitFirst, from, 0, kEditStarters);
  set_positions(to, kSplitLast, from, kSplitLast, kSplitEnd - kSplitLast);
}

void split_squad_autofill(TeamEditWork& w0, TeamEditWork& w1) {
  mirror_split_squad(w0, w1);
  LineupBuild b;
  std::uint32_t adjusted[kEditPlayers][10];
  fill_selection_record(w1, b, adjusted, w1.edit.formation_set);
  b.mode = 1;
  std::uint8_t open[kLineupPlaces] = {};
  // After the mirroring, w1's places 11..21 hold side 0's eleven, so they are left closed while
  // side 1's eleven and the rest are open.
  for (int p = 0; p < kLineupPlaces; ++p) open[p] = p < kEditStarters || p >= kSplitLast ? 1 : 0;
  build_best_lineup(b, open, 1, 1);
  for (int p = 0; p < kEditPlayers; ++p) slot_at(w1, p) = b.slots[p];
  // Side 0's own positions 0..10 are not written; just the second eleven and the shared rest
  // return to w0.
  set_positions(w0, kSplitFirst, w1, 0, kEditStarters);
  set_positions(w0, kSplitLast, w1, kSplitLast, kSplitEnd - kSplitLast);
}

void split_squad_fix_second_keeper(TeamEditWork& w0, TeamEditWork& w1) {
  // An absent player at position 11 trades places with the first present one behind him. If 11 and
  // 12 are absent and 13 is present, 11 and 13 swap; if nobody is present, nothing moves.
  if (w0.absent[slot_at(w0, kSplitFirst)])
    for (int p = kSplitFirst + 1; p < kEditPlayers; ++p)
      if (!w0.absent[slot_at(w0, p)]) {
        std::swap(slot_at(w0, kSplitFirst), slot_at(w0, p));
        break;
      }
  push_absent_back(w0, kSplitFirst);
  // Mirrored last so that w1 receives the order after both the swap and the push.
  mirror_split_squad(w0, w1);
}

void mirror_to_other_side(TeamSettingsSide& s) {
  if (!split_squad_mode(s.flags) || !s.other) return;
  TeamSettingsSide& o = *s.other;
  // The positions must be copied before the flags, takers, list and views are renewed, since those
  // work from o.work.
  mirror_split_squad(s.work, o.work);
  clear_absent_position_flags(o.work);
  refresh_set_piece_takers(o.work, 1);
  list_refresh(o.list, &o.work);
  show_cursor_player(o);
  side_refresh_views(o);
}
