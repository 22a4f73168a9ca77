/*
 * Carries out substitutions on a team's line-up, drives the board that shows them, and moves
 * line-up, takers and tactics in and out of a flat byte image. Requests share one array per team:
 * the first subs_done entries are finished and the next subs_pending ones wait. Queuing stores a
 * request unchecked; process_substitutions later validates it, swaps two line-up positions and
 * then refreshes match players, ratings and models. The board compares subs_done with subs_shown
 * to learn whether there is something new. Position in the line-up decides status: 0 to 10 play,
 * the rest are substitutes.
 */
#include "match/core/team_sheet.h"

#include <algorithm>
#include <cstring>

#include "match/ai/tactics/team_tactics.h"
#include "match/core/action_codes.h"
#include "match/core/match_rules.h"
#include "match/core/match_statistics.h"
#include "match/core/match_player.h"
#include "match/core/match_setup.h"
#include "match/core/player_models.h"
#include "match/core/player_match_records.h"
#include "match/core/sim_rate.h"
#include "match/motion/motion_player.h"
#include "match/scenes/phase_handlers.h"
#include "match/core/team_data.h"


// Assigning a fresh value also restores the non-zero defaults, such as the limit of 3 and
// fade_in_done at 1.
void reset_substitution_state() { g_substitution_state = SubstitutionState{}; }
void reset_substitution_board() { g_substitution_board = SubstitutionBoard{}; }

namespace {

bool valid_team(int team) { return team == 0 || team == 1; }

// No range check here: callers test the team with valid_team first or loop over 0 and 1.
TeamSheet& sheet(int team) { return g_team_data.sheets[team]; }

// The modulo keeps the index inside the array even for kNoSlot, but the record it then yields
// means nothing, so callers must rule out empty slots themselves.
SquadPlayer& squad(int team, std::uint8_t slot) { return g_team_data.squads[team][slot % kSquadSize]; }

bool is_play_mode_5() { return g_match_settings.play_mode == kPlayModeDrills; }

// An in_slot of kNoSlot marks the entry as unused; being above 31, it also fails request_is_valid.
void set_request_empty(SubstitutionRequest& r) {
  r.in_slot = r.out_slot = r.minute = r.role = kNoSlot;
  std::memset(r.extra, 0, sizeof r.extra);
}

// Keeps the pending window inside the usable entries.
void clamp_counters(int team) {
  // Finished entries take precedence: with 4 done and 3 pending there is room for 2, so pending
  // becomes 2.
  SubstitutionState& s = g_substitution_state;
  if (s.subs_done[team] > kRequestUsable) s.subs_done[team] = kRequestUsable;
  const int room = kRequestUsable - s.subs_done[team];
  if (s.subs_pending[team] > room) s.subs_pending[team] = static_cast<std::uint8_t>(room);
}

void log_dropped(int team, const SubstitutionRequest& r) {
  SubstitutionState& s = g_substitution_state;
  // The log is a ring: the ninth drop overwrites index 0, while the count keeps the total.
  s.dropped[s.dropped_count % 8] = DroppedRequest{static_cast<std::uint8_t>(team), r.in_slot, r.out_slot};
  ++s.dropped_count;
}

// Removes entry k: the later entries move up, the last usable one empties.
void drop_request(int team, int k) {
  TeamSheet& sh = sheet(team);
  // Logged before the shift, because the next step overwrites entry k.
  log_dropped(team, sh.requests[k]);
  for (int j = k; j < kRequestUsable - 1; ++j) sh.requests[j] = sh.requests[j + 1];
  set_request_empty(sh.requests[kRequestUsable - 1]);
  // Shrinking the pending count keeps the window in step with the shifted entries; callers looping
  // over it must read the bound afresh.
  if (g_substitution_state.subs_pending[team]) --g_substitution_state.subs_pending[team];
}

// Set-piece duties are stored as squad slots, not positions, so they have to be handed over
// whenever a slot leaves the eleven.
void pass_takers(int team, std::uint8_t from, std::uint8_t to) {
  for (std::uint8_t& t : sheet(team).takers)
    if (t == from) t = to;
}

}  // namespace

