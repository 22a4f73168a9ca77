/*
 * Loads one side's team into a private TeamEditWork, applies line-up changes to that copy and
 * writes it back. load_edit_work resets the work, lets lineup_edit_init export the line-up image,
 * and then fills the per-player columns from the squad. Two kinds of index meet here: the columns
 * go by squad slot, while the image maps a line-up position to a slot, so code that starts from a
 * position passes through slot_at first. In modes 0 and 1 a starter's replacement is kept as a
 * pending pair and the image stays as it is; store_edit_work turns the pairs into substitution
 * requests. Takers and captain are refreshed last, because the choice reads the columns and the
 * line-up.
 */
#include "frontend/team_settings/edit_work.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "match/ai/tactics/lineup_builder.h"
#include "match/ai/tactics/match_injuries.h"
#include "match/ai/tactics/side_formation_data.h"
#include "match/core/abilities.h"
#include "match/core/ball.h"
#include "match/core/match_flow.h"
#include "match/core/match_frame.h"
#include "match/core/match_player.h"
#include "match/core/match_rules.h"
#include "match/core/pitch.h"
#include "match/core/team_data.h"
#include "match/setpieces/position_masks.h"
#include "modes/team_database.h"
#include "presentation/pause/lineup_rules.h"

namespace {

constexpr int kSplitSquad = 22;
constexpr int kFewestOnSheet = 7;
constexpr std::uint8_t kStatusInjuredLevel = 2;
constexpr int kInjuredOffset = 5;
constexpr std::uint8_t kStatusInjuryClass1 = 10, kStatusInjuryClass2 = 11;
// Squared distances (pitch units) of the free-kick taker kinds: 32 m, 40 m.
constexpr float kNearFreeKick = 67108864.0f, kFarFreeKick = 104857600.0f;
constexpr TeamId kCustomDefaultTeam = 222;
constexpr std::uint8_t kStatusUnavailable = 12;
constexpr std::uint8_t kNoTakerDesignated = 255;
// The role a flagged sweeper counts with in the automatic pick.
constexpr std::uint8_t kSweeperRole = 4;

bool valid_side(int side) { return side == 0 || side == 1; }

void swap_slots(TeamEditWork& w, int a, int b) { std::swap(slot_at(w, a), slot_at(w, b)); }

std::uint8_t* takers(TeamEditWork& w) { return w.edit.work + lineup::kTakers; }

// A player counts as category-flagged for the starter and squad limits.
bool flagged(const TeamEditWork& w, std::uint8_t slot) { return slot < kEditPlayers && w.category[slot] != 0; }

// Matches the pair in this exact order, incoming first. The extra bound on kPendingPairs keeps the
// scan inside the array whatever the count says.
int pending_index(const TeamEditWork& w, std::uint8_t incoming, std::uint8_t outgoing) {
  for (int k = 0; k < w.edit.pending_count && k < kPendingPairs; ++k)
    if (w.edit.pending[k][0] == incoming && w.edit.pending[k][1] == outgoing) return k;
  return -1;
}

bool in_any_pair(const TeamEditWork& w, std::uint8_t slot) {
  for (int k = 0; k < w.edit.pending_count && k < kPendingPairs; ++k)
    if (w.edit.pending[k][0] == slot || w.edit.pending[k][1] == slot) return true;
  return false;
}

bool incoming_of_pair(const TeamEditWork& w, std::uint8_t slot) {
  for (int k = 0; k < w.edit.pending_count && k < kPendingPairs; ++k)
    if (w.edit.pending[k][0] == slot) return true;
  return false;
}

// Closes the gap so that the used pairs stay contiguous from index 0, which the scans up to
// pending_count rely on. With three pairs and k = 0, pairs 1 and 2 move to 0 and 1, the last entry
// becomes 255, 255 and the count drops to 2.
void remove_pair(TeamEditWork& w, int k) {
  LineupEdit& e = w.edit;
  for (int j = k; j + 1 < kPendingPairs; ++j) {
    e.pending[j][0] = e.pending[j + 1][0];
    e.pending[j][1] = e.pending[j + 1][1];
  }
  e.pending[kPendingPairs - 1][0] = e.pending[kPendingPairs - 1][1] = kEditNone;
  if (e.pending_count > 0) --e.pending_count;
}

// The player at a starting position once the pending substitutions are
// carried out.
std::uint8_t starter_after_pending(const TeamEditWork& w, int position) {
  // The image still holds the outgoing starter while his substitution is pending, so the pair is
  // looked up from either end and the partner is returned.
  const std::uint8_t s = slot_at(w, position);
  for (int k = 0; k < w.edit.pending_count && k < kPendingPairs; ++k) {
    if (w.edit.pending[k][0] == s) return w.edit.pending[k][1];
    if (w.edit.pending[k][1] == s) return w.edit.pending[k][0];
  }
  return s;
}

std::uint8_t stamina_percent(const SquadPlayer& p) {
  // A player without a maximum reads as full. Otherwise a stamina of 45 out of 60 gives 4500 / 60
  // = 75; negative stamina counts as 0 and a value above the maximum is capped at 100.
  if (p.max_stamina == 0) return 100;
  // The current stamina as a share of the maximum; the share is taken on the
  // whole product, so a maximum below 100 does not divide by zero.
  const std::int64_t v = static_cast<std::int64_t>(std::max(p.stamina, 0)) * 100 / p.max_stamina;
  return static_cast<std::uint8_t>(std::min<std::int64_t>(v, 100));
}

// Later tests override earlier ones. Form 3 gives status 3, the injured level raises it to 8, and
// an injury class replaces either with 10 or 11, whatever the form was.
std::uint8_t status_of(const SquadPlayer& p) {
  std::uint8_t s = static_cast<std::uint8_t>(std::clamp<int>(p.form, 0, 4));
  if (p.injury_level == kStatusInjuredLevel) s = static_cast<std::uint8_t>(s + kInjuredOffset);
  if (p.injury_class == 1) s = kStatusInjuryClass1;
  if (p.injury_class == 2) s = kStatusInjuryClass2;
  return s;
}

}  // namespace

