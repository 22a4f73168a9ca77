/*
 * Decides what pairing two line-up slots would mean and carries it out on the team sheet. A
 * pairing is classified by one function, whose answer both the yes/no query and the apply step
 * use, so what a screen offers and what then happens follow the same rules. Swaps act on the
 * line-up at once, while substitutions are queued or withdrawn as requests. The designated slots
 * are saved when a pause begins and compared when it ends, to choose how much of a waiting set
 * piece must be settled again.
 */
#include "presentation/pause/lineup_rules.h"

#include <algorithm>

#include "match/core/match_flow.h"
#include "match/core/match_frame.h"
#include "match/core/match_player.h"
#include "match/core/match_rules.h"
#include "match/core/team_data.h"
#include "match/core/team_sheet.h"
#include "match/setpieces/restart_situations.h"

LineUpChanges g_line_up_changes;

namespace {

constexpr int kKeeperSlot = 0;
constexpr int kLastPitchSlot = kStarterCount - 1;
// RestartKind once the taker has played the ball.
constexpr std::uint8_t kRestartTaken = 8;

bool valid_side(int side) { return side == 0 || side == 1; }
bool valid_slot(int slot) { return slot >= 0 && slot < kSheetSlots; }

std::uint8_t squad_slot_at(int side, int slot) {
  return g_team_data.sheets[side].line_up[static_cast<std::size_t>(slot)];
}

// The line-up holds squad slots, so a line-up slot is resolved in two steps; a squad slot outside
// the squad gives null. The line-up slot itself must have been checked by the caller.
const SquadPlayer* player_at(int side, int slot) {
  const std::uint8_t s = squad_slot_at(side, slot);
  return s < kSquadSize ? &g_team_data.squads[side][s] : nullptr;
}

bool sent_off(const SquadPlayer& p) { return p.red_count != 0 || p.yellow_count >= 2; }
// The flag counted against the match's limit on players of one category.
bool flagged(const SquadPlayer& p) { return p.category != 0; }

int made(int side) { return std::min<int>(g_substitution_state.subs_done[side], kRequestEntries); }
// Requests already made come first in the array and the queued ones follow, so the queued entries
// run from made to made + queued. Both counts are clamped, which keeps that range inside
// kRequestEntries.
int queued(int side) {
  return std::min<int>(g_substitution_state.subs_pending[side], kRequestEntries - made(side));
}

// Pitch slot `lo` with bench slot `hi`.
int substitution_kind(int side, int lo, int hi) {
  const SquadPlayer* p = player_at(side, lo);
  const SquadPlayer* s = player_at(side, hi);
  if (!p || !s) return kLineUpChangeRefused;
  if (sent_off(*p)) return kLineUpChangeRefused;
  if (!s->on_sheet || s->substituted) return kLineUpChangeRefused;
  if (flagged(*s)) {
    // The incoming player counts as 1 and the one leaving is skipped. With a limit of 3 and three
    // other flagged players staying on the pitch, the count is 4 and the change is refused; with
    // two it is 3 and passes.
    int count = 1;
    for (int k = 0; k <= kLastPitchSlot; ++k) {
      if (k == lo) continue;
      const SquadPlayer* q = player_at(side, k);
      if (q && flagged(*q)) ++count;
    }
    if (count > match_rule_limit()) return kLineUpChangeRefused;
  }
  const std::uint8_t on = squad_slot_at(side, hi), off = squad_slot_at(side, lo);
  const TeamSheet& sheet = g_team_data.sheets[side];
  for (int k = made(side); k < made(side) + queued(side); ++k) {
    const SubstitutionRequest& r = sheet.requests[k];
    const bool same_on = r.in_slot == on, same_off = r.out_slot == off;
    if (same_on && same_off) return kLineUpChangeWithdraw;
    if (same_on || same_off) return kLineUpChangeRefused;
  }
  // With a limit of 3, one change made and one queued, 1 + 1 + 1 = 3 still fits; with two queued
  // it would be 4 and is refused.
  return made(side) + queued(side) + 1 <= g_substitution_state.substitution_limit ? kLineUpChangeQueue
                                                                                  : kLineUpChangeRefused;
}

void swap_designated_pair(int lo, int hi) {
  // The else matters: b is changed in place, so a second separate test would turn it straight
  // back. Swapping slots 4 and 7 turns the pair {9, 4} into {9, 7}; 255 matches no valid slot.
  for (std::uint8_t& b : g_line_up_changes.designated_pair) {
    if (b == lo) b = static_cast<std::uint8_t>(hi);
    else if (b == hi) b = static_cast<std::uint8_t>(lo);
  }
}

}  // namespace

void reset_line_up_changes() { g_line_up_changes = LineUpChanges{}; }

int kicking_side() {
  if (get_game_state(0) != kPhasePlay || g_match_flow.restart_kind == kRestartTaken) return -1;
  const MatchFlowValues& f = g_match_flow;
  std::uint8_t kicker = kNoPlayer;
  switch (get_game_state(1)) {
    case kSituationFreeKick:
    case kSituationPenalty: kicker = f.restart_second; break;
    case kSituationThrowIn:
    case kSituationCorner: kicker = f.restart_taker; break;
    default: return -1;
  }
  return is_player_id(kicker) ? player_by_id(kicker).team & 1 : -1;
}