void clear_substitution_requests(int team) {
  if (!valid_team(team)) return;
  for (SubstitutionRequest& r : sheet(team).requests) set_request_empty(r);
  g_substitution_state.subs_done[team] = 0;
  g_substitution_state.subs_pending[team] = 0;
  g_substitution_state.subs_shown[team] = 0;
}

bool queue_substitution_request(int team, std::uint8_t in_slot, std::uint8_t out_slot) {
  if (!valid_team(team)) return false;
  // Clamping first makes sure that k below lands directly behind the last pending entry and never
  // past the usable ones.
  clamp_counters(team);
  SubstitutionState& s = g_substitution_state;
  const int k = s.subs_done[team] + s.subs_pending[team];
  if (k >= kRequestUsable) return false;
  SubstitutionRequest& r = sheet(team).requests[k];
  set_request_empty(r);
  r.in_slot = in_slot;
  r.out_slot = out_slot;
  ++s.subs_pending[team];
  return true;
}

// A linear search that returns the first match, so it relies on a slot appearing once in the
// line-up.
std::uint8_t line_up_position(int team, std::uint8_t slot) {
  if (!valid_team(team) || slot >= kSheetSlots) return kNoSlot;
  const auto& lu = sheet(team).line_up;
  for (int i = 0; i < kSheetSlots; ++i)
    if (lu[static_cast<std::size_t>(i)] == slot) return static_cast<std::uint8_t>(i);
  return kNoSlot;
}

// Judges the request against the line-up as it stands now, so the answer can change after another
// substitution has been applied.
bool request_is_valid(int k, int team) {
  if (!valid_team(team) || k < 0 || k >= kRequestUsable) return false;
  const SubstitutionRequest& r = sheet(team).requests[k];
  if (r.in_slot >= kSheetSlots || r.out_slot >= kSheetSlots) return false;
  const std::uint8_t in_pos = line_up_position(team, r.in_slot);
  const std::uint8_t out_pos = line_up_position(team, r.out_slot);
  if (in_pos == kNoSlot || out_pos == kNoSlot) return false;
  // A player already involved in a substitution cannot come on again.
  if (squad(team, r.in_slot).substituted) return false;
  // The incoming player must be on the bench (position 11 or later) and the outgoing one in the
  // eleven.
  if (in_pos < kStarterCount || out_pos >= kStarterCount) return false;
  const SquadPlayer& off = squad(team, r.out_slot);
  // A sent-off player, by a red card or two yellows, cannot be replaced.
  return !off.red_count && off.yellow_count < 2;
}

void purge_invalid_requests() {
  SubstitutionState& s = g_substitution_state;
  for (int team = 0; team < 2; ++team) {
    clamp_counters(team);
    int k = s.subs_done[team];
    while (k < s.subs_done[team] + s.subs_pending[team]) {
      if (request_is_valid(k, team)) {
        ++k;
        continue;
      }
      // k stays put because the next entry has just moved into its place; the loop still ends,
      // since each drop lowers the pending count.
      drop_request(team, k);
    }
  }
}