// Returns a reference into the image, so an assignment changes the line-up itself. Positions
// outside 0..31 are clamped, so -1 reaches the goalkeeper's place and 40 reaches position 31
// instead of leaving the slot table.
std::uint8_t& slot_at(TeamEditWork& w, int position) {
  return w.edit.work[lineup::kSlots + static_cast<std::size_t>(std::clamp(position, 0, kEditPlayers - 1))];
}
std::uint8_t slot_at(const TeamEditWork& w, int position) {
  return w.edit.work[lineup::kSlots + static_cast<std::size_t>(std::clamp(position, 0, kEditPlayers - 1))];
}

// The three formation blocks lie one after another in the image; a set outside 0..2 is clamped to
// the nearest one.
std::uint8_t* formation_set_block(TeamEditWork& w, int set) {
  return w.edit.work + lineup::kBlocks + static_cast<std::size_t>(std::clamp(set, 0, 2)) * kFormationBlockSize;
}
const std::uint8_t* formation_set_block(const TeamEditWork& w, int set) {
  return w.edit.work + lineup::kBlocks + static_cast<std::size_t>(std::clamp(set, 0, 2)) * kFormationBlockSize;
}
std::uint8_t* current_block(TeamEditWork& w) { return formation_set_block(w, w.edit.formation_set); }
const std::uint8_t* current_block(const TeamEditWork& w) { return formation_set_block(w, w.edit.formation_set); }

// The reverse of slot_at, done by a linear search; the first position holding the slot wins.
std::uint8_t position_of_slot(const TeamEditWork& w, std::uint8_t slot) {
  for (int p = 0; p < kEditPlayers; ++p)
    if (slot_at(w, p) == slot) return static_cast<std::uint8_t>(p);
  return kEditNone;
}

// True only while this side itself is to take a free kick, corner or penalty; the other side gets
// false in the same pause.
bool set_piece_pause_of_side(int side) {
  if (kicking_side() != side) return false;
  const std::uint8_t s = get_game_state(1);
  return s == kSituationFreeKick || s == kSituationCorner || s == kSituationPenalty;
}