int line_up_change_kind(int slot_a, int slot_b, int side) {
  if (!valid_side(side) || !valid_slot(slot_a) || !valid_slot(slot_b)) return kLineUpChangeRefused;
  const int lo = std::min(slot_a, slot_b), hi = std::max(slot_a, slot_b);
  if (lo == hi) return kLineUpChangeRefused;
  if (hi <= kLastPitchSlot) {
    if (lo != kKeeperSlot) return kLineUpChangeSwap;
    const SquadPlayer* p = player_at(side, hi);
    return p && p->on_sheet ? kLineUpChangeSwap : kLineUpChangeRefused;
  }
  if (lo > kLastPitchSlot) return kLineUpChangeSwap;
  return substitution_kind(side, lo, hi);
}

int line_up_change_possible(int side, int slot_a, int slot_b) {
  return line_up_change_kind(slot_a, slot_b, side) != kLineUpChangeRefused ? 1 : 0;
}

int apply_line_up_change(int side, int slot_a, int slot_b) {
  const int kind = line_up_change_kind(slot_a, slot_b, side);
  if (kind == kLineUpChangeRefused) return 0;
  const int lo = std::min(slot_a, slot_b), hi = std::max(slot_a, slot_b);
  TeamSheet& sheet = g_team_data.sheets[side];
  SubstitutionState& subs = g_substitution_state;
  switch (kind) {
    case kLineUpChangeSwap: {
      if (kicking_side() == side) {
        // At a throw-in two players on the sheet swap without taking the
        // throw along with them.
        const SquadPlayer* a = player_at(side, lo);
        const SquadPlayer* b = player_at(side, hi);
        const bool both_on = a && b && a->on_sheet && b->on_sheet;
        if (!(get_game_state(1) == kSituationThrowIn && both_on)) swap_designated_pair(lo, hi);
      }
      std::swap(sheet.line_up[static_cast<std::size_t>(lo)], sheet.line_up[static_cast<std::size_t>(hi)]);
      g_line_up_changes.line_up_changed = 1;
      return 1;
    }
    case kLineUpChangeQueue:
      // Requests are compared by squad slot, not line-up slot, so they still name the same two
      // players if the line-up is swapped around later.
      return queue_substitution_request(side, squad_slot_at(side, hi), squad_slot_at(side, lo)) ? 1 : 0;
    // Searching by the outgoing player is enough: the withdraw answer means that the first queued
    // request naming either player names both.
    case kLineUpChangeWithdraw: {
      const std::uint8_t off = squad_slot_at(side, lo);
      const int first = made(side), end = first + queued(side);
      for (int k = first; k < end; ++k) {
        if (sheet.requests[k].out_slot != off) continue;
        // Later requests move down one place so that the queued range has no gap; removing entry 1
        // puts entry 2 in its place. The last entry is then emptied, as nothing is left to copy
        // into it.
        for (int j = k; j < kRequestEntries - 1; ++j) {
          sheet.requests[j].in_slot = sheet.requests[j + 1].in_slot;
          sheet.requests[j].out_slot = sheet.requests[j + 1].out_slot;
        }
        sheet.requests[kRequestEntries - 1].in_slot = kNoSlot;
        sheet.requests[kRequestEntries - 1].out_slot = kNoSlot;
        subs.subs_pending[side] = static_cast<std::uint8_t>(subs.subs_pending[side] - 1);
        return 1;
      }
      return 0;
    }
    default: return 0;
  }
}

bool in_queued_substitution(int side, int slot) {
  if (!valid_side(side) || !valid_slot(slot)) return false;
  const std::uint8_t player = squad_slot_at(side, slot);
  if (player >= kSquadSize) return false;
  const int first = made(side), end = first + queued(side);
  for (int k = first; k < end; ++k) {
    const SubstitutionRequest& q = g_team_data.sheets[side].requests[k];
    if (q.in_slot == player || q.out_slot == player) return true;
  }
  return false;
}

void save_designated_pair() {
  g_line_up_changes.saved_pair[0] = g_line_up_changes.designated_pair[0];
  g_line_up_changes.saved_pair[1] = g_line_up_changes.designated_pair[1];
}

void resume_after_line_up_change() {
  LineUpChanges& c = g_line_up_changes;
  // Requests that can no longer be carried out leave the queue first.
  purge_invalid_requests();
  // kicking_side gives -1 for a goal kick, so that situation is let through by its own test. In
  // the others without a kicking side there is nothing to settle and the flag is just dropped.
  if (kicking_side() < 0 && get_game_state(1) != kSituationGoalKick) {
    c.line_up_changed = 0;
    return;
  }
  const bool pending = g_substitution_state.subs_pending[0] || g_substitution_state.subs_pending[1];
  const bool taker_changed =
      c.designated_pair[0] != c.saved_pair[0] || c.designated_pair[1] != c.saved_pair[1];
  if (pending || c.line_up_changed) settle_restart_line_up();
  else if (taker_changed) settle_restart_taker();
  c.line_up_changed = 0;
}