// Turns the pending window into finished entries. Each request is checked again just before its
// swap, and subs_done is written only after the team's loop because the loop bound is built from
// it.
void apply_pending_substitutions() {
  SubstitutionState& s = g_substitution_state;
  const std::uint8_t minute = static_cast<std::uint8_t>(g_match_statistics.capture.minute & 0x7f);
  purge_invalid_requests();
  bool unshown = false;
  for (int team = 0; team < 2; ++team) {
    TeamSheet& sh = sheet(team);
    int last = s.subs_done[team];
    for (int k = s.subs_done[team]; k < s.subs_done[team] + s.subs_pending[team];) {
      SubstitutionRequest& r = sh.requests[k];
      if (r.in_slot == kNoSlot) break;
      // An earlier entry of this batch may have made this one impossible
      // (the same player going off twice): it is dropped, not carried out.
      if (!request_is_valid(k, team)) {
        // With two requests taking off slot 4, the first moves slot 4 to the bench, so the second
        // finds it at position 11 or later and ends up here.
        drop_request(team, k);
        continue;
      }
      // Both positions are read before either is written; searching after the first write would
      // find the incoming slot in two places.
      const std::uint8_t in_pos = line_up_position(team, r.in_slot);
      const std::uint8_t out_pos = line_up_position(team, r.out_slot);
      sh.line_up[out_pos] = r.in_slot;
      sh.line_up[in_pos] = r.out_slot;
      squad(team, r.in_slot).blocked = 0;
      squad(team, r.out_slot).blocked = 0;
      // Only raises a flag; process_substitutions does the rebuild once, after the whole batch.
      s.models_stale = 1;
      note_lineup_changed();
      pass_takers(team, r.out_slot, r.in_slot);
      // Under kPlayModeDrills neither player is marked, so the same players can be swapped again.
      if (!is_play_mode_5()) {
        squad(team, r.in_slot).substituted = 1;
        squad(team, r.out_slot).substituted = 1;
      }
      r.minute = minute;
      // The incoming player takes over the position of the one he replaces, so the role is looked
      // up by out_pos.
      r.role = formation_role(team, out_pos);
      // last trails one past the latest carried-out entry and becomes the new subs_done.
      last = ++k;
    }
    s.subs_done[team] = static_cast<std::uint8_t>(last);
    s.subs_pending[team] = 0;
    if (s.subs_done[team] != s.subs_shown[team]) unshown = true;
  }
  // Step 1 starts the board sequence on the next call of step_substitution_board.
  s.board_step = unshown ? 1 : 0;
}

// The order matters: line-ups are changed first, the match players are set up from them, and
// ratings and models follow once the players are in place.
void process_substitutions() {
  SubstitutionState& s = g_substitution_state;
  if (s.subs_pending[0] || s.subs_pending[1]) apply_pending_substitutions();
  // Holds until the board copies subs_done into subs_shown, so the sheets are checked on each call
  // up to then.
  if (s.subs_done[0] != s.subs_shown[0] || s.subs_done[1] != s.subs_shown[1]) {
    check_team_sheet_for_side(0);
    check_team_sheet_for_side(1);
  }
  setup_match_players();
  apply_substitution_entrances();
  clear_uninjured_model_marks();
  // In drill kind 0, players 12 to 22 whose motion is inactive are put back to standing.
  if (is_play_mode_5() && g_match_settings.drill_kind == 0) {
    for (int id = 12; id <= 22; ++id) {
      MatchPlayer& p = g_match_players.slots[id];
      const MotionPlayer* mp = motion_player_of(p);
      if (mp && !mp->active) {
        p.action_state = kActStand;
        p.sub_state = kSubEntry;
      }
    }
  }
  for (int id = 1; id <= 22; ++id) refresh_lineup_rating(&g_match_players.slots[id]);
  // The flag limits the rebuild to calls after a line-up swap and is cleared once it is done.
  if (s.models_stale) {
    rebuild_player_models();
    s.models_stale = 0;
  }
}

// Advances by at most one step per call, so the sequence is spread over several calls.
void step_substitution_board() {
  SubstitutionState& s = g_substitution_state;
  switch (s.board_step) {
    case 0:
      return;
    case 1:
      // Nothing new to show: the sequence ends before the board is requested.
      if (s.subs_done[0] == s.subs_shown[0] && s.subs_done[1] == s.subs_shown[1]) {
        s.board_step = 0;
        return;
      }
      s.board_shown = 1;
      s.board_step = 2;
      return;
    case 2:
      s.board_step = 3;
      return;
    case 3:
      // From here on these substitutions count as shown and will not start the board again.
      s.subs_shown[0] = s.subs_done[0];
      s.subs_shown[1] = s.subs_done[1];
      s.board_step = 4;
      return;
    case 4:
      s.board_timer = 0;
      s.board_step = 5;
      return;
    default:
      // The timer waits for the fade-in; the board then closes on the 151st counted call.
      if (!s.fade_in_done) return;
      if (++s.board_timer > 150) {
        s.board_shown = 0;
        s.board_step = 0;
      }
      return;
  }
}