// Kind 4 is a penalty, 3 and 2 a free kick by distance, 1 and 0 a corner by its side of the pitch;
// 255 means there is no kind, as for the side that is not kicking.
std::uint8_t set_piece_taker_kind(int side, std::uint16_t flags) {
  (void)flags;
  if (kicking_side() != side) return kEditNone;
  const MatchFlowValues& f = g_match_flow;
  switch (get_game_state(1)) {
    case kSituationPenalty: return 4;
    case kSituationFreeKick: {
      // Side 0 attacks toward +x.
      const float goal_x = side == 0 ? kGoalLineX : -kGoalLineX;
      // Measured to the middle of the goal line and compared squared, which saves the root. At 256
      // units to the metre, 32 m is 8192 units and 8192 * 8192 = 67108864. Both tests are strict,
      // so exactly 32 m is already kind 2 and exactly 40 m has no kind.
      const float dx = g_ball.m.x - goal_x, dz = g_ball.m.z;
      const float d = dx * dx + dz * dz;
      if (d < kNearFreeKick) return 3;
      if (d < kFarFreeKick) return 2;
      return kEditNone;
    }
    // The sign is turned for side 1 because it attacks the other way, so the same kind means the
    // same flank as seen by the attacking side.
    case kSituationCorner: return (side == 0 ? f.restart_z : -f.restart_z) > 0.0f ? 1 : 0;
    default: return kEditNone;
  }
}

// Fills the image and the screen's choices from the match state. An invalid side falls back to
// side 0. The export has to come first, since the designated takers are looked up in the exported
// slot table.
void lineup_edit_init(int side, LineupEdit& e, int computer_side, std::uint16_t flags) {
  const int s = valid_side(side) ? side : 0;
  export_team_settings(s, e.work);
  e.formation_set = 0;
  const bool split = split_squad_mode(flags);
  // Only the split modes read stored position bits; in the other modes every starting position is
  // flagged.
  for (int p = 0; p < kEditStarters; ++p)
    e.position_flags[p] = split ? static_cast<std::uint8_t>(position_mask_bit(s, p)) : 1;
  e.taker1 = e.taker2 = kEditNone;
  e.taker_count = 0;
  e.set_piece_kind = kEditNone;
  for (auto& p : e.pending) p[0] = p[1] = kEditNone;
  e.pending_count = 0;
  for (std::uint8_t& c : e.controller_choices) c = kEditNone;
  const int mode = screen_mode(flags);
  if ((mode == kScreenModeMatch || mode == kScreenModeSplitPause) && set_piece_pause_of_side(s)) {
    const std::uint8_t* pair = g_line_up_changes.designated_pair;
    // The designated pair holds line-up positions, while taker1 and taker2 hold squad slots. A
    // first entry outside the eleven falls back to position 0, the goalkeeper, so that taker1 is
    // filled during such a pause.
    const int first = pair[0] >= kEditStarters ? 0 : pair[0];
    e.taker1 = e.work[lineup::kSlots + static_cast<std::size_t>(first)];
    // A second taker exists only for a free kick; corners and penalties keep one even when the
    // pair names two.
    if (pair[1] < kEditStarters && get_game_state(1) == kSituationFreeKick) {
      e.taker2 = e.work[lineup::kSlots + pair[1]];
      e.taker_count = 2;
    } else {
      e.taker_count = 1;
    }
    e.set_piece_kind = set_piece_taker_kind(s, flags);
  }
  if (!computer_side && in_match_edit(flags)) {
    const TeamSheet& sheet = g_team_data.sheets[s];
    const int made = g_substitution_state.subs_done[s];
    const int pending = std::min<int>(g_substitution_state.subs_pending[s], kPendingPairs);
    e.pending_count = 0;
    // The sheet lists the substitutions already made first and the pending ones after them. With
    // two made and one pending, the pair is read from requests[2].
    for (int k = 0; k < pending && made + k < kRequestEntries; ++k) {
      e.pending[k][0] = sheet.requests[made + k].in_slot;
      e.pending[k][1] = sheet.requests[made + k].out_slot;
      ++e.pending_count;
    }
  }
}

// Reads the formation from a whole team record: a custom team gets a fresh record for
// kCustomDefaultTeam, another team its stored record, or a fresh one when none is stored. Only
// formation block 0 is copied into the work; record_out may be null.
void load_default_team_record(TeamEditWork& w, std::uint8_t* record_out) {
  std::uint8_t record[kTeamRecordSize] = {};
  if (edited_team_custom(w.team)) {
    init_team_record(record, kCustomDefaultTeam);
  } else {
    const TeamId base = resolve_team_id(w.team);
    if (const std::uint8_t* stored = team_slot_entry(base)) std::memcpy(record, stored, kTeamRecordSize);
    else init_team_record(record, base);
  }
  const std::uint8_t* b = record + teamrec::kFormationBlock0;
  DefaultFormation& d = w.default_formation;
  std::memcpy(d.depth, b + formation::kDepths, 10);
  std::memcpy(d.width, b + formation::kWidths, 10);
  std::memcpy(d.role, b + formation::kRoles, 11);
  std::memcpy(d.run, b + formation::kRunBytes, sizeof d.run);
  std::memcpy(d.line, b + formation::kLines, 11);
  if (record_out) std::memcpy(record_out, record, kTeamRecordSize);
}

// Rebuilds the whole work, so earlier edits in it are lost. Only the player_data pointer survives,
// because its buffer belongs to the caller and is refilled here when it is not null.
void load_edit_work(int side, TeamEditWork& w, int computer_side, std::uint16_t flags) {
  std::uint8_t* data = w.player_data;
  w = TeamEditWork{};
  w.player_data = data;
  const int s = valid_side(side) ? side : 0;
  w.side = static_cast<std::uint8_t>(s);
  lineup_edit_init(s, w.edit, computer_side, flags);
  const bool split = split_squad_mode(flags);
  const int mode = screen_mode(flags);
  w.team = w.name_team = g_match_teams.ids[s];
  w.squad_size = split ? kSplitSquad : match_squad_size();
  w.starter_limit = match_rule_limit();
  w.squad_limit = match_rule_limit_b();
  int present = kEditPlayers;
  for (int i = 0; i < kEditPlayers; ++i) {
    const SquadPlayer& p = g_team_data.squads[s][i];
    // Absent and missing players are treated alike: off the sheet, not present and marked absent,
    // which the later line-up and taker rules test.
    const bool away = p.absent != 0 || p.missing != 0;
    w.on_sheet[i] = away ? 0 : (p.on_sheet ? 1 : 0);
    w.present[i] = away ? 0 : 1;
    w.absent[i] = away ? 1 : 0;
    if (away) --present;
    w.shirt_number[i] = static_cast<std::uint8_t>(p.number + 1);
    w.stamina[i] = stamina_percent(p);
    w.status[i] = status_of(p);
    if (w.status[i] == kStatusInjuryClass1 || w.status[i] == kStatusInjuryClass2) w.injury_days[i] = injury_days(p, true);
    // Cards of the running match count only in modes 0 and 1; in the other modes these columns
    // keep the zeros of the reset.
    if (mode <= kScreenModeResult) {
      w.cautions[i] = p.yellow_count;
      w.sent_off[i] = p.red_count;
    }
    w.accumulated_cards[i] = static_cast<std::uint8_t>(p.yellow_count == 1 ? 1 : 0);
    w.category[i] = p.category != 0 ? 1 : 0;
    std::memcpy(w.name_text[i], p.name, sizeof w.name_text[i]);
    // The copy has a fixed length, so the last byte is forced to zero to end a name that fills the
    // field.
    w.name_text[i][sizeof w.name_text[i] - 1] = 0;
    w.player_id[i] = p.key;
    std::memcpy(w.abilities[i], p.ability, sizeof w.abilities[i]);
    std::memcpy(w.relations[i], p.relations, sizeof w.relations[i]);
    if (data) std::memcpy(data + i * kPlayerDataBytes, p.data_bytes, sizeof p.data_bytes);
  }
  const int before = present;
  if (in_match_edit(flags)) present = std::min<int>(present, w.squad_size);
  // In the split modes side 1 counts exactly eleven players and side 0 at least 22, whatever the
  // squad holds.
  if (split) present = s == 1 ? kEditStarters : std::max(present, kSplitSquad);
  (void)before;
  w.present_count = static_cast<std::uint8_t>(present);
  // A starter who is off the sheet because of a red card or two cautions is no longer present, so
  // lineup_swap refuses to replace him unless free_edit is set.
  for (int p = 0; p < kEditStarters; ++p) {
    const std::uint8_t slot = slot_at(w, p);
    if (slot < kEditPlayers && !w.on_sheet[slot] && (w.sent_off[slot] || w.cautions[slot] >= 2)) w.present[slot] = 0;
  }
  // Beyond the eleven, a player already substituted or not on the sheet cannot come on, so he
  // loses his present mark as well.
  for (int p = kEditStarters; p < kEditPlayers; ++p) {
    const std::uint8_t slot = slot_at(w, p);
    if (slot < kEditPlayers && (g_team_data.squads[s][slot].substituted || !w.on_sheet[slot])) w.present[slot] = 0;
  }
  load_default_team_record(w, nullptr);
  if (in_match_edit(flags)) {
    const int left = g_substitution_state.substitution_limit - g_substitution_state.subs_done[s];
    w.substitutions_left = static_cast<std::uint8_t>(std::max(left, 0));
  } else {
    // Outside a running match 255 stands for no limit, which the pending count, at most seven,
    // cannot reach.
    w.substitutions_left = 255;
  }
  w.display_side = static_cast<std::uint8_t>(s);
  // An odd period flips the displayed side, and the result mode flips it once more. Side 0 in an
  // odd period is shown as 1, but in the result mode the two flips cancel and it is shown as 0.
  if (mode <= kScreenModeResult && (g_match_frame.period & 1)) w.display_side ^= 1;
  if (mode == kScreenModeResult) w.display_side ^= 1;
  w.free_edit = 0;
  refresh_takers_and_captain(w, 0);
}