void clear_substitution_board() {
  SubstitutionBoard& b = g_substitution_board;
  for (int team = 0; team < 2; ++team) {
    b.count[team] = 0;
    for (int k = 0; k < kRequestEntries; ++k) b.pairs[team][k][0] = b.pairs[team][k][1] = kNoSlot;
  }
  release_preview_models();
  b.official_model = 0;
}

// Mirrors the pending requests onto the board. Pairs already listed are kept when they still
// match, so only newly queued ones are added; otherwise the team's list is rebuilt.
void update_substitution_board() {
  SubstitutionBoard& b = g_substitution_board;
  const SubstitutionState& s = g_substitution_state;
  // Leaves early only if the board is empty as well; with old pairs still listed it must go on in
  // order to remove them.
  if (b.count[0] == 0 && b.count[1] == 0 && s.subs_pending[0] == 0 && s.subs_pending[1] == 0) return;
  for (int team = 0; team < 2; ++team) {
    const TeamSheet& sh = sheet(team);
    // Board entry 0 corresponds to the first pending request, not to request 0.
    const int first = std::min<int>(s.subs_done[team], kRequestUsable);
    const int pending = std::min<int>(s.subs_pending[team], kRequestUsable - first);
    // More pairs than pending requests means some were carried out or dropped, which forces a
    // rebuild.
    bool matches = b.count[team] <= pending;
    for (int k = 0; matches && k < b.count[team]; ++k) {
      const SubstitutionRequest& r = sh.requests[first + k];
      matches = b.pairs[team][k][0] == r.in_slot && b.pairs[team][k][1] == r.out_slot;
    }
    // With 1 matching pair listed and 2 requests pending, only entry 1 is filled in.
    int from = b.count[team];
    if (!matches) {
      for (int k = 0; k < kRequestEntries; ++k) {
        b.pairs[team][k][0] = b.pairs[team][k][1] = kNoSlot;
        b.preview[team][k] = 0;
      }
      b.count[team] = 0;
      from = 0;
    }
    for (int k = from; k < pending; ++k) {
      const SubstitutionRequest& r = sh.requests[first + k];
      b.pairs[team][k][0] = r.in_slot;
      b.pairs[team][k][1] = r.out_slot;
      // The kit follows the position being vacated: position 0 gives 2, other positions give 1.
      b.preview[team][k] = line_up_position(team, r.out_slot) == 0 ? 2 : 1;
    }
    b.count[team] = static_cast<std::uint8_t>(pending);
  }
  b.official_model = (b.count[0] || b.count[1]) ? 1 : 0;
}

// Moves absent members out of the leading n positions by swapping each with a present one from
// behind them, so the line-up keeps the same set of slots.
void fill_line_up_gaps(int team) {
  if (!valid_team(team)) return;
  if (is_play_mode_5() && team != 0) return;
  TeamSheet& sh = sheet(team);
  // n is the number of positions that should hold present players. With 2 members absent it is 30,
  // and a gap at position 5 is filled from position 30 or 31; in drills only the eleven matter.
  int n = kSheetSlots;
  if (is_play_mode_5()) {
    n = kStarterCount;
  } else {
    for (int i = 0; i < kSquadSize; ++i)
      if (g_team_data.squads[team][i].absent) --n;
  }
  int next = n;
  for (int j = 0; j < n; ++j) {
    const std::uint8_t gone = sh.line_up[static_cast<std::size_t>(j)];
    if (!squad(team, gone).absent) continue;
    while (next < kSheetSlots && squad(team, sh.line_up[static_cast<std::size_t>(next)]).absent) ++next;
    // No present player is left behind the first n positions, so the remaining gaps stay.
    if (next >= kSheetSlots) return;
    const std::uint8_t in = sh.line_up[static_cast<std::size_t>(next)];
    pass_takers(team, gone, in);
    SideMatchSetup& setup = g_team_data.setups[team];
    if (setup.taker_byte == gone) setup.taker_byte = in;
    std::swap(sh.line_up[static_cast<std::size_t>(j)], sh.line_up[static_cast<std::size_t>(next)]);
    // The position just used now holds the absent player, so the search resumes after it.
    ++next;
  }
}