// Takes two line-up positions in either order and returns 1 when the move was made, 0 when a rule
// refused it. The rules run from the general to the special, and nothing is changed before the
// last test of a branch has passed.
int lineup_swap(TeamEditWork& w, int a, int b, std::uint16_t flags) {
  if (a == b || a < 0 || b < 0 || a >= kEditPlayers || b >= kEditPlayers) return 0;
  const bool split = split_squad_mode(flags);
  // In the split modes an absent player may not be brought into position 11, the first place after
  // the starters.
  if (split) {
    if (a == kEditStarters && w.absent[slot_at(w, b)]) return 0;
    if (b == kEditStarters && w.absent[slot_at(w, a)]) return 0;
  }
  const int lo = std::min(a, b), hi = std::max(a, b);
  const std::uint8_t at_lo = slot_at(w, lo), at_hi = slot_at(w, hi);
  // The higher position lies outside the match squad and the lower inside it, so a player is
  // entering the squad. He must be on the sheet unless free_edit is set.
  if (hi >= w.squad_size && lo < w.squad_size) {
    if (!w.free_edit && !w.on_sheet[at_hi]) return 0;
    if (flagged(w, at_hi)) {
      // The count starts at 1 for the entering player and leaves out the one he replaces. With a
      // squad_limit of 5, five other flagged players in the squad make 6 and the move is refused.
      int count = 1;
      for (int p = 0; p < w.squad_size; ++p)
        if (p != lo && flagged(w, slot_at(w, p))) ++count;
      if (count > w.squad_limit) return 0;
    }
  }
  const bool lo_starter = lo < kEditStarters, hi_starter = hi < kEditStarters;
  // Both places are inside the eleven or both outside it, so no substitution is involved and the
  // slots change places at once, during a match too. Position 0 takes only a player on the sheet
  // or one coming in by a pending pair, unless free_edit is set.
  if (lo_starter == hi_starter) {
    if (lo == 0 && !w.free_edit && !w.on_sheet[at_hi] && !incoming_of_pair(w, at_hi)) return 0;
    swap_slots(w, lo, hi);
    return 1;
  }
  // A starter against a player from the bench or the reserves.
  const int k = pending_index(w, at_hi, at_lo);
  // Choosing the same two players again withdraws their pending substitution. This comes before
  // the tests on the number left, so a pair can be withdrawn even when no further substitution is
  // allowed.
  if (k >= 0) {
    if (lo == 0 && !w.on_sheet[at_lo]) return 0;
    remove_pair(w, k);
    return 1;
  }
  // A player belongs to at most one pending pair; without this, one request could send on a player
  // whom another takes off.
  if (in_any_pair(w, at_hi) || in_any_pair(w, at_lo)) return 0;
  if (flagged(w, at_hi)) {
    int count = 1;
    for (int p = 0; p < kEditStarters; ++p)
      if (p != lo && flagged(w, slot_at(w, p))) ++count;
    if (count > w.starter_limit) return 0;
  }
  // Pending pairs use up the allowance before they are carried out: with two substitutions left, a
  // third pair is refused.
  if (w.edit.pending_count >= w.substitutions_left) return 0;
  if (!w.free_edit && !(w.present[at_lo] && w.present[at_hi] && w.on_sheet[at_hi])) return 0;
  // In modes 0 and 1 only the pair is recorded. The slots stay where they are, so readers that
  // want the coming line-up must apply the pairs, as starter_after_pending does.
  if (screen_mode(flags) <= kScreenModeResult) {
    if (w.edit.pending_count >= kPendingPairs) return 0;
    w.edit.pending[w.edit.pending_count][0] = at_hi;
    w.edit.pending[w.edit.pending_count][1] = at_lo;
    ++w.edit.pending_count;
    return 1;
  }
  // In the other modes the change takes effect at once, so the player coming in inherits the
  // duties of the starter who leaves. Otherwise the takers would go on naming someone outside the
  // eleven.
  std::uint8_t* t = takers(w);
  for (int i = 0; i <= kSetPieceTakers; ++i)  // the five takers and the captain
    if (t[i] == at_lo) t[i] = at_hi;
  if (w.edit.taker1 == at_lo) w.edit.taker1 = at_hi;
  if (w.edit.taker2 == at_lo) w.edit.taker2 = at_hi;
  swap_slots(w, lo, hi);
  return 1;
}

// Rejects a line-up only when the side could field seven but does not. Six on the sheet and one
// more present starter is invalid; six and nobody else is accepted, because these starters cannot
// make up seven. Pending substitutions count as carried out, and the split modes are not checked.
bool lineup_is_valid(const TeamEditWork& w, std::uint16_t flags) {
  if (split_squad_mode(flags)) return true;
  int on = 0, others = 0;
  for (int p = 0; p < kEditStarters; ++p) {
    const std::uint8_t s = starter_after_pending(w, p);
    if (s >= kEditPlayers) continue;
    if (w.on_sheet[s]) ++on;
    else if (w.present[s]) ++others;
  }
  return !(on < kFewestOnSheet && on + others >= kFewestOnSheet);
}

// Swaps each absent player from the given position on with the next one who is not absent. A, x,
// B, C with x absent becomes A, B, x, C and then A, B, C, x, so the others keep their order. When
// nobody suitable follows, the absent player stays where he is.
void push_absent_back(TeamEditWork& w, int from) {
  for (int p = std::max(from, 0); p < kEditPlayers - 1; ++p) {
    if (!w.absent[slot_at(w, p)]) continue;
    for (int q = p + 1; q < kEditPlayers; ++q)
      if (!w.absent[slot_at(w, q)]) {
        swap_slots(w, p, q);
        break;
      }
  }
}

void clear_absent_position_flags(TeamEditWork& w) {
  for (int p = 0; p < kEditStarters; ++p)
    if (w.absent[slot_at(w, p)]) w.edit.position_flags[p] = 0;
}