// Counts usable bench players, capped by the substitutions left: 5 usable players with a limit of
// 3 and 2 done give 1. Pending requests are not deducted.
int substitutes_available(int team) {
  if (!valid_team(team)) return 0;
  const SubstitutionState& s = g_substitution_state;
  const int size = std::min<int>(match_squad_size(), kSheetSlots);
  int n = 0;
  for (int pos = kStarterCount; pos < size; ++pos) {
    const SquadPlayer& p = squad(team, sheet(team).line_up[static_cast<std::size_t>(pos)]);
    if (p.on_sheet && !p.absent && !p.substituted) ++n;
  }
  const int room = std::max(0, s.substitution_limit - s.subs_done[team]);
  return std::min(n, room);
}

// Returns 0 with at least seven players, 1 when the team is short and cannot be topped up, and 2
// when it is short but an injured starter could still be replaced.
int team_player_shortage(int team) {
  if (!valid_team(team)) return 0;
  const TeamSheet& sh = sheet(team);
  const SubstitutionState& s = g_substitution_state;
  int count = 0;
  int injured = 0;
  for (int pos = 0; pos < kStarterCount; ++pos) {
    const std::uint8_t slot = sh.line_up[static_cast<std::size_t>(pos)];
    const SquadPlayer& p = squad(team, slot);
    if (p.on_sheet) {
      ++count;
      continue;
    }
    bool replaced = false;
    // A starter missing from the pitch still counts if a waiting request replaces him, so six
    // present plus one such starter make seven.
    for (int k = s.subs_done[team]; k < std::min(s.subs_done[team] + s.subs_pending[team], kRequestUsable); ++k)
      if (sh.requests[k].out_slot == slot) replaced = true;
    if (replaced) ++count;
    // Sent-off players are left out because a substitute could not take their place.
    if (!p.red_count && p.yellow_count < 2 &&
        (((p.injury_class == 0 || p.injury_class == 1) && p.blocked) || p.injury_class == 2))
      ++injured;
  }
  if (count > 6) return 0;
  if (injured == 0) return 1;
  return substitutes_available(team) < 1 ? 1 : 2;
}

int side_player_shortage() {
  const int a = team_player_shortage(0);
  const int b = team_player_shortage(1);
  // Result 1 outranks 2: one team beyond help decides the answer even if the other can still
  // substitute.
  if (a == 1 || b == 1) return 1;
  if (a == 2 || b == 2) return 2;
  return 0;
}

std::int8_t squad_form(int team, int slot) {
  if (!valid_team(team) || slot < 0 || slot >= kSquadSize) return 0;
  return g_team_data.squads[team][slot].form;
}

// The pointer leads into the live squad record, not to a copy; null means the team or slot is out
// of range.
const std::uint32_t* squad_base_abilities(int team, int slot) {
  if (!valid_team(team) || slot < 0 || slot >= kSquadSize) return nullptr;
  return g_team_data.squads[team][slot].base_ability;
}

namespace {

// The taker order of the image: takers 0, 1, 3, 4, 2, 5.
constexpr int kImageTakerOrder[kTakerCount] = {0, 1, 3, 4, 2, 5};
// This one is a count, not an offset: 32 two-byte keys follow the 32 line-up bytes and end at
// offset 96.
constexpr std::size_t kImageKeys = 32;
constexpr std::size_t kImageTail = 96;
constexpr std::size_t kImagePosition = 100;
constexpr std::size_t kImageFormation = 101;
constexpr std::size_t kImageTakers = 102;
constexpr std::size_t kImageBlocks = 108;
// 108 + 3 * 171 = 621; a change to the block size or the layout stops the build here.
static_assert(kImageBlocks + 3 * kFormationBlockSize == kTeamSettingsImageSize);

// The role of a line-up position in a formation block: the block opens with
// the eleven role bytes.
std::uint8_t block_role(const std::uint8_t* block, int position) { return block[position]; }

std::uint8_t fix_position_index(const std::uint8_t* block0, std::uint8_t index) {
  auto outfield = [&](int pos) {
    const std::uint8_t r = block_role(block0, pos);
    return r >= 1 && r <= 7;
  };
  if (index < kStarterCount && outfield(index)) return index;
  for (int pos = 0; pos < kStarterCount; ++pos)
    if (outfield(pos)) return static_cast<std::uint8_t>(pos);
  return index;
}

}  // namespace