namespace {

// Builds the request for the taker choice. Its ability entries point into w, so w must outlive the
// request. The roles come from formation set 0, whichever set is being edited, and an invalid slot
// number is replaced by 0 to keep it usable as an index.
LineupWork taker_work_of(const TeamEditWork& w, int strict) {
  LineupWork work;
  const std::uint8_t* set0 = formation_set_block(w, 0);
  const std::uint8_t* t = w.edit.work + lineup::kTakers;
  for (int k = 0; k < kSetPieceTakers; ++k) work.taker_slot[k] = t[k];
  for (int i = 0; i < kEditPlayers; ++i) {
    work.slots[i] = slot_at(w, i) < kEditPlayers ? slot_at(w, i) : 0;
    work.abilities[i] = w.abilities[i];
    work.available[i] = !w.absent[i] && (!strict || w.on_sheet[i]) ? 1 : 0;
  }
  for (int p = 0; p < kEditStarters; ++p) work.roles[p] = set0[formation::kRoles + static_cast<std::size_t>(p)];
  return work;
}

}  // namespace

// The choice is made on a separate request, and a result is copied back only for a taker who has
// to be replaced.
void refresh_set_piece_takers(TeamEditWork& w, int strict) {
  LineupWork work = taker_work_of(w, strict);
  choose_set_piece_takers(work);
  // A present taker keeps his kind. A kind nobody was designated for (the
  // match preparation's "none") is handed to the goalkeeper's place, which
  // the match passes over: the match then chooses the taker on the pitch.
  for (int k = 0; k < kSetPieceTakers; ++k) {
    std::uint8_t& t = takers(w)[k];
    // This test must come first: 255 is also above the last slot, and the next line would
    // otherwise give the kind to a chosen player.
    if (t == kNoTakerDesignated) t = slot_at(w, 0);
    else if (t >= kEditPlayers || w.absent[t]) t = work.taker_slot[k];
  }
}

// Refreshes the five takers and then the captain, whose byte follows theirs in the image.
// refresh_set_piece_takers does not touch that byte, so the captain read before it is still the
// current one.
void refresh_takers_and_captain(TeamEditWork& w, int strict) {
  const LineupWork work = taker_work_of(w, strict);
  LeaderRequest leader;
  for (int i = 0; i < kEditPlayers; ++i) {
    leader.slots[i] = work.slots[i];
    leader.abilities[i] = work.abilities[i];
    // The extra clause matters only with strict set: a player with status 12 who is not absent can
    // then be chosen as captain even when he is off the sheet.
    leader.available[i] = work.available[i] || (w.status[i] == kStatusUnavailable && !w.absent[i]) ? 1 : 0;
  }
  leader.leader = takers(w)[kSetPieceTakers];
  refresh_set_piece_takers(w, strict);
  // A captain who is present stays captain (on the bench too, as the sheet
  // names him); otherwise the best leader of the eleven takes over.
  const std::uint8_t captain = leader.leader;
  if (captain >= kEditPlayers || w.absent[captain]) takers(w)[kSetPieceTakers] = choose_leader(leader);
}

// The request points at the rows of adjusted, so the caller must keep that array alive as long as
// b is used. The abilities in w stay unweakened.
void fill_selection_record(const TeamEditWork& w, LineupBuild& b, std::uint32_t (*adjusted)[10], int set) {
  const std::uint8_t* block = formation_set_block(w, set);
  b.squad_end = w.squad_size;
  b.limit = w.starter_limit;
  b.bench_limit = w.squad_limit;
  for (int i = 0; i < kEditPlayers; ++i) {
    b.slots[i] = slot_at(w, i) < kEditPlayers ? slot_at(w, i) : 0;
    b.available[i] = w.on_sheet[i] && w.present[i] && !w.absent[i] ? 1 : 0;
    b.excluded[i] = w.absent[i];
    b.limited[i] = w.category[i];
    b.penalised[i] = w.status[i] == kStatusInjuryClass1 ? 1 : 0;
    b.condition[i] = w.stamina[i];
    b.wear[i] = w.second_gauge[i];
    // The status weakens the copy the pick rates: the condition, an
    // injury, or kind 2 for a player who cannot play.
    const int status = w.status[i];
    // Reduces the status to a condition kind: 3 stays 3, an injured 8 becomes 8 % 5 = 3, 10
    // becomes 0, and 11 or more becomes 2. Injury itself is passed separately, as the flag for
    // statuses 5 to 10.
    const int kind = status >= kStatusInjuryClass2 ? 2 : status >= kInjuredOffset ? status % kInjuredOffset : status;
    std::memcpy(adjusted[i], w.abilities[i], sizeof adjusted[i]);
    adjust_packed_abilities(adjusted[i], kind, status == kStatusInjuryClass1 ? 1 : 0,
                            status >= kInjuredOffset && status <= kStatusInjuryClass1, false, false);
    b.abilities[i] = adjusted[i];
  }
  const bool sweeper = block[formation::kSweeperFlag] == 1;
  for (int p = 0; p < kEditStarters; ++p) {
    std::uint8_t role = block[formation::kRoles + static_cast<std::size_t>(p)];
    // The byte after the sweeper flag holds his position. Position 0 is left out so that the
    // goalkeeper keeps his own role.
    if (sweeper && p > 0 && block[formation::kSweeperFlag + 1] == p) role = kSweeperRole;
    b.roles[p] = role;
  }
  std::memcpy(b.depth, block + formation::kDepths, sizeof b.depth);
  std::memcpy(b.width, block + formation::kWidths, sizeof b.width);
}