// The buffer must hold kTeamSettingsImageSize bytes, since its length is not passed in.
void export_team_settings(int team, std::uint8_t* image) {
  if (!valid_team(team) || !image) return;
  const TeamSheet& sh = sheet(team);
  const SideMatchSetup& setup = g_team_data.setups[team];
  std::memset(image, 0, kTeamSettingsImageSize);
  for (int i = 0; i < kSheetSlots; ++i) image[i] = sh.line_up[static_cast<std::size_t>(i)];
  for (std::size_t i = 0; i < kImageKeys; ++i) {
    const std::uint16_t key = g_team_data.squads[team][i].key;
    // Written low byte first by hand, so the image does not depend on the machine's byte order.
    image[32 + 2 * i] = static_cast<std::uint8_t>(key & 0xff);
    image[33 + 2 * i] = static_cast<std::uint8_t>(key >> 8);
  }
  std::memcpy(image + kImageTail, setup.tactic_trigger, 4);
  image[kImagePosition] = fix_position_index(setup.formation_blocks[0], setup.position_index);
  image[kImageFormation] = setup.formation;
  for (int i = 0; i < kTakerCount; ++i) image[kImageTakers + static_cast<std::size_t>(i)] = sh.takers[kImageTakerOrder[i]];
  std::uint8_t* blocks = image + kImageBlocks;
  for (int b = 0; b < 3; ++b) {
    // A block whose first byte is 0 is replaced by a copy of block 0, and such copies, like block
    // 0 itself, are exported with a first byte of 1.
    const std::uint8_t* from = setup.formation_blocks[b][0] == 0 ? setup.formation_blocks[0] : setup.formation_blocks[b];
    std::memcpy(blocks + static_cast<std::size_t>(b) * kFormationBlockSize, from, kFormationBlockSize);
    blocks[static_cast<std::size_t>(b) * kFormationBlockSize] = from == setup.formation_blocks[0] ? 1 : from[0];
  }
}

// All checks come before the first write, so a refused image leaves the team untouched. The squad
// keys in the image are not read back.
bool import_team_settings(int team, const std::uint8_t* image, std::size_t size, int mode) {
  if (!valid_team(team) || !image || size < kTeamSettingsImageSize) return false;
  bool seen[kSheetSlots] = {};
  for (int i = 0; i < kSheetSlots; ++i) {
    const std::uint8_t slot = image[i];
    // The range test must come first, as slot then indexes seen; 32 distinct values below 32 make
    // a full permutation.
    if (slot >= kSheetSlots || seen[slot]) return false;
    seen[slot] = true;
  }
  for (int i = 0; i < kTakerCount; ++i)
    if (image[kImageTakers + static_cast<std::size_t>(i)] >= kSheetSlots) return false;
  if (image[kImagePosition] >= kStarterCount) return false;

  TeamSheet& sh = sheet(team);
  SideMatchSetup& setup = g_team_data.setups[team];
  // The same order table as in the export undoes the reordering: image taker 2 returns to
  // takers[3]. This precedes the gap filling, which may hand duties on.
  for (int i = 0; i < kTakerCount; ++i) sh.takers[kImageTakerOrder[i]] = image[kImageTakers + static_cast<std::size_t>(i)];
  // Mode 0 leaves the line-up alone, 3 only copies it, 2 also fills gaps, and other modes check
  // the sheet before filling.
  if (mode != 0) {
    for (int i = 0; i < kSheetSlots; ++i) sh.line_up[static_cast<std::size_t>(i)] = image[i];
    if (mode != 2 && mode != 3) check_team_sheet_for_side(team);
    if (mode != 3) fill_line_up_gaps(team);
  }
  for (int b = 0; b < 3; ++b)
    std::memcpy(setup.formation_blocks[b], image + kImageBlocks + static_cast<std::size_t>(b) * kFormationBlockSize, kFormationBlockSize);
  std::memcpy(setup.tactic_trigger, image + kImageTail, 4);
  setup.formation = image[kImageFormation];
  setup.position_index = image[kImagePosition];
  return true;
}