// Replaces the line-up with the builder's best one. The roles of the current block are reassigned
// first, because the request copies them from there.
void auto_pick_lineup(TeamEditWork& w, int side, int whole_squad, int with_tactics) {
  std::uint8_t* block = current_block(w);
  reassign_side_roles(block + formation::kRoles, block + formation::kWidths);
  LineupBuild b;
  std::uint32_t adjusted[kEditPlayers][10];
  fill_selection_record(w, b, adjusted, w.edit.formation_set);
  b.mode = with_tactics ? 1 : 0;
  std::uint8_t open[kLineupPlaces] = {};
  // Without whole_squad only the eleven starting places are opened to the builder.
  for (int p = 0; p < kLineupPlaces; ++p) open[p] = whole_squad || p < kEditStarters ? 1 : 0;
  build_best_lineup(b, open, side, 1);
  for (int p = 0; p < kEditPlayers; ++p) slot_at(w, p) = b.slots[p];
  // The new order may have moved the takers or the captain, so both are checked again once all
  // slots are written.
  refresh_takers_and_captain(w, 0);
}

// Writes the copy back; an invalid side is ignored here, not mapped to side 0 as when loading.
void store_edit_work(int side, const TeamEditWork& w, std::uint16_t flags) {
  if (!valid_side(side)) return;
  import_team_settings(side, w.edit.work, sizeof w.edit.work, 2);
  if (split_squad_mode(flags))
    for (int p = 0; p < kEditStarters; ++p) set_position_mask_bit(side, p, w.edit.position_flags[p]);
  const LineupEdit& e = w.edit;
  // Turns the takers' squad slots back into positions, the reverse of lineup_edit_init. A taker
  // who is no longer in the eleven is stored as kNoLineUpSlot, and without a first taker the
  // designated pair is left untouched.
  if (e.taker1 != kEditNone) {
    const std::uint8_t p1 = position_of_slot(w, e.taker1), p2 = position_of_slot(w, e.taker2);
    g_line_up_changes.designated_pair[0] = p1 < kEditStarters ? p1 : kNoLineUpSlot;
    g_line_up_changes.designated_pair[1] = p2 < kEditStarters ? p2 : kNoLineUpSlot;
  }
  if (in_match_edit(flags)) {
    TeamSheet& sheet = g_team_data.sheets[side];
    const int made = g_substitution_state.subs_done[side];
    g_substitution_state.subs_pending[side] = e.pending_count;
    // Starts after the substitutions already made, which must stay in the list. With one made and
    // two pending, entries 1 and 2 are written and the rest are emptied, so that withdrawn pairs
    // do not linger as requests.
    for (int k = made; k < kRequestEntries; ++k) {
      const int i = k - made;
      SubstitutionRequest& r = sheet.requests[k];
      if (i < e.pending_count) {
        r.in_slot = e.pending[i][0];
        r.out_slot = e.pending[i][1];
      } else {
        r.in_slot = r.out_slot = kNoSlot;
      }
    }
  }
  // The side's players take the stored formation's data at once.
  apply_side_formation_data(side);
}
