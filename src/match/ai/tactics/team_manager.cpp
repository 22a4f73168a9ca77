/*
 * Runs the match-time manager of each side that no player controls: it picks substitutions, moves
 * men into empty places and changes the shape. It works on a copy of line-up and formation loaded
 * from the sheet, while its substitution requests wait in the sheet beside a list of planned
 * pairs. A turn in open play first decides whether a standing plan may be replaced, then handles
 * injuries, then what the score and the clock call for. At a stoppage commit_plan writes the copy
 * back. A plan_minute of 0 means no plan, which is why the turns start only after minute 0.
 */
#include "match/ai/tactics/team_manager.h"

#include <algorithm>
#include <initializer_list>
#include <utility>

#include "match/ai/tactics/lineup_builder.h"
#include "match/ai/tactics/match_injuries.h"
#include "match/ai/tactics/side_formation_data.h"
#include "match/ai/tactics/team_positions.h"
#include "match/ai/tactics/team_tactics.h"
#include "match/core/controller_rows.h"
#include "match/core/event_log.h"
#include "match/core/match_clock.h"
#include "match/core/match_frame.h"
#include "match/core/match_random.h"
#include "match/core/match_rules.h"
#include "match/core/match_scores.h"
#include "match/core/match_statistics.h"
#include "match/core/play_modes.h"
#include "match/core/sim_rate.h"
#include "match/core/team_data.h"
#include "match/core/team_sheet.h"

namespace {

// Marks an empty slot byte in the requests and in the planned pairs. Tests such as slot >=
// kManagerLineupSlots in player_free_for_change turn it away, so it can be passed there as it is.
constexpr std::uint8_t kNone = 255;
constexpr int kBenchStart = kStarterCount;
// The taker byte of the sheet that holds the side's leader; the five
// set-piece kinds 0..4 sit in the bytes 0, 1, 3, 4, 2.
constexpr int kLeaderByte = 5;
constexpr int kTakerByteOfKind[kTakerKinds] = {0, 1, 3, 4, 2};
// Ratings take the stamina percent only when it is below this.
constexpr int kTiredPercent = 61;
constexpr int kFullStamina = 100;
// Change level and fatigue care are capped at this value before they index the five-entry tables,
// so a larger plan value reads the last row instead of running past the end.
constexpr int kTopChangeLevel = 4;
// Injuries are looked at only from five minutes after a player came back.
constexpr int kReturnGraceMinutes = 5;
// The gap in simulated seconds between two turns in added time. manager_turn multiplies it by
// sim_fps, so at 60 frames a second the added-time counter must move by 180.
constexpr int kTurnSecondsInAddedTime = 3;
constexpr int kAddedTimeStartSeconds = 2700;
// A plan normally stands this many minutes before it may be replaced; one that came from tired
// players stands only kReplanAfterStamina minutes.
constexpr int kReplanMinutes = 5;
constexpr int kReplanAfterStamina = 3;
// The first period, in which no tired player is replaced.
constexpr std::uint8_t kFirstPeriod = 0;

// By change level 0..4.
constexpr int kStaminaFactorTenths[5] = {12, 11, 10, 9, 8};
// Percent chances read by change_reserve: at level 0 a stamina change goes ahead when the draw is
// below 60, at level 4 whatever the draw.
constexpr std::uint8_t kSubChanceStamina[5] = {60, 70, 80, 90, 100};
// By fatigue care 0..4.
constexpr int kStaminaSubThreshold[5] = {35, 32, 29, 25, 20};
// The rows must fall from left to right, because change_reserve counts the leading entries that
// are not below the current minute and holds back that many substitutions. Level 2 at minute 58
// counts 80, 70 and 60, so three are held back.
constexpr std::uint8_t kReserveMinutesStamina[5][7] = {{90, 80, 70, 60, 50, 40, 35},
                                                       {85, 75, 65, 55, 50, 40, 35},
                                                       {80, 70, 60, 55, 45, 40, 35},
                                                       {75, 65, 55, 45, 40, 35, 30},
                                                       {70, 60, 55, 45, 35, 30, 25}};

// The lines of role_line and the roles a refill rates for.
constexpr int kMidfieldLine = 2;
constexpr int kAttackLine = 3;
constexpr std::uint8_t kCentreBackRole = 3;
constexpr std::uint8_t kLeftBackRole = 8;
constexpr std::uint8_t kRightBackRole = 9;
constexpr std::uint8_t kCentreForwardRole = 38;
// Sets one bit for each listed condition number, which must lie in 0..31 for the shift to be
// valid. The list {1, 4} gives 2 + 16 = 18.
constexpr std::uint32_t condition_bits(std::initializer_list<int> list) {
  std::uint32_t m = 0;
  for (int n : list) m |= 1u << n;
  return m;
}
constexpr RoleMasks kDefenceRefill = {{0, 0, condition_bits({19})}};
constexpr RoleMasks kWideBackRefill = {{0, 0, condition_bits({1, 4, 19})}};
constexpr RoleMasks kForwardRefill = {{0, condition_bits({7, 12, 14, 15}), 0}};
// The forward roles tried in order, by the mover's foot bit.
constexpr std::uint8_t kForwardRoleOrder[2][12] = {{38, 40, 36, 39, 37, 30, 29, 33, 35, 31, 34, 32},
                                                   {38, 36, 40, 37, 39, 29, 30, 33, 31, 35, 32, 34}};
// Position classes of the refills.
constexpr int kKeeperClass = 0;
constexpr int kLastCentreBackClass = 3;
constexpr int kWideBackClass = 4;
constexpr int kFirstForwardClass = 10;
constexpr int kLastForwardClass = 12;
// A wide back refill goes elsewhere only when two of these places stand.
constexpr int kBackPlacesKept = 2;

// Only the lowest bit of the side is used, here and in the other accessors, so the index cannot
// leave the two entries.
TeamManagerState& state(int side) { return g_team_managers.side[side & 1]; }
TeamSheet& sheet(int side) { return g_team_data.sheets[side & 1]; }
// The modulo keeps even a slot byte of 255 inside the array, but the record read is then some
// other player's. Callers that can meet an empty slot have to test for it themselves.
SquadPlayer& squad(int side, std::uint8_t slot) { return g_team_data.squads[side & 1][slot % kSquadSize]; }

// The request list holds the completed substitutions first and the waiting ones right after them.
// With one done and two pending the waiting entries are 1 and 2, and end_pending gives 3. Both
// ends are capped at kRequestUsable.
int first_pending(int side) { return std::min<int>(g_substitution_state.subs_done[side & 1], kRequestUsable); }
int end_pending(int side) {
  return std::min<int>(first_pending(side) + g_substitution_state.subs_pending[side & 1], kRequestUsable);
}

// Pending requests count as used already, so a side cannot plan more changes than it may still
// make. Callers compare with <= 0 or > 0 instead of testing for exactly zero.
int free_substitutions(int side) {
  const SubstitutionState& s = g_substitution_state;
  return s.substitution_limit - s.subs_done[side & 1] - s.subs_pending[side & 1];
}

bool has_plan(int side) { return state(side).plan_minute != 0; }

void clear_planned(TeamManagerState& m) {
  std::fill(std::begin(m.planned_in), std::end(m.planned_in), kNone);
  std::fill(std::begin(m.planned_out), std::end(m.planned_out), kNone);
  m.planned_count = 0;
}

std::uint8_t working_slot(int side, int place) { return state(side).working.slots[place]; }

// Finds the place that holds a squad slot. A slot that is in no place gives kManagerLineupSlots,
// which reads as not a starter in is_working_starter.
int working_place(int side, std::uint8_t slot) {
  for (int i = 0; i < kManagerLineupSlots; ++i)
    if (state(side).working.slots[i] == slot) return i;
  return kManagerLineupSlots;
}

bool is_working_starter(int side, std::uint8_t slot) { return working_place(side, slot) < kStarterCount; }

// A pending request takes this player off.
bool going_off(int side, std::uint8_t slot) {
  for (int k = first_pending(side); k < end_pending(side); ++k)
    if (sheet(side).requests[k].out_slot == slot) return true;
  return false;
}

// Matches either end of a waiting request, so a player already coming on or going off cannot be
// used for a second change.
bool in_pending_request(int side, std::uint8_t slot) {
  for (int k = first_pending(side); k < end_pending(side); ++k) {
    const SubstitutionRequest& r = sheet(side).requests[k];
    if (r.in_slot == slot || r.out_slot == slot) return true;
  }
  return false;
}

bool dismissed_or_booked_twice(const SquadPlayer& p) { return p.red_count != 0 || p.yellow_count >= 2; }

// The maximum is divided by 100 first, so a maximum below 100 would divide by zero and reads as
// full stamina instead. The rounding can lift the result a little above 100 for small maxima: 250
// of 250 gives 250 / 2 = 125.
std::int32_t stamina_percent(const SquadPlayer& p) {
  const std::uint32_t hundredth = p.max_stamina / 100;
  if (hundredth == 0) return kFullStamina;
  return static_cast<std::int32_t>(static_cast<std::int64_t>(p.stamina) / static_cast<std::int64_t>(hundredth));
}

// Tiredness counts in ratings only below the limit: 60 percent is passed on as 60, while 61
// percent already rates as 100.
int rating_stamina(std::int32_t percent) { return percent < kTiredPercent ? static_cast<int>(percent) : kFullStamina; }

// The 2-bit fatigue value W8[15-16].
int fatigue_value(const SquadPlayer& p) { return static_cast<int>((p.ability[8] >> 15) & 3u); }

bool masks_empty(const RoleMasks& m) { return m.aspect[0] == 0 && m.aspect[1] == 0 && m.aspect[2] == 0; }

int change_level(const ManagerPlan& plan) { return std::min<int>(plan.change_level(), kTopChangeLevel); }

// The one rating used by the searches here, so that an injury weighs the same in all of them: a
// player with injury need 2 counts half. A player in a pending request has need 0 and keeps his
// full rating.
std::int32_t rate(const ManagerPlan& plan, int side, std::uint8_t slot, std::uint8_t role, const RoleMasks& masks,
                  int stamina) {
  std::int32_t r = rate_player_for_role(plan, squad(side, slot).ability, role, masks, stamina);
  if (injury_substitution_need(slot, side) == 2) r /= 2;
  return r;
}

// Swaps two places of the working line-up.
void swap_working(int side, int a, int b) {
  std::swap(state(side).working.slots[a], state(side).working.slots[b]);
}

// The incoming player of each pending request takes the outgoing player's
// place among the eleven; the outgoing one goes to the incoming one's place.
void apply_pending_to(int side, std::uint8_t* slots) {
  for (int k = first_pending(side); k < end_pending(side); ++k) {
    const SubstitutionRequest& r = sheet(side).requests[k];
    int in = -1, out = -1;
    for (int i = 0; i < kManagerLineupSlots; ++i) {
      if (slots[i] == r.in_slot) in = i;
      if (slots[i] == r.out_slot) out = i;
    }
    // Both players must be found before they are swapped. A request that names somebody outside
    // the array changes nothing, and the array keeps holding the same slots in another order.
    if (in >= 0 && out >= 0) std::swap(slots[in], slots[out]);
  }
}

// Gathers what choose_set_piece_takers works on. The slots run by line-up place, but available and
// abilities run by squad slot, although one loop fills all three.
void read_lineup_work(LineupWork& work, int side) {
  const TeamSheet& sh = sheet(side);
  for (int kind = 0; kind < kTakerKinds; ++kind) work.taker_slot[kind] = sh.takers[kTakerByteOfKind[kind]];
  for (int i = 0; i < kLineupPlaces; ++i) {
    work.slots[i] = sh.line_up[static_cast<std::size_t>(i)];
    const SquadPlayer& p = squad(side, static_cast<std::uint8_t>(i));
    work.available[i] = p.on_sheet && !p.absent && !p.blocked ? 1 : 0;
    work.abilities[i] = p.ability;
  }
  const SideMatchSetup& setup = g_team_data.setups[side & 1];
  for (int i = 0; i < kLineupStarters; ++i) work.roles[i] = setup.roles[setup.formation % kFormationCount][i];
}

void store_set_piece_takers(const LineupWork& work, int side) {
  for (int kind = 0; kind < kTakerKinds; ++kind) sheet(side).takers[kTakerByteOfKind[kind]] = work.taker_slot[kind];
}

// The side's current formation block; its position bytes: nine run flag
// bytes a position (the first not kept), then a mentality byte a position.
constexpr int kRunBytesPerPosition = 9;
constexpr int kPackedRunFlags = 8;
std::uint8_t* formation_block(int side) {
  SideMatchSetup& setup = g_team_data.setups[side & 1];
  return setup.formation_blocks[setup.formation % std::size(setup.formation_blocks)];
}

// Fills a copy from the sheet and the current formation. Depths and widths exist only from
// position 1 on, so entry i belongs to position i + 1; in setup.places all depths come first and
// the widths follow.
void load_copy(int side, LineupCopy& c) {
  const TeamSheet& sh = sheet(side);
  for (int i = 0; i < kManagerLineupSlots; ++i) c.slots[i] = sh.line_up[static_cast<std::size_t>(i)];
  const SideMatchSetup& setup = g_team_data.setups[side & 1];
  const std::uint8_t* block = formation_block(side);
  for (int i = 0; i < kManagerPositions; ++i) {
    c.role[i] = setup.roles[setup.formation % kFormationCount][i];
    std::uint8_t packed = 0;
    // Bit k stands for run byte k + 1 of the position. Bytes 1 and 3 set, the rest clear, pack to
    // 1 + 4 = 5.
    for (int k = 0; k < kPackedRunFlags; ++k)
      if (block[formation::kRunBytes + kRunBytesPerPosition * i + 1 + k] != 0) packed |= static_cast<std::uint8_t>(1u << k);
    c.flags[i] = packed;
    c.extra[i] = block[formation::kLines + i];
  }
  for (int i = 0; i < kManagerPositions - 1; ++i) {
    c.depth[i] = setup.places[i];
    c.width[i] = setup.places[kManagerPositions - 1 + i];
  }
}

// The working roles, depths, widths, run flags and mentality bytes become
// the side's current formation; its players take them up.
void write_formation_entry(int side, const LineupCopy& c) {
  SideMatchSetup& setup = g_team_data.setups[side & 1];
  std::uint8_t* block = formation_block(side);
  for (int i = 0; i < kManagerPositions; ++i) {
    setup.roles[setup.formation % kFormationCount][i] = c.role[i];
    setup.current_roles[i] = c.role[i];
    block[formation::kRoles + i] = c.role[i];
    std::uint8_t* run = block + formation::kRunBytes + kRunBytesPerPosition * i;
    run[0] = 0;
    for (int k = 0; k < kPackedRunFlags; ++k) run[1 + k] = static_cast<std::uint8_t>((c.flags[i] >> k) & 1u);
    block[formation::kLines + i] = c.extra[i];
  }
  for (int i = 0; i < kManagerPositions - 1; ++i) {
    setup.places[i] = c.depth[i];
    setup.places[kManagerPositions - 1 + i] = c.width[i];
    block[formation::kDepths + i] = c.depth[i];
    block[formation::kWidths + i] = c.width[i];
  }
  // Comes after all the writes, so that the players take up the finished formation and not a
  // half-written one.
  apply_side_formation_data(side & 1);
}

}  // namespace

// ---- state, turns and plans

void load_working_copy(int side) {
  // Both copies start out equal to the sheet, so swaps and role changes that were not committed
  // are lost here. The failing shape changes use this to undo their work.
  TeamManagerState& m = state(side);
  m.formation_changed = 0;
  load_copy(side, m.working);
  load_copy(side, m.reference);
}

void reset_managers() {
  for (int side = 0; side < 2; ++side) {
    TeamManagerState& m = state(side);
    m = TeamManagerState{};
    m.last_turn_minute = match_minute();
    // Expressed in the units of the added-time counter, seconds times frames per second, because
    // manager_turn subtracts the counter from it.
    m.last_added_time = static_cast<std::int32_t>(g_sim_rate.sim_fps) * kAddedTimeStartSeconds;
    m.plan_minute = 0;
    m.replan_interval = kReplanMinutes;
    load_working_copy(side);
    clear_planned(m);
    // The roles of the first period are kept as the side's starting shape. Later resets leave them
    // alone, since line_count_delta measures the present shape against them.
    if (g_match_frame.period == kFirstPeriod)
      std::copy(std::begin(m.working.role), std::end(m.working.role), std::begin(g_team_managers.start_roles[side]));
  }
}

// The test that both ends of a change have to pass. A starter is free unless he was sent off or
// booked twice, even when he has left the sheet; a substitute must be on the sheet, not absent and
// not substituted before.
int player_free_for_change(int side, std::uint8_t slot) {
  if (slot >= kManagerLineupSlots || in_pending_request(side, slot)) return 0;
  const SquadPlayer& p = squad(side, slot);
  if (is_working_starter(side, slot)) return dismissed_or_booked_twice(p) ? 0 : 1;
  return p.on_sheet && !p.substituted && !p.absent ? 1 : 0;
}

// No squad player carries the limit flag of the competition rules yet, so
// every pair passes.
int limit_rule_allows(int, std::uint8_t, std::uint8_t) { return 1; }

// Gives 0 for no need, else the injury class, where callers treat 2 as urgent. A player in a
// pending request is not free for change and gives 0, so the same injury is not answered twice.
// Minutes 0 to 4 give 0 as well.
int injury_substitution_need(std::uint8_t slot, int side) {
  if (!player_free_for_change(side, slot)) return 0;
  const SquadPlayer& p = squad(side, slot);
  if (p.blocked || p.treatment_pending) return 0;
  // No player carries a minute of return from treatment yet: it reads 0.
  if (match_minute() - kReturnGraceMinutes < 0) return 0;
  return injury_class(p, true);
}

void update_fatigue_average(int side) {
  int sum = 0, n = 0;
  for (int pos = 0; pos < kStarterCount; ++pos) {
    const SquadPlayer& p = squad(side, working_slot(side, pos));
    if (!p.on_sheet) continue;
    sum += fatigue_value(p);
    ++n;
  }
  // The division drops the rest: values that add up to 17 over 11 players give 1. With nobody on
  // the sheet the last average stays, which also avoids a division by zero.
  if (n > 0) state(side).fatigue_average = static_cast<std::uint8_t>(sum / n);
}

// Tells whether the waiting requests still agree with the manager's plan. Each planned pair must
// be found among them, in any order; further requests beside them do no harm.
int plan_fully_requested(int side) {
  const TeamManagerState& m = state(side);
  const int first = first_pending(side), end = end_pending(side);
  // Without a plan, waiting requests that no planned pair accounts for give 0. That is the state
  // after commit_plan until the substitutions are made, so manager_active keeps the manager quiet
  // for that time.
  if (!has_plan(side)) return end > first && m.planned_count == 0 ? 0 : 1;
  // A plan that only moved starters between places asked for nothing.
  if (m.planned_count == 0) return 1;
  if (end <= first) return 0;
  for (int j = 0; j < m.planned_count && j < kManagerPlannedPairs; ++j) {
    bool found = false;
    for (int k = first; k < end && !found; ++k) {
      const SubstitutionRequest& r = sheet(side).requests[k];
      found = r.in_slot == m.planned_in[j] && r.out_slot == m.planned_out[j];
    }
    if (!found) return 0;
  }
  return 1;
}

// Compares slots, roles, depths and widths only. A difference in run flags or mentality bytes
// alone still counts as a match.
int sheet_matches_reference(int side) {
  LineupCopy now;
  load_copy(side, now);
  const LineupCopy& ref = state(side).reference;
  return std::equal(std::begin(now.slots), std::end(now.slots), std::begin(ref.slots)) &&
                 std::equal(std::begin(now.role), std::end(now.role), std::begin(ref.role)) &&
                 std::equal(std::begin(now.depth), std::end(now.depth), std::begin(ref.depth)) &&
                 std::equal(std::begin(now.width), std::end(now.width), std::begin(ref.width))
             ? 1
             : 0;
}

// A test with a side effect: when the plan and the requests no longer agree, the plan is dropped
// and the side sits this turn out. It should therefore be called once at the start of a decision,
// before the working copy is changed.
int manager_active(int side) {
  if (g_match_settings.play_mode == kPlayModeDrills) return 0;
  // One row of this side with a controller index below kAssistController is enough to keep the
  // manager out.
  for (const ControllerSlot& row : g_controller_slots.rows)
    if (row.controller_index < kAssistController && (row.team_index & 1) == (side & 1)) return 0;
  if (plan_fully_requested(side)) return 1;
  drop_plan(side);
  return 0;
}

// Withdraws every waiting request of the side, not just the planned pairs as drop_plan does. The
// working copy is left as it is; decide_changes and react_to_vacancy load it again afterwards.
void cancel_plan(int side) {
  TeamSheet& sh = sheet(side);
  for (int k = first_pending(side); k < end_pending(side); ++k) {
    SubstitutionRequest& r = sh.requests[k];
    r.in_slot = r.out_slot = r.minute = r.role = kNone;
  }
  // Must follow the loop, because end_pending is worked out from this count: set to zero first,
  // the loop would find no entries to clear.
  g_substitution_state.subs_pending[side & 1] = 0;
  TeamManagerState& m = state(side);
  m.plan_minute = 0;
  clear_planned(m);
}

void drop_plan(int side) {
  TeamManagerState& m = state(side);
  if (has_plan(side)) {
    m.plan_minute = 0;
    TeamSheet& sh = sheet(side);
    // The range is fixed before any entry is withdrawn, since each withdrawal lowers subs_pending
    // and would move end_pending during the search.
    const int first = first_pending(side), end = end_pending(side);
    for (int j = std::min<int>(m.planned_count, kManagerPlannedPairs) - 1; j >= 0; --j) {
      for (int k = end - 1; k >= first; --k) {
        SubstitutionRequest& r = sh.requests[k];
        // An entry must match in both slots, and one planned pair withdraws one entry at most.
        // Requests that are not in the planned list stay in place.
        if (r.in_slot == kNone || r.in_slot != m.planned_in[j] || r.out_slot != m.planned_out[j]) continue;
        r.in_slot = r.out_slot = kNone;
        --g_substitution_state.subs_pending[side & 1];
        break;
      }
    }
    // Close up the withdrawn entries: the later ones move up, the end mark
    // entry stays empty.
    for (int k = end - 1; k >= first; --k) {
      if (sh.requests[k].in_slot != kNone || k >= kRequestUsable) continue;
      // With A, B and C waiting and B withdrawn, C moves up and the list reads A, C, empty. Going
      // from the back means the entries behind the gap are already closed up when it is filled.
      for (int j = k; j < kRequestEntries - 1; ++j) {
        sh.requests[j].in_slot = sh.requests[j + 1].in_slot;
        sh.requests[j].out_slot = sh.requests[j + 1].out_slot;
      }
      sh.requests[kRequestEntries - 1].in_slot = sh.requests[kRequestEntries - 1].out_slot = kNone;
    }
    clear_planned(m);
  }
  // Done even when there was no plan, so after this call the working copy agrees with the sheet in
  // any case.
  load_working_copy(side);
}

// The one way in which this manager asks for a substitution. It gives 0 and changes nothing when a
// condition fails; the working line-up is not swapped here, as commit_plan applies the waiting
// requests itself.
int queue_substitution(std::uint8_t incoming, int side, std::uint8_t outgoing) {
  if (free_substitutions(side) <= 0) return 0;
  if (incoming >= kManagerLineupSlots || outgoing >= kManagerLineupSlots) return 0;
  const int in_place = working_place(side, incoming), out_place = working_place(side, outgoing);
  // The incoming player must stand on the bench and the outgoing one among the eleven of the
  // working line-up, which may already differ from the sheet through earlier moves in this plan.
  if (in_place < kStarterCount || out_place >= kStarterCount) return 0;
  const int squad_end = match_squad_size();
  if (in_place >= squad_end || out_place >= squad_end) return 0;
  if (!player_free_for_change(side, incoming) || !player_free_for_change(side, outgoing)) return 0;
  if (!limit_rule_allows(side, incoming, outgoing)) return 0;
  TeamManagerState& m = state(side);
  if (m.planned_count >= kManagerPlannedPairs) return 0;
  if (!queue_substitution_request(side & 1, incoming, outgoing)) return 0;
  // The pair is noted only after the request was accepted. Noted earlier, a refused request would
  // make plan_fully_requested fail and the whole plan would be dropped.
  m.planned_in[m.planned_count] = incoming;
  m.planned_out[m.planned_count] = outgoing;
  ++m.planned_count;
  return 1;
}

// Returns nonzero when something was queued or moved. Injuries are dealt with first, so they have
// the first claim on the substitutions that are left.
int decide_changes(int side, const ManagerPlan& plan) {
  // The sheet is read again only for a fresh start. With requests waiting or a plan standing, the
  // new changes build on the working copy, which holds the moves made so far.
  if (g_substitution_state.subs_pending[side & 1] == 0 && !has_plan(side)) load_working_copy(side);
  int r = replace_injured_players(side, plan);
  bool treating = false;
  // While a starter is blocked or waits for treatment it is open whether his place needs filling,
  // so changes by mood are put off for the whole side.
  for (int pos = 0; pos < kStarterCount; ++pos) {
    const SquadPlayer& p = squad(side, working_slot(side, pos));
    treating = treating || p.blocked || p.treatment_pending;
  }
  if (free_substitutions(side) > 0 && !treating && (match_minute() > 45 || g_match_clock.frames_left != 0))
    r |= mood_changes(plan, side);
  return r;
}

// One turn of a side's manager; 1 when it made a plan. A turn comes once a minute while
// frames_left is positive, and after that by the added-time counter.
int manager_turn(int side, const ManagerPlan& plan) {
  if (!manager_active(side)) return 0;
  TeamManagerState& m = state(side);
  const std::int32_t minute = match_minute();
  if (g_match_clock.frames_left > 0) {
    if (minute == m.last_turn_minute) return 0;
    m.last_turn_minute = minute;
  } else {
    const std::int32_t counter = g_match_clock.added_time;
    if (counter <= 0) return 0;
    // Taken as unsigned, so a counter that stands above the remembered value gives a huge gap and
    // lets the turn through. The new value is stored only when a turn is taken, so short gaps add
    // up.
    const std::uint32_t since = static_cast<std::uint32_t>(m.last_added_time - counter);
    if (since < static_cast<std::uint32_t>(g_sim_rate.sim_fps) * kTurnSecondsInAddedTime) return 0;
    m.last_added_time = counter;
  }
  if (g_substitution_state.subs_pending[side & 1] != 0 || has_plan(side)) {
    // Urgent means a starter with injury need 2 for whom no request is waiting. His replacement is
    // then added to the standing plan, which is neither waited for nor cancelled.
    bool urgent = false;
    for (int pos = 0; pos < kStarterCount && !urgent; ++pos) {
      const std::uint8_t slot = working_slot(side, pos);
      urgent = injury_substitution_need(slot, side) == 2 && !going_off(side, slot);
    }
    if (!urgent) {
      if (g_match_clock.added_time_running && minute < m.plan_minute + m.replan_interval) return 0;
      cancel_plan(side);
    }
  }
  // Has to come before decide_changes, because stamina_substitutions shortens the interval there
  // and a later reset would undo it.
  m.replan_interval = kReplanMinutes;
  update_fatigue_average(side);
  if (!decide_changes(side, plan)) return 0;
  // Stamps the plan and marks it as present at once, since has_plan looks only at this minute.
  m.plan_minute = match_minute();
  return 1;
}

// Called at a stoppage to deal with a starter who is gone for good. Unlike a normal turn it makes
// no changes by mood or stamina, and it returns early when no place is empty.
int react_to_vacancy(int side, const ManagerPlan& plan) {
  if (!manager_active(side)) return 0;
  bool treating = false;
  for (int pos = 0; pos < kStarterCount; ++pos) {
    const SquadPlayer& p = squad(side, working_slot(side, pos));
    treating = treating || p.blocked || p.treatment_pending;
  }
  if (treating) cancel_plan(side);
  bool vacancy = false;
  for (int pos = 0; pos < kStarterCount && !vacancy; ++pos) {
    const std::uint8_t slot = working_slot(side, pos);
    const SquadPlayer& p = squad(side, slot);
    // A starter off the sheet leaves a vacancy unless he is blocked or being treated, in which
    // case he may come back, or a waiting request already replaces him.
    vacancy = !p.on_sheet && !p.blocked && !p.treatment_pending && !going_off(side, slot);
  }
  if (!vacancy) return 0;
  cancel_plan(side);
  update_fatigue_average(side);
  load_working_copy(side);
  // Injured players come first, as they may use a substitute; fill_vacancies then works on the
  // line-up which that left. Both have to run, so their results are kept and joined afterwards.
  const int d = replace_injured_players(side, plan);
  const int e = fill_vacancies(side, plan);
  if (d || e) state(side).plan_minute = match_minute();
  return d | e;
}

// Turns the plan into the sheet at a stoppage. The plan ends here, but its requests stay in the
// list and wait to be carried out.
void commit_plan(int side) {
  if (!has_plan(side)) return;
  if (!plan_fully_requested(side)) {
    drop_plan(side);
    return;
  }
  TeamManagerState& m = state(side);
  m.plan_minute = 0;
  clear_planned(m);
  // Starters moved between places: the figures take up the new order at
  // this stoppage, as after a substitution.
  if (m.formation_changed) {
    note_lineup_changed();
    g_substitution_state.models_stale = 1;
  }
  m.formation_changed = 0;
  TeamSheet& sh = sheet(side);
  // Written before the waiting requests are applied, so the sheet still shows the outgoing players
  // in their places, while moves between starters take effect now.
  for (int i = 0; i < kManagerLineupSlots; ++i) sh.line_up[static_cast<std::size_t>(i)] = m.working.slots[i];
  std::copy(std::begin(m.working.slots), std::end(m.working.slots), std::begin(m.reference.slots));
  // From here on the working line-up shows the side as it will stand after the substitutions; the
  // reference keeps the line-up of the sheet.
  apply_pending_to(side, m.working.slots);
  write_formation_entry(side, m.working);
  std::copy(std::begin(m.working.role), std::end(m.working.role), std::begin(m.reference.role));
  std::copy(std::begin(m.working.depth), std::end(m.working.depth), std::begin(m.reference.depth));
  std::copy(std::begin(m.working.width), std::end(m.working.width), std::begin(m.reference.width));
  std::copy(std::begin(m.working.flags), std::end(m.working.flags), std::begin(m.reference.flags));
  std::copy(std::begin(m.working.extra), std::end(m.working.extra), std::begin(m.reference.extra));
  // The set-piece takers are chosen from the line-up with the requests applied, so that no duty
  // goes to a man who is about to leave.
  LineupWork work;
  read_lineup_work(work, side);
  apply_pending_to(side, work.slots);
  choose_set_piece_takers(work);
  store_set_piece_takers(work, side);
}

bool run_team_managers() {
  if (match_minute() == 0) return false;
  if (get_game_state(0) != kPhasePlay || get_game_state(1) != kSituationOpenPlay) return false;
  // Both turns are taken before the results are joined. Written as one condition, a plan of side 0
  // would skip the turn of side 1.
  const int a = manager_turn(0, manager_plan(0));
  const int b = manager_turn(1, manager_plan(1));
  return a != 0 || b != 0;
}

void managers_at_stoppage() {
  if (match_minute() == 0) return;
  for (int side = 0; side < 2; ++side) {
    // The reaction comes right before the commit, so a place that has just fallen empty is covered
    // at the same stoppage.
    react_to_vacancy(side, manager_plan(side));
    commit_plan(side);
  }
}

// Plans afresh and commits in one go, without the waiting times of manager_turn. A side whose
// manager is not active goes straight to commit_plan, which does nothing when there is no plan.
void managers_at_side_change() {
  for (int side = 0; side < 2; ++side) {
    if (manager_active(side)) {
      cancel_plan(side);
      update_fatigue_average(side);
      if (decide_changes(side, manager_plan(side))) state(side).plan_minute = match_minute();
    }
    commit_plan(side);
  }
}

// ---- substitutions

void working_lineup_masks(int side, const ManagerPlan&, RoleMasks out[kManagerPositions]) {
  // A starter sent off or booked twice is marked as not eligible, so the masks are built for the
  // players who can still fill their places.
  std::uint8_t eligible[kManagerPositions];
  for (int pos = 0; pos < kManagerPositions; ++pos)
    eligible[pos] = dismissed_or_booked_twice(squad(side, working_slot(side, pos))) ? 0 : 1;
  const LineupCopy& w = state(side).working;
  build_lineup_masks(out, eligible, w.role, w.depth);
}

void rate_candidates(int side, const ManagerPlan& plan, std::int32_t scores[kManagerLineupSlots], const RoleMasks& masks,
                     std::uint8_t role) {
  // The scores run by squad slot and not by line-up place, so callers have to go through the
  // slots. Whoever may not take part in a change scores 0 and cannot win a search that asks for
  // more than 0.
  for (int s = 0; s < kManagerLineupSlots; ++s) {
    const std::uint8_t slot = static_cast<std::uint8_t>(s);
    const SquadPlayer& p = squad(side, slot);
    scores[s] = 0;
    if (!player_free_for_change(side, slot) || !p.on_sheet || p.absent) continue;
    scores[s] = rate(plan, side, slot, role, masks, rating_stamina(stamina_percent(p)));
  }
}

// Decides whether a kind of change may go ahead now: -1 for no, else the number of substitutions
// to hold back. Holding fewer back as the minutes pass spreads the changes over the match.
int change_reserve(const ManagerPlan& plan, int side, const std::uint8_t (*minutes)[7], const std::uint8_t* chances) {
  const int level = change_level(plan);
  // The draw comes first, so each call uses up one match random number even when the reserve then
  // forbids the change.
  if (match_random_below(100) >= chances[level]) return -1;
  if (!minutes) return 1;
  const std::int32_t minute = match_minute();
  int reserve = 0;
  while (reserve < 7 && minutes[level][reserve] >= minute) ++reserve;
  // At least one substitution must remain beyond the reserve. A reserve of 3 with three left gives
  // -1; with four left it gives 3.
  return reserve < free_substitutions(side) ? reserve : -1;
}

// Weighs two ways to replace the player at pos: a substitute takes the place directly, or the best
// suited team-mate moves in and a substitute takes over his place. At most one request is queued,
// and 0 means nothing was changed.
int try_substitution(const ManagerPlan& plan, int side, int pos, const RoleMasks& masks) {
  if (pos < 0 || pos >= kStarterCount) return 0;
  const LineupCopy& w = state(side).working;
  const std::uint8_t out_slot = w.slots[pos];
  // Scores by squad slot; a slot byte out of the squad's range scores 0.
  std::int32_t scores[256] = {};
  rate_candidates(side, plan, scores, masks, w.role[pos]);
  auto at = [&](int place) -> std::int32_t& { return scores[w.slots[place]]; };
  // The player to be replaced must not win the search for his own place.
  at(pos) = 0;
  for (int place = kBenchStart; place < kManagerLineupSlots; ++place)
    if (!limit_rule_allows(side, w.slots[place], out_slot)) at(place) = 0;
  // The starter who suits the place best.
  int f = pos;
  std::int32_t best_starter = 0;
  for (int place = 0; place < kStarterCount; ++place)
    if (at(place) > best_starter) best_starter = at(place), f = place;
  const int squad_end = std::min<int>(match_squad_size(), kManagerLineupSlots);
  if (squad_end <= kStarterCount) return 0;
  int n = pos;
  std::int32_t best_bench = 0;
  // Only places below the match squad size count as bench, and a score of 0 is not enough. With no
  // usable substitute the whole attempt ends.
  for (int place = kBenchStart; place < squad_end; ++place)
    if (at(place) > best_bench) best_bench = at(place), n = place;
  if (n == pos) return 0;
  // The substitute who suits the best starter's place, for the chain.
  RoleMasks all[kManagerPositions];
  working_lineup_masks(side, plan, all);
  // Overwrites the scores with those for the team-mate's place, so best_starter and best_bench
  // have to be taken before this call.
  rate_candidates(side, plan, scores, all[f], w.role[f]);
  int c = pos;
  std::int32_t chain_bench = 0;
  for (int place = kBenchStart; place < squad_end; ++place)
    if (at(place) > chain_bench) chain_bench = at(place), c = place;
  if (c == pos) return 0;
  const SquadPlayer& at_f = squad(side, w.slots[f]);
  const std::int32_t C = rate(plan, side, w.slots[f], w.role[f], all[f], rating_stamina(stamina_percent(at_f)));
  std::int32_t B = 0;
  const SquadPlayer& at_pos = squad(side, out_slot);
  if (at_pos.on_sheet) {
    // The change level bends the outgoing player's stamina, which decides how easily he is
    // replaced. At level 4 a stamina of 70 counts as 56 and lowers his rating; at level 0 a
    // stamina of 55 counts as 66 and rates as fresh.
    std::int32_t s = stamina_percent(at_pos) * kStaminaFactorTenths[change_level(plan)] / 10;
    s = std::min<std::int32_t>(s, kFullStamina);
    B = rate(plan, side, out_slot, w.role[pos], masks, rating_stamina(s));
  }
  // Compares the two places together. With C 60, best_bench 55, best_starter 70 and chain_bench
  // 65, the direct way gives 115 and the chain 135, so the chain is taken.
  if (C + best_bench < chain_bench + best_starter) {
    // The chain must also be no worse than leaving both men where they are: with B 50 and C 60 the
    // 135 above passes against 110.
    if (chain_bench + best_starter < B + C) return 0;
    const int queued = queue_substitution(w.slots[c], side, out_slot);
    // The team-mate moves into pos and the outgoing player into the team-mate's place, where the
    // waiting request then puts the substitute. Swapped only on success, or the line-up would
    // change without a substitution.
    if (queued) swap_working(side, pos, f);
    return queued;
  }
  // The direct way needs a substitute who rates at least as high as the outgoing player, whose
  // rating is 0 when he is off the sheet.
  if (best_bench < B) return 0;
  return queue_substitution(w.slots[n], side, out_slot);
}

// ---- places left empty

namespace {

// Class and line belong to the role of the place and not to the man in it, so they stay the same
// when two places of the line-up are swapped.
int place_class(int side, int pos) { return role_position_class(state(side).working.role[pos]); }
int place_line(int side, int pos) { return role_line(state(side).working.role[pos]); }
bool starter_on_sheet(int side, int pos) { return squad(side, working_slot(side, pos)).on_sheet != 0; }
// Used as an index into kForwardRoleOrder, hence cut down to a single bit.
int foot_bit(int side, int pos) { return static_cast<int>(squad(side, working_slot(side, pos)).ability[0] & 1u); }

std::int32_t refill_rating(const ManagerPlan& plan, int side, int pos, std::uint8_t role, const RoleMasks& masks) {
  const std::uint8_t slot = working_slot(side, pos);
  return rate(plan, side, slot, role, masks, rating_stamina(stamina_percent(squad(side, slot))));
}

// The working starter on the sheet in the line with the best rating for
// the role (the first on ties); -1 when the line has nobody.
int best_of_line(const ManagerPlan& plan, int side, int line, std::uint8_t role, const RoleMasks& masks) {
  int best = -1;
  std::int32_t best_rating = 0;
  for (int pos = 0; pos < kStarterCount; ++pos) {
    if (place_line(side, pos) != line || !starter_on_sheet(side, pos)) continue;
    const std::int32_t r = refill_rating(plan, side, pos, role, masks);
    // The test for best < 0 lets a player rated 0 be chosen when he is the only one, which a plain
    // comparison with 0 would refuse.
    if (best < 0 || r > best_rating) best = pos, best_rating = r;
  }
  return best;
}

// The missing player goes to the mover's old place, so the gap moves there instead of closing. The
// flag tells commit_plan that the order of the starters changed.
int move_into(int side, int pos, int mover) {
  swap_working(side, pos, mover);
  state(side).formation_changed = 1;
  return 1;
}

// Midfielders are tried first, and a forward is taken only when the midfield has nobody on the
// sheet. The rating is for the centre back role, whichever defensive place is empty.
int fill_defence_vacancy(const ManagerPlan& plan, int side, int pos) {
  int mover = best_of_line(plan, side, kMidfieldLine, kCentreBackRole, kDefenceRefill);
  if (mover < 0) mover = best_of_line(plan, side, kAttackLine, kCentreBackRole, kDefenceRefill);
  return mover < 0 ? 0 : move_into(side, pos, mover);
}

int fill_class4_vacancy(const ManagerPlan& plan, int side, int pos) {
  int backs = 0;
  for (int q = 0; q < kStarterCount; ++q) {
    const int c = place_class(side, q);
    if ((c == kLastCentreBackClass || c == kWideBackClass) && starter_on_sheet(side, q)) ++backs;
  }
  if (backs > kBackPlacesKept) return 0;
  int mover = -1;
  for (int line : {kMidfieldLine, kAttackLine}) {
    std::int32_t best_rating = 0;
    for (int q = 0; q < kStarterCount; ++q) {
      if (place_line(side, q) != line || !starter_on_sheet(side, q)) continue;
      // It is not settled yet on which side the mover will play, so each candidate counts with the
      // better of his left back and right back ratings.
      const std::int32_t r = std::max(refill_rating(plan, side, q, kLeftBackRole, kWideBackRefill),
                                      refill_rating(plan, side, q, kRightBackRole, kWideBackRefill));
      if (mover < 0 || r > best_rating) mover = q, best_rating = r;
    }
    // The forwards are looked at only when no midfielder was found, even if one of them would rate
    // higher.
    if (mover >= 0) break;
  }
  if (mover < 0) return 0;
  int target = pos;
  for (int q = 0; q < kStarterCount; ++q) {
    if (q == pos || place_class(side, q) != kWideBackClass) continue;
    const bool left = state(side).working.role[q] == kLeftBackRole;
    if ((foot_bit(side, mover) == 1) == left) target = q;
    break;
  }
  return move_into(side, target, mover);
}

// Acts only when the last forward is gone; with one still on the sheet the place stays empty.
int fill_forward_vacancy(const ManagerPlan& plan, int side) {
  for (int q = 0; q < kStarterCount; ++q)
    if (place_line(side, q) == kAttackLine && starter_on_sheet(side, q)) return 0;
  const int mover = best_of_line(plan, side, kMidfieldLine, kCentreForwardRole, kForwardRefill);
  if (mover < 0) return 0;
  // Goes through the roles in the order of preference for the mover's foot and takes the first
  // that exists in the present formation, which need not be the place that led to this call.
  for (std::uint8_t role : kForwardRoleOrder[foot_bit(side, mover)])
    for (int q = 1; q < kStarterCount; ++q)
      if (state(side).working.role[q] == role) return move_into(side, q, mover);
  return 0;
}

// The working starter on the sheet of one of the classes (tried in order)
// with the lowest rating for his own place; ties take the later place.
int weakest_of_classes(const ManagerPlan& plan, int side, std::initializer_list<int> classes) {
  RoleMasks masks[kManagerPositions];
  working_lineup_masks(side, plan, masks);
  // The order of the classes outweighs the ratings: the first class with anybody on the sheet
  // supplies the player, even if a later class holds a weaker one.
  for (int cls : classes) {
    int weakest = -1;
    std::int32_t lowest = 0;
    for (int q = 0; q < kStarterCount; ++q) {
      if (place_class(side, q) != cls || !starter_on_sheet(side, q)) continue;
      const std::int32_t r = refill_rating(plan, side, q, state(side).working.role[q], masks[q]);
      if (weakest < 0 || r <= lowest) weakest = q, lowest = r;
    }
    if (weakest >= 0) return weakest;
  }
  return -1;
}

int weakest_for_attack_change(const ManagerPlan& plan, int side) { return weakest_of_classes(plan, side, {9, 7, 8, 6}); }
int weakest_midfielder(const ManagerPlan& plan, int side) { return weakest_of_classes(plan, side, {5, 7, 8, 6}); }

// Finds the forward who can best be spared: wide forwards before centre forwards. The result is a
// place, or -1 when none should go.
int weakest_forward(const ManagerPlan& plan, int side) {
  constexpr int kWingForward = 10, kInsideForward = 11, kCentreForward = 12;
  int forwards = 0;
  int centre[kStarterCount];
  int n_centre = 0;
  for (int q = 0; q < kStarterCount; ++q) {
    const int c = place_class(side, q);
    if (c < kWingForward || c > kCentreForward || !starter_on_sheet(side, q)) continue;
    ++forwards;
    if (c == kCentreForward) centre[n_centre++] = q;
  }
  // The last forward on the sheet is not given up here; callers then turn to the midfield.
  if (forwards <= 1) return -1;
  const int wide = weakest_of_classes(plan, side, {kWingForward, kInsideForward});
  if (wide >= 0) return wide;
  const LineupCopy& w = state(side).working;
  if (n_centre == 2) {
    const int a = centre[0], b = centre[1];
    const std::int32_t ra = refill_rating(plan, side, a, w.role[a], kForwardRefill);
    const std::int32_t rb = refill_rating(plan, side, b, w.role[b], kForwardRefill);
    return ra < rb ? a : b;
  }
  // Each centre forward pairs with the one whose masks share most
  // conditions with his; the weakest of the mutual pairs goes.
  RoleMasks masks[kManagerPositions];
  working_lineup_masks(side, plan, masks);
  auto shared = [&](int a, int b) {
    int n = 0;
    for (int k = 0; k < 3; ++k) n += count_conditions(masks[a].aspect[k] & masks[b].aspect[k]);
    return n;
  };
  // With three centre forwards A, B and C, where A and B share 5 conditions, A and C 3, and B and
  // C 2, A and B name each other and C names A. Only A and B can then be chosen.
  int partner[kStarterCount];
  for (int i = 0; i < n_centre; ++i) {
    partner[i] = -1;
    int most = -1;
    for (int j = 0; j < n_centre; ++j) {
      if (j == i) continue;
      const int n = shared(centre[i], centre[j]);
      if (n > most) most = n, partner[i] = j;
    }
  }
  int weakest = -1;
  std::int32_t lowest = 0;
  for (int i = 0; i < n_centre; ++i) {
    if (partner[i] < 0 || partner[partner[i]] != i) continue;
    const int q = centre[i];
    const std::int32_t r = refill_rating(plan, side, q, w.role[q], masks[q]);
    if (weakest < 0 || r <= lowest) weakest = q, lowest = r;
  }
  return weakest;
}

// Tries a substitute keeper first and falls back on a player from the field. Both ways use the
// same keeper scores, so these are worked out once at the start.
int fill_keeper_vacancy(const ManagerPlan& plan, int side, int pos) {
  constexpr RoleMasks kKeeperRefill = {{0, 0, condition_bits({24})}};
  constexpr std::uint8_t kKeeperRole = 0;
  std::int32_t scores[256] = {};
  rate_candidates(side, plan, scores, kKeeperRefill, kKeeperRole);
  const LineupCopy& w = state(side).working;
  auto can_keep = [&](int place) { return can_play_position(squad(side, w.slots[place]).ability, kKeeperClass); };
  // A substitute keeper for the weakest forward (else midfielder, else
  // the first starter free to go) when one is free.
  const int squad_end = std::min<int>(match_squad_size(), kManagerLineupSlots);
  int in = -1;
  std::int32_t best_in = 0;
  for (int place = kBenchStart; place < squad_end; ++place) {
    std::int32_t r = scores[w.slots[place]];
    // A substitute who cannot play the keeper position counts a quarter: one rated 80 loses to a
    // real keeper rated 21.
    if (!can_keep(place)) r /= 4;
    if (r > best_in) best_in = r, in = place;
  }
  if (free_substitutions(side) > 0 && in >= 0) {
    int out = weakest_forward(plan, side);
    if (out < 0) out = weakest_for_attack_change(plan, side);
    if (out < 0) out = weakest_midfielder(plan, side);
    for (int q = 0; q < kStarterCount && out < 0; ++q)
      if (q != pos && player_free_for_change(side, w.slots[q])) out = q;
    if (out >= 0 && queue_substitution(w.slots[in], side, w.slots[out])) {
      // The outgoing player is moved into the goal on paper, and the waiting request then puts the
      // new keeper in his place there. The empty place ends up where the outgoing player stood, so
      // that is where the side plays a man short.
      swap_working(side, pos, out);
      return 1;
    }
  }
  // A team-mate goes in goal: the best keeper among them, unless he is a
  // defender whose place is harder to fill than a non-defender's.
  auto keeper_rating = [&](int q) { return scores[w.slots[q]] * (can_keep(q) ? 2 : 1); };
  constexpr int kDefenceLine = 1;
  int k = -1, n = -1;
  for (int q = 0; q < kStarterCount; ++q) {
    if (q == pos || !starter_on_sheet(side, q)) continue;
    if (k < 0 || keeper_rating(q) > keeper_rating(k)) k = q;
    if (place_line(side, q) != kDefenceLine && (n < 0 || keeper_rating(q) > keeper_rating(n))) n = q;
  }
  if (k < 0) return 0;
  // Taking a man from outside the defence costs no defensive place, so he goes in without further
  // comparison.
  if (place_line(side, k) != kDefenceLine) return move_into(side, pos, k);
  RoleMasks masks[kManagerPositions];
  working_lineup_masks(side, plan, masks);
  const std::uint8_t k_role = w.role[k];
  int f = -1;
  std::int32_t s_f = 0;
  for (int q = 0; q < kStarterCount; ++q) {
    if (q == pos || place_line(side, q) == kDefenceLine || !starter_on_sheet(side, q)) continue;
    const std::int32_t r = refill_rating(plan, side, q, k_role, masks[k]);
    if (f < 0 || r > s_f) f = q, s_f = r;
  }
  if (n < 0 || f < 0) return move_into(side, pos, k);
  const std::int32_t s_k = refill_rating(plan, side, k, k_role, masks[k]);
  // Sets the defender in goal with his place refilled against the other man in goal with the
  // defender staying. With 80 + 30 against 60 + 55, 110 is below 115 and the defender stays where
  // he is.
  if (keeper_rating(k) + s_f < keeper_rating(n) + s_k) return move_into(side, pos, n);
  // The order matters: the first move brings the gap to the defender's old place, and the second
  // one fills it with the chosen team-mate.
  move_into(side, pos, k);
  return move_into(side, k, f);
}

}  // namespace

// Hands each empty place to the routine for its class. A gap that moves to a higher place is met
// again later in the same pass, while one that moves to a lower place is not.
int fill_vacancies(int side, const ManagerPlan& plan) {
  int r = 0;
  for (int pos = 0; pos < kStarterCount; ++pos) {
    const std::uint8_t slot = working_slot(side, pos);
    const SquadPlayer& p = squad(side, slot);
    if (p.on_sheet || p.blocked || p.treatment_pending || going_off(side, slot)) continue;
    const int c = place_class(side, pos);
    // The classes between the wide backs and the forwards have no branch, so an empty midfield
    // place is left empty.
    if (c == kKeeperClass) r |= fill_keeper_vacancy(plan, side, pos);
    else if (c <= kLastCentreBackClass) r |= fill_defence_vacancy(plan, side, pos);
    else if (c == kWideBackClass) r |= fill_class4_vacancy(plan, side, pos);
    else if (c >= kFirstForwardClass && c <= kLastForwardClass) r |= fill_forward_vacancy(plan, side);
  }
  return r;
}

// Goes through the eleven twice, first for need 2 and then for need 1, so that a lighter injury
// cannot use up the last substitution. Once a request is queued its player has need 0 and is
// passed over.
int replace_injured_players(int side, const ManagerPlan& plan) {
  int r = 0;
  for (int need = 2; need >= 1; --need) {
    for (int pos = 0; pos < kStarterCount; ++pos) {
      if (injury_substitution_need(working_slot(side, pos), side) != need) continue;
      if (free_substitutions(side) <= 0) {
        // With no substitution left an urgent injury can only lead to moves between the starters,
        // and those go to places whose player is off the sheet already.
        if (need == 2) r |= fill_vacancies(side, plan);
        continue;
      }
      RoleMasks masks[kManagerPositions];
      working_lineup_masks(side, plan, masks);
      // Without conditions for the place there is nothing to rate a replacement by.
      if (masks_empty(masks[pos])) continue;
      r |= try_substitution(plan, side, pos, masks[pos]);
    }
  }
  return r;
}

// Gives each starter a value in which lower means more in need of a rest. A value of 100 keeps a
// place out of the search: for players who cannot be changed and for role 0, the role that the
// keeper refill rates for.
void starter_stamina_need(int side, const ManagerPlan& plan, std::int32_t values[kManagerPositions]) {
  const LineupCopy& w = state(side).working;
  for (int pos = 0; pos < kStarterCount; ++pos) {
    const std::uint8_t slot = w.slots[pos];
    if (!player_free_for_change(side, slot) || w.role[pos] == 0) {
      values[pos] = kFullStamina;
      continue;
    }
    const SquadPlayer& p = squad(side, slot);
    std::int32_t v = stamina_percent(p);
    const int f = fatigue_value(p);
    // A player whose fatigue value is above the side's average gets a bonus. With value 2 and an
    // average of 1 he gains 8, so a stamina of 30 counts as 38 and stays above the threshold of 35
    // at care 0.
    if (plan.fatigue_care() <= 2 && state(side).fatigue_average < f) v += 2 * f * f;
    values[pos] = std::min<std::int32_t>(v, kFullStamina);
  }
}

// Replaces the most tired starters one after another until nobody is at or below the threshold or
// only the reserve is left. Returns 1 when at least one request was queued.
int stamina_substitutions(int side, const ManagerPlan& plan) {
  if (g_match_frame.period == kFirstPeriod) return 0;
  const int k = change_reserve(plan, side, kReserveMinutesStamina, kSubChanceStamina);
  if (k < 0) return 0;
  // Higher fatigue care lowers the threshold: a player at 30 percent is due at care 0, where it is
  // 35, but not at care 2, where it is 29.
  const int threshold = kStaminaSubThreshold[std::min<int>(plan.fatigue_care(), kTopChangeLevel)];
  std::int32_t values[kManagerPositions];
  starter_stamina_need(side, plan, values);
  bool queued = false;
  // Each pass sets one value to 100 and each success uses a substitution,
  // so the passes are bounded; the guard only keeps a bad record finite.
  for (int guard = 0; guard < kManagerLineupSlots * 2; ++guard) {
    int p = 0;
    for (int pos = 1; pos < kStarterCount; ++pos)
      if (values[pos] < values[p]) p = pos;
    if (values[p] > threshold) break;
    RoleMasks masks[kManagerPositions];
    working_lineup_masks(side, plan, masks);
    if (!masks_empty(masks[p]) && try_substitution(plan, side, p, masks[p])) {
      queued = true;
      // A chain may have moved another player into this place, so the values are read again from
      // the changed line-up.
      starter_stamina_need(side, plan, values);
    }
    // Set after both success and failure; otherwise the same place would be the lowest again in
    // the next pass.
    values[p] = kFullStamina;
    if (k >= free_substitutions(side)) break;
  }
  // Only a plan with a stamina change gets the shorter wait. A plan without one keeps the interval
  // that manager_turn set.
  if (queued) state(side).replan_interval = kReplanAfterStamina;
  return queued ? 1 : 0;
}


// ---- the team sheet

void check_team_sheet_for_side(int side) {
  if (g_match_settings.play_mode == kPlayModeDrills && (side & 1) == 1) return;
  TeamSheet& sh = sheet(side);
  LeaderRequest request;
  request.leader = sh.takers[kLeaderByte];
  for (int i = 0; i < kLineupPlaces; ++i) {
    request.slots[i] = sh.line_up[static_cast<std::size_t>(i)];
    const SquadPlayer& p = squad(side, static_cast<std::uint8_t>(i));
    // A blocked player counts as available here, unlike in read_lineup_work, so a leader who is
    // off for a while does not lose his post through this test.
    request.available[i] = p.on_sheet || p.blocked ? 1 : 0;
    request.abilities[i] = p.ability;
  }
  const std::uint8_t leader = choose_leader(request);
  // An unchanged leader ends the check, so the line-up is reported as changed only when it did
  // change.
  if (leader == sh.takers[kLeaderByte]) return;
  sh.takers[kLeaderByte] = leader;
  note_lineup_changed();
}

// ---- the manager's mood: substitutions by form and by the opponents' play

namespace {

// By change level 0..4.
constexpr std::uint8_t kSubChanceChange[5] = {60, 70, 80, 90, 95};
// Read like the stamina rows. At level 0 and minute 62 only the 65 is not yet passed, so one
// substitution is held back.
constexpr std::uint8_t kReserveMinutesPerformance[5][7] = {{65, 60, 50, 45, 40, 35, 30},
                                                           {65, 55, 45, 35, 30, 25, 20},
                                                           {60, 50, 40, 35, 30, 25, 20},
                                                           {55, 45, 35, 30, 25, 20, 15},
                                                           {50, 40, 35, 30, 20, 15, 10}};
constexpr std::uint8_t kReserveMinutesOpponent[5][7] = {{65, 60, 50, 45, 40, 35, 30},
                                                        {65, 55, 45, 40, 35, 30, 25},
                                                        {60, 50, 40, 35, 30, 25, 20},
                                                        {55, 45, 35, 30, 25, 20, 15},
                                                        {50, 40, 35, 30, 25, 20, 15}};
constexpr int kRegularMinutes = 90;
// A form score at or below this marks a player for replacing.
constexpr std::int32_t kPoorForm = -20;
// Lies above the poor-form mark, so in the sorted list such entries fall behind the real
// candidates and end the loop.
constexpr std::int32_t kNoCandidate = 127;
// The match option byte from which forwards in poor form are replaced.
constexpr std::uint8_t kForwardOption = 1;

// The masks a class is judged by when its weakest player is sought.
constexpr RoleMasks kChangeMasks[kPositionClasses] = {
    {{0, condition_bits({24}), 0}},
    {{0, condition_bits({19}), 0}},
    {{0, condition_bits({19}), 0}},
    {{0, condition_bits({19}), 0}},
    {{0, condition_bits({1, 4, 19}), condition_bits({1, 4})}},
    {{0, condition_bits({8, 19, 23}), 0}},
    {{0, condition_bits({1, 4, 19}), condition_bits({9, 10, 11})}},
    {{0, condition_bits({8, 23}), condition_bits({8, 11})}},
    {{0, 0, condition_bits({9, 10, 11})}},
    {{0, 0, condition_bits({8, 11})}},
    {{0, 0, condition_bits({9, 10})}},
    {{0, 0, condition_bits({4, 8, 11, 12, 16})}},
    {{0, 0, condition_bits({12})}},
};

// Adds 1, 4 or 9 points for a fatigue value of 1, 2 or 3 above the side's average, if the care is
// at most 2. Points of -24 with value 3 become -15 and no longer count as poor form.
std::int32_t fatigue_bonus(const ManagerPlan& plan, int side, const SquadPlayer& p) {
  const int v = fatigue_value(p);
  return plan.fatigue_care() <= 2 && state(side).fatigue_average < v ? v * v : 0;
}

bool working_starter_substituted(int side, int pos) { return squad(side, working_slot(side, pos)).substituted != 0; }

// The goals a rule entry's target asks for: a the side's target (unset:
// 32767), b the other value; no_target the answer when a is unset.
std::int32_t target_goals_needed(std::int32_t g, std::int32_t o, std::int32_t a, std::int32_t b, std::int32_t no_target) {
  // The target is met with goals to spare or exactly. For a target of 2 to 1 and a score of 3 to 1
  // this gives 1 - 2 = -1.
  if (g >= a && g - o >= a - b) return a - b - g + o;
  // The lead is larger than asked but the own goals are still too few. For a target of 3 to 2 and
  // a score of 2 to 0 this gives 1 - 2 + 1 = 0.
  if (g - o > a - b) return a - b - g + o + 1;
  if (a == kNoGoalTarget) return no_target;
  // One more is needed while the own goals are below the target: at 0 to 0 a target of 2 to 1
  // gives 1 + 1 = 2.
  return a - b - g + o + (g < a ? 1 : 0);
}

// The rule entry the manager reads.
constexpr int kCurrentRuleEntry = 0;

}  // namespace

// Counts the goals the side still needs, which is the scale manager_mood works on. Without special
// rules it is the number needed to lead: 1 at a level score, 2 when one goal behind, 0 when one
// goal ahead.
std::int32_t goals_needed(int side) {
  const std::int32_t g = team_score(side & 1, 0), o = team_score((side & 1) ^ 1, 0);
  std::int32_t r = o - g + 1;
  const std::uint8_t kind = match_rules_kind();
  if (kind == 1) {
    const bool second_on = match_rule_value(side & 1, kCurrentRuleEntry) != 0;
    r = target_goals_needed(g, o, match_rule_a_bound(side & 1, kCurrentRuleEntry, 0),
                            match_rule_a_bound(side & 1, kCurrentRuleEntry, 1), second_on ? kNoGoalTarget : o - g + 1);
    // When the second bound applies its result replaces the first one, and an unset target then
    // gives kNoGoalTarget instead of the plain count.
    if (second_on)
      r = target_goals_needed(g, o, match_rule_b_bound(side & 1, kCurrentRuleEntry, 0),
                              match_rule_b_bound(side & 1, kCurrentRuleEntry, 1), kNoGoalTarget);
  } else if (kind == 2 && handicap_flag() != 0) {
    // Adds the handicap goals to both scores, so the difference is that of the totals.
    const std::int32_t d = o + side_handicap_goals((side & 1) ^ 1) - g - side_handicap_goals(side & 1);
    if (d != 0 || !handicap_tie_flag()) {
      r = d + 1;
    } else {
      const std::int32_t h0 = side_handicap_goals(0);
      // At equal totals both sides compare the same two numbers, the handicap goals of side 0 and
      // the score of side 1. With 1 against 0, side 0 needs nothing and side 1 needs one goal;
      // when they are equal too, both need one.
      const bool ahead = (side & 1) == 0 ? h0 - o > 0 : g - h0 > 0;
      r = ahead ? 0 : 1;
    }
  }
  // A side that is not in front needs at least enough goals to lead when this option is on. At 0
  // to 1 a result of 1 is raised to 2.
  if (g - o <= 0 && match_rule_option_on() && r <= o - g) r = o - g + 1;
  return r;
}

// Turns the goals needed, the minutes left of ninety and the plan's two biases into the code that
// mood_changes carries out. 0 asks for no change, 1 and 2 for substitutions only, 3 and 4 for a
// change of shape before them.
int manager_mood(int side, const ManagerPlan& plan) {
  const std::int32_t left = kRegularMinutes - match_minute();
  const std::int32_t n = goals_needed(side);
  const int A = plan.attack_bias(), D = plan.defence_bias();
  const bool opt = match_rule_option_on() != 0;
  const bool kind2_counts = match_rules_kind() == 2 && !(handicap_enabled() && handicap_flag() == 0);
  const int R = kind2_counts ? 1 : match_rule_value(side & 1, kCurrentRuleEntry);
  const bool rules = match_rules_kind() != 0;
  if (n == kNoGoalTarget) return left < 15 ? 3 : 1;
  if (n >= 5) {
    if (D > 2 && A < 2 && R == 0 && !opt) return 2;
    return left < 60 ? 3 : 1;
  }
  if (n >= 3) {
    if (R == 0 && A < 4 && !opt) return left < 15 && A >= 2 && rules ? 3 : 1;
    return left < (n == 3 ? 35 : 45) ? 3 : 1;
  }
  if (n == 2) {
    // One goal behind at minute 75 leaves 15 minutes: a cautious side with nothing else at stake
    // gets 1, others get 3 under match rules. At minute 60 the answer is 1, at minute 50 it is 0.
    if (left < 20) {
      if (A < 2 && R == 0 && !opt) return 1;
      return rules ? 3 : 1;
    }
    return left <= 37 ? 1 : 0;
  }
  if (n == 1) {
    // A level score at minute 55 asks for nothing and at minute 70 for 1. From minute 76 on it is
    // 3 if the attack bias is at least 2 and a rule value or the option is set, else 1.
    if (left > 30) return 0;
    if (left >= 15) return 1;
    return (R != 0 || opt) && A >= 2 ? 3 : 1;
  }
  if (n == 0) {
    // Tested before the defence bias, so a side with both biases high still works on its own play
    // in the middle of the match and protects the lead only near the end.
    if (A > 2 && left >= 10 && left <= 45) return 1;
    if (D >= 4) return left < 10 ? 4 : 2;
    if (left >= 10) return 0;
    return D > 2 ? 4 : 2;
  }
  // A lead of two to four goals changes nothing. With five or more only a side of high attack bias
  // goes on making changes.
  if (n >= -3) return 0;
  return A >= 4 ? 1 : 0;
}

// The change of shape comes before the substitutions, so these rate the players for the new roles.
// Stamina changes come last and use what is left.
int mood_changes(const ManagerPlan& plan, int side) {
  int r = 0;
  switch (manager_mood(side, plan)) {
    case 1: r |= own_performance_substitutions(plan, side); break;
    case 2: r |= opponent_based_substitutions(plan, side); break;
    case 3:
      r |= attack_change(plan, side);
      r |= own_performance_substitutions(plan, side);
      break;
    case 4:
      r |= defence_change(plan, side);
      r |= opponent_based_substitutions(plan, side);
      break;
    default: break;
  }
  if (free_substitutions(side) > 0) r |= stamina_substitutions(side, plan);
  return r;
}

// Sorts the side's logged events into attack and defence cells. The grid is cleared first, so
// nothing from an earlier call is added in.
void collect_side_events(SideEventGrid& grid, int side) {
  grid = SideEventGrid{};
  MatchEventRecord events[kSideEventsRead];
  // Keeps the count between 0 and the size of the local array, whatever number the log reports.
  const int n = std::clamp(copy_match_log_entries(side & 1, events, kSideEventsRead), 0, kSideEventsRead);
  for (int i = 0; i < n; ++i) {
    const MatchEventRecord& e = events[i];
    // Events of grade 0 or 1 are left out, except for the kinds 4 and 5, which count at any grade.
    if (e.grade <= 1 && e.kind != 4 && e.kind != 5) continue;
    switch (e.kind) {
      case 2: case 3: case 12: case 15: case 21: case 28: case 31: case 32: case 33:
        // The count rises even when the cell lies outside the grid, so the totals can be larger
        // than the sum of the cells.
        ++grid.attack_count;
        if (e.attack_row < kEventGridRows && e.attack_col < kEventGridColumns) ++grid.attack_cells[e.attack_row][e.attack_col];
        break;
      case 34: case 48: break;
      default:
        ++grid.defence_count;
        if (e.defence_row < kEventGridRows && e.defence_col < kEventGridColumns)
          ++grid.defence_cells[e.defence_row][e.defence_col];
        break;
    }
  }
}

// Lower means worse form. Whoever is not to be replaced for his form gives 0, which lies above the
// poor-form mark and so keeps him out of the search.
std::int32_t poor_form_score(int pos, int side, const ManagerPlan& plan, int cls) {
  if (pos < 0 || pos >= kStarterCount) return 0;
  const std::uint8_t slot = working_slot(side, pos);
  const SquadPlayer& p = squad(side, slot);
  if (!p.on_sheet || p.substituted || place_class(side, pos) != cls || going_off(side, slot)) return 0;
  return player_performance_points(side & 1, slot) + fatigue_bonus(plan, side, p);
}

// Judges each player by the fixed masks of the class and takes the first on ties, while
// weakest_of_classes uses the masks of the line-up and takes the last. Players off the sheet are
// not passed over here, and out_rating is written only when somebody was found.
int weakest_in_class(const ManagerPlan& plan, int side, int cls, std::int32_t* out_rating) {
  if (cls < 0 || cls >= kPositionClasses) return -1;
  int weakest = -1;
  std::int32_t lowest = 0;
  for (int pos = 0; pos < kStarterCount; ++pos) {
    if (place_class(side, pos) != cls) continue;
    const std::int32_t r = refill_rating(plan, side, pos, state(side).working.role[pos], kChangeMasks[cls]);
    if (weakest < 0 || r < lowest) weakest = pos, lowest = r;
  }
  if (weakest >= 0 && out_rating) *out_rating = lowest;
  return weakest;
}

namespace {

// The working starter whose form score (in his own class) is lowest, at or
// below the poor-form mark and not substituted; the first on ties; -1 none.
template <typename Admit>
int poorest_form(const ManagerPlan& plan, int side, Admit admit) {
  int best = -1;
  // Starting one above the mark makes the comparison accept exactly -20 and below, but not -19.
  std::int32_t lowest = kPoorForm + 1;
  for (int pos = 0; pos < kStarterCount; ++pos) {
    if (!admit(pos) || working_starter_substituted(side, pos)) continue;
    const std::int32_t s = poor_form_score(pos, side, plan, place_class(side, pos));
    if (s < lowest) best = pos, lowest = s;
  }
  return best;
}

}  // namespace

// Looks for three reasons to replace a player in poor form: deep defending, one flank under
// pressure, and a forward out of form. Each is tried once, so at most three requests come from one
// call.
int own_performance_substitutions(const ManagerPlan& plan, int side) {
  const int k = change_reserve(plan, side, kReserveMinutesPerformance, kSubChanceChange);
  if (k < 0) return 0;
  SideEventGrid grid;
  collect_side_events(grid, side);
  const int total = grid.attack_count + grid.defence_count;
  int queued = 0;
  // Each substitution that leaves no more than the reserve free ends the
  // routine.
  auto substitute = [&](int pos, const RoleMasks& masks) {
    if (pos < 0 || !try_substitution(plan, side, pos, masks)) return false;
    queued = 1;
    // True means that the reserve is reached and the caller should stop. A failed attempt gives
    // false, and the next reason is tried.
    return free_substitutions(side) <= k;
  };
  // Too much defending deep in the own half: the midfielder in worst form.
  int deep = 0;
  for (int row = 0; row < 4; ++row)
    for (int col = 0; col < kEventGridColumns; ++col) deep += grid.defence_cells[row][col];
  // The four lowest rows must hold more than half of all events: of 30 events at least 16.
  if (deep > total / 2) {
    const int pos = poorest_form(plan, side, [&](int q) {
      const int c = place_class(side, q);
      return c >= 5 && c <= 8;
    });
    if (substitute(pos, {{0, 0, condition_bits({3, 8, 23})}})) return 1;
  }
  // Too much defending on one flank: the left-sided player in worst form.
  int col0 = 0, col5 = 0;
  for (int row = 0; row < kEventGridRows; ++row) {
    col0 += grid.defence_cells[row][0];
    col5 += grid.defence_cells[row][kEventGridColumns - 1];
  }
  // The first column must hold at least as much as the last one and more than a quarter of all
  // events: of 30 at least 8, as 30 / 4 is 7.
  if (col5 <= col0 && col0 > total / 4) {
    const int pos = poorest_form(plan, side, [&](int q) {
      const std::uint8_t role = state(side).working.role[q];
      return role == 8 || role == 15 || role == 22 || role == 29;
    });
    if (substitute(pos, {{0, condition_bits({9, 10, 11}), condition_bits({3})}})) return 1;
  }
  if (match_option_byte() >= kForwardOption) {
    const int pos = poorest_form(plan, side, [&](int q) {
      const int c = place_class(side, q);
      return c >= 9 && c <= 12;
    });
    if (pos >= 0) {
      const int c = place_class(side, pos);
      const RoleMasks masks = c == 9    ? RoleMasks{{0, condition_bits({8, 11}), 0}}
                              : c == 11 ? RoleMasks{{0, condition_bits({8, 11, 12}), 0}}
                                        : RoleMasks{{0, condition_bits({12}), 0}};
      if (substitute(pos, masks)) return 1;
    }
  }
  return queued;
}

namespace {

constexpr int kNoBand = -1;

// The share of defending among a band's events, 100 when it has none.
int defence_share(int defence, int attack) { return defence + attack == 0 ? 100 : 100 * defence / (defence + attack); }

// The lateral band where the opponents defend least (0 left .. 3 right),
// kNoBand when no band stands out.
int weakest_band(const SideEventGrid& grid) {
  auto share = [&](int first_row, int first_col, int last_col) {
    int d = 0, a = 0;
    for (int row = first_row; row < kEventGridRows; ++row)
      for (int col = first_col; col <= last_col; ++col) d += grid.defence_cells[row][col], a += grid.attack_cells[row][col];
    return defence_share(d, a);
  };
  // The two middle bands leave out row 0, the two outer ones take in all rows. The bands are
  // numbered against the columns: the last column is band 0 and the first is band 3.
  const int q5 = share(0, 5, 5), q34 = share(1, 3, 4), q12 = share(1, 1, 2), q0 = share(0, 0, 0);
  const int q5c = std::min(q5, 100);
  // Each test is strict, so ties pass on to a lower band. Shares of 40, 30, 30 and 50 from the
  // first column to the last give band 1, not 2.
  if (q0 < std::min({q5, q34, q12})) return 3;
  if (q12 < std::min(q34, q5c)) return 2;
  if (q34 < q5c) return 1;
  return q5 == 100 ? kNoBand : 0;
}

// The weight says how much a role has to do with the band: 2 at its centre, 1 beside it, 0
// elsewhere. It multiplies a negative form score, so a higher weight moves a player up in the
// list.
int band_role_weight(int band, std::uint8_t role) {
  auto in = [role](std::initializer_list<int> roles) {
    for (int r : roles)
      if (r == role) return true;
    return false;
  };
  switch (band) {
    case 0: return in({2, 8, 11, 15, 18, 22}) ? 2 : in({10, 17}) ? 1 : 0;
    case 1: return in({2, 8, 11, 12, 15, 18, 19, 22}) ? 1 : in({10, 17}) ? 2 : 0;
    case 2: return in({6, 9, 12, 13, 16, 19, 20, 23}) ? 1 : in({14, 21}) ? 2 : 0;
    case 3: return in({6, 9, 13, 16, 20, 23}) ? 2 : in({14, 21}) ? 1 : 0;
    default: return 0;
  }
}

}  // namespace

int opponent_based_substitutions(const ManagerPlan& plan, int side) {
  const int k = change_reserve(plan, side, kReserveMinutesOpponent, kSubChanceChange);
  if (k < 0) return 0;
  SideEventGrid grid;
  // Reads the events of the other side, since it is their defending that shows where they are
  // weak.
  collect_side_events(grid, side ^ 1);
  const int band = weakest_band(grid);
  if (band == kNoBand) return 0;
  struct Entry {
    std::int32_t value;
    int pos;
  };
  Entry entries[kStarterCount];
  for (int pos = 0; pos < kStarterCount; ++pos) {
    entries[pos] = {kNoCandidate, pos};
    const SquadPlayer& p = squad(side, working_slot(side, pos));
    // Written without a division: a player with more than 80 percent of his stamina is passed over
    // however poor his form is.
    if (!p.on_sheet || static_cast<std::int64_t>(p.stamina) * 5 > static_cast<std::int64_t>(p.max_stamina) * 4) continue;
    const std::int32_t s = player_performance_points(side & 1, working_slot(side, pos)) + fatigue_bonus(plan, side, p);
    // A score of -20 with weight 2 gives -40 and comes before -25 with weight 1. Weight 0 gives 0,
    // which is above the mark and rules the player out.
    if (s < kPoorForm + 1) entries[pos].value = band_role_weight(band, state(side).working.role[pos]) * s;
  }
  std::stable_sort(std::begin(entries), std::end(entries), [](const Entry& a, const Entry& b) { return a.value < b.value; });
  int queued = 0;
  for (const Entry& e : entries) {
    // The list is sorted, so the first value above the mark ends the search. The reserve is tested
    // before each attempt.
    if (e.value > kPoorForm || k >= free_substitutions(side)) break;
    if (try_substitution(plan, side, e.pos, {{0, 0, condition_bits({19})}})) queued = 1;
  }
  return queued;
}

// ---- position changes

namespace {

constexpr int kMiddleWidth = 52;
// By change level 0..4.
constexpr std::uint8_t kTacticChangeChances[5] = {60, 70, 80, 90, 95};

// What a player takes on when he is moved to a class: its standard role, depth and mentality byte.
// Classes without a row in the table cannot be a target.
struct ClassMoveTarget {
  int cls;
  std::uint8_t role, depth, extra;
};
constexpr ClassMoveTarget kClassMoves[] = {
    {3, 3, 9, 0}, {5, 12, 18, 0}, {7, 19, 26, 1}, {9, 26, 34, 1}, {12, 38, 43, 2}};

constexpr int kDefenceLine = 1;
constexpr int kCentreForwardClass = 12;

bool has_class(int side, int cls) {
  for (int q = 1; q < kStarterCount; ++q)
    if (place_class(side, q) == cls) return true;
  return false;
}

// The keeper place has neither width nor depth, so position 1 is entry 0. Calling this or depth_of
// with position 0 would read before the array.
std::uint8_t& width_of(int side, int pos) { return state(side).working.width[pos - 1]; }
std::uint8_t& depth_of(int side, int pos) { return state(side).working.depth[pos - 1]; }

// Only pulls a position back and leaves one that is already deeper alone.
void cap_depth(int side, int pos, int depth) {
  if (depth_of(side, pos) > depth) depth_of(side, pos) = static_cast<std::uint8_t>(depth);
}

// Positions 1..10 that pass the test, by depth byte, the deepest first
// (equal depths in position order); the count.
template <typename Admit>
int positions_by_depth(int side, int out[kStarterCount], Admit admit) {
  int n = 0;
  for (int q = 1; q < kStarterCount; ++q)
    if (admit(q)) out[n++] = q;
  // The stable sort keeps equal depths in position order, so the same formation gives the same
  // result each time.
  std::stable_sort(out, out + n, [&](int a, int b) { return depth_of(side, a) < depth_of(side, b); });
  return n;
}

// Undoes a half-made change of shape by loading the sheet again, and gives the 0 that the caller
// returns.
int reload_and_fail(int side) {
  load_working_copy(side);
  return 0;
}

bool change_drawn(const ManagerPlan& plan) {
  return match_random_below(100) < kTacticChangeChances[change_level(plan)];
}

int count_class(int side, int cls) {
  int n = 0;
  for (int q = 1; q < kStarterCount; ++q) n += place_class(side, q) == cls ? 1 : 0;
  return n;
}

int role_fit_at(int side, int pos) {
  return role_fit_level(squad(side, working_slot(side, pos)).ability, state(side).working.role[pos]);
}

RoleMasks class_masks(int side, int pos) { return kChangeMasks[place_class(side, pos)]; }

}  // namespace

// Puts a position into the defence with a given role and width. The depth is cut to 9 but not
// raised, and run flags and mentality byte are cleared, as those of the old role no longer fit.
void set_working_position(int side, int pos, std::uint8_t role, std::uint8_t width) {
  if (pos < 1 || pos >= kStarterCount) return;
  LineupCopy& w = state(side).working;
  w.role[pos] = role;
  w.width[pos - 1] = width;
  if (w.depth[pos - 1] > 9) w.depth[pos - 1] = 9;
  w.flags[pos] = 0;
  w.extra[pos] = 0;
  state(side).formation_changed = 1;
}

int line_count_delta(int side, int line) {
  if (line == 0) return 0;
  int delta = 0;
  for (int q = 1; q < kStarterCount; ++q) {
    delta += role_line(state(side).working.role[q]) == line ? 1 : 0;
    delta -= role_line(g_team_managers.start_roles[side & 1][q]) == line ? 1 : 0;
  }
  return delta;
}

// Moves a position to the standard role of another class and spreads those already there to make
// room. The steps that return 0 come before the first write, so a refusal leaves the working copy
// as it was.
int change_player_class(const ManagerPlan& plan, int side, int pos, int cls) {
  if (pos < 1 || pos >= kStarterCount || place_class(side, pos) == cls) return 0;
  const ClassMoveTarget* move = nullptr;
  for (const ClassMoveTarget& m : kClassMoves)
    if (m.cls == cls) move = &m;
  if (!move) return 0;
  LineupCopy& w = state(side).working;
  int same[kStarterCount];
  int n = 0;
  for (int q = 1; q < kStarterCount; ++q)
    if (place_class(side, q) == cls) same[n++] = q;
  // Those already in the class may stand at most 2 ahead of the newcomer's depth, which keeps the
  // new line fairly flat.
  const int cap = move->depth + 2;
  const bool wings = has_class(side, 10);
  if (n == 0) {
    width_of(side, pos) = kMiddleWidth;
  } else if (n == 1) {
    // The pairs lie evenly about the middle of 52: 61 and 43 are 9 away from it, 63 and 41 are 11,
    // 70 and 34 are 18, 66 and 38 are 14.
    int existing = 61, moved = 43;
    if (cls == 3) existing = 63, moved = 41;
    else if (cls == 9) existing = 70, moved = 34;
    else if (cls == kCentreForwardClass && !wings) existing = 66, moved = 38;
    width_of(side, same[0]) = static_cast<std::uint8_t>(existing);
    width_of(side, pos) = static_cast<std::uint8_t>(moved);
    cap_depth(side, same[0], cap);
  } else if (n == 2) {
    int left = 32, right = 72;
    if (cls != 3 && cls != kCentreForwardClass) {
      const bool wide = has_class(side, 6) || has_class(side, 8);
      left = wide ? 27 : 40;
      right = wide ? 77 : 64;
    }
    auto own_rating = [&](int q) { return rate_player_in_role_full(plan, squad(side, w.slots[q]).ability, w.role[q]); };
    const std::int32_t ra = own_rating(same[0]), rb = own_rating(same[1]);
    if (ra <= 0 && rb <= 0) return 0;
    // The better of the two takes the middle, the first one on equal ratings. The other keeps to
    // his side and the newcomer gets the free one.
    const int middle = rb > ra ? same[1] : same[0];
    const int other = middle == same[0] ? same[1] : same[0];
    const bool other_left = width_of(side, other) < kMiddleWidth;
    width_of(side, middle) = kMiddleWidth;
    cap_depth(side, middle, cap);
    width_of(side, other) = static_cast<std::uint8_t>(other_left ? left : right);
    width_of(side, pos) = static_cast<std::uint8_t>(other_left ? right : left);
  } else if (n == 3) {
    static constexpr std::uint8_t kBackFour[4] = {19, 41, 63, 85};
    static constexpr std::uint8_t kOtherFour[4] = {27, 43, 61, 77};
    const std::uint8_t* widths = cls == 3 ? kBackFour : kOtherFour;
    int narrow = same[0], wide = same[0];
    for (int i = 1; i < 3; ++i) {
      if (width_of(side, same[i]) < width_of(side, narrow)) narrow = same[i];
      if (width_of(side, same[i]) > width_of(side, wide)) wide = same[i];
    }
    // Happens only when all three widths are equal. Without it two roles in the spread would fall
    // on the same position and one width would stay unset.
    if (narrow == wide) wide = same[2];
    int last = same[0];
    for (int i = 0; i < 3; ++i)
      if (same[i] != narrow && same[i] != wide) last = same[i];
    width_of(side, narrow) = widths[1];
    width_of(side, wide) = widths[2];
    cap_depth(side, narrow, cap);
    cap_depth(side, wide, cap);
    width_of(side, last) = widths[0];
    width_of(side, pos) = widths[3];
  } else {
    return 0;
  }
  // A second or third centre forward needs room, so the wingers move out: 24 and 80 beside two, 19
  // and 85 beside three.
  if (cls == kCentreForwardClass && wings && (n == 1 || n == 2)) {
    for (int q = 1; q < kStarterCount; ++q) {
      if (w.role[q] == 29) width_of(side, q) = n == 1 ? 24 : 19;
      if (w.role[q] == 30) width_of(side, q) = n == 1 ? 80 : 85;
    }
  }
  w.role[pos] = move->role;
  depth_of(side, pos) = move->depth;
  w.flags[pos] = 0;
  w.extra[pos] = move->extra;
  // Comes after the widths are set, because the roles are dealt out again from roles and widths
  // together.
  reassign_side_roles(w.role, w.width);
  state(side).formation_changed = 1;
  return 1;
}

// Gives up a defender or midfielder for one more centre forward. The change is kept only when the
// man there fits the role or a substitute can be queued for him; otherwise the sheet is loaded
// again.
int attack_change(const ManagerPlan& plan, int side) {
  // The delta is tested before the draw, so a side that already has an extra forward uses no
  // random number here.
  if (line_count_delta(side, 3) >= 1 || !change_drawn(plan)) return 0;
  LineupCopy& w = state(side).working;
  int d = 0, a = 0;
  for (int q = 0; q < kStarterCount; ++q) {
    if (!starter_on_sheet(side, q)) continue;
    d += place_line(side, q) == kDefenceLine ? 1 : 0;
    a += place_line(side, q) == kAttackLine ? 1 : 0;
  }
  if (a >= 4) return 0;
  int p = -1;
  int order[kStarterCount];
  if (d >= 5) {
    std::int32_t unused = 0;
    p = weakest_in_class(plan, side, kLastCentreBackClass, &unused);
    if (p >= 0) {
      // The weakest centre back may suit a wide place better than its
      // player: they change places.
      constexpr RoleMasks kWide = {{0, condition_bits({1, 4, 19}), condition_bits({1, 4})}};
      for (int q = 1; q < kStarterCount; ++q) {
        if (place_class(side, q) != kWideBackClass) continue;
        const std::int32_t mover = refill_rating(plan, side, p, w.role[q], kWide);
        const std::int32_t holder = refill_rating(plan, side, q, w.role[q], kWide);
        // The place p stays the one that will be moved up. After the swap it holds the former wide
        // back, so he goes forward and the centre back stays in the defence.
        if (holder < mover) {
          swap_working(side, p, q);
          break;
        }
      }
      const int n = positions_by_depth(side, order, [&](int q) {
        const int c = place_class(side, q);
        return q != p && c >= 1 && c <= kLastCentreBackClass;
      });
      if (n < 2) return reload_and_fail(side);
      // Together with the wide backs at 19 and 85 this makes a back four at even gaps of 22: 19,
      // 41, 63 and 85.
      set_working_position(side, order[0], 1, 41);
      set_working_position(side, order[1], 7, 63);
      for (int q = 1; q < kStarterCount; ++q) {
        if (q == p) continue;
        if (w.role[q] == kLeftBackRole) width_of(side, q) = 19;
        if (w.role[q] == kRightBackRole) width_of(side, q) = 85;
      }
    } else {
      p = weakest_midfielder(plan, side);
      if (p < 0) return reload_and_fail(side);
    }
  } else if (d < 4) {
    p = weakest_midfielder(plan, side);
    if (p < 0) return reload_and_fail(side);
  } else {
    constexpr RoleMasks kCentreBack = {{0, condition_bits({19}), 0}};
    std::int32_t lowest = 0;
    for (int q = 1; q < kStarterCount; ++q) {
      if (place_line(side, q) != kDefenceLine) continue;
      // With four at the back each defender, wide backs included, is rated as a centre back, as
      // the three who stay will form a central line.
      const std::int32_t r = refill_rating(plan, side, q, kCentreBackRole, kCentreBack);
      if (p < 0 || r < lowest) p = q, lowest = r;
    }
    if (p >= 0) {
      for (int q = 1; q < kStarterCount; ++q) {
        if (!can_play_position(squad(side, w.slots[q]).ability, 6)) continue;
        if (w.role[q] == 22) w.role[q] = 15;
        else if (w.role[q] == 23) w.role[q] = 16;
      }
      const int n = positions_by_depth(side, order, [&](int q) { return q != p && place_line(side, q) == kDefenceLine; });
      static constexpr std::uint8_t kRoles[3] = {1, 3, 7};
      static constexpr std::uint8_t kWidths[3] = {32, 52, 72};
      // The remaining defenders become a back three at 32, 52 and 72, handed out from the deepest
      // on.
      for (int i = 0; i < n && i < 3; ++i) set_working_position(side, order[i], kRoles[i], kWidths[i]);
      reassign_side_roles(w.role, w.width);
    } else {
      p = weakest_midfielder(plan, side);
      if (p < 0) return reload_and_fail(side);
    }
  }
  // Fails when the class is full with four or has no room by its own rules. The defence has been
  // rearranged by then, so the whole copy is loaded again.
  if (!change_player_class(plan, side, p, kCentreForwardClass)) return reload_and_fail(side);
  if (role_fit_at(side, p) >= 9) return 1;
  if (try_substitution(plan, side, p, {{0, 0, condition_bits({12})}})) return 1;
  return reload_and_fail(side);
}

// Strengthens the defence in one of three ways: a forward fills an empty back place, the wide
// midfielders drop to make a back five, or a forward joins the midfield. The positions touched are
// marked, and the second half looks for a better man for each.
int defence_change(const ManagerPlan& plan, int side) {
  // Refused when the side already has more defenders than at the start or fewer forwards, so the
  // same step back is not taken twice.
  if (line_count_delta(side, 1) >= 1 || line_count_delta(side, 3) < 0) return 0;
  if (!change_drawn(plan)) return 0;
  LineupCopy& w = state(side).working;
  const int n3 = count_class(side, 3), n4 = count_class(side, 4), n5 = count_class(side, 5), n7 = count_class(side, 7),
            n9 = count_class(side, 9), n68 = count_class(side, 6) + count_class(side, 8);
  bool marked[kStarterCount] = {};
  // The last centre back's place left empty, else the last wide back's.
  int vacated = -1;
  for (int cls : {kLastCentreBackClass, kWideBackClass}) {
    for (int q = kStarterCount - 1; q >= 1 && vacated < 0; --q)
      if (place_class(side, q) == cls && !starter_on_sheet(side, q)) vacated = q;
    if (vacated >= 0) break;
  }
  if (vacated >= 0) {
    // The one who is moved comes from the forwards first and from the midfield only if they cannot
    // spare anyone.
    int p = weakest_forward(plan, side);
    if (p < 0) p = weakest_for_attack_change(plan, side);
    if (p < 0) return 0;
    swap_working(side, p, vacated);
    state(side).formation_changed = 1;
    marked[vacated] = true;
  } else if (n3 <= 3 && n4 == 0 && n68 >= 1 && n5 + n7 + n9 > 2) {
    // The wide midfielders drop to wide backs, the centre backs spread.
    for (int q = 1; q < kStarterCount; ++q) {
      const std::uint8_t role = w.role[q];
      const bool left = role == 15 || role == 22, right = role == 16 || role == 23;
      if (!left && !right) continue;
      w.role[q] = left ? kLeftBackRole : kRightBackRole;
      // Three centre backs leave the wide backs at 19 and 85; with fewer they stand at 17 and 87.
      // Both pairs lie evenly about the middle.
      width_of(side, q) = static_cast<std::uint8_t>(left ? (n3 == 3 ? 19 : 17) : (n3 == 3 ? 85 : 87));
      depth_of(side, q) = 11;
      w.flags[q] = 0;
      w.extra[q] = 1;
      marked[q] = true;
      state(side).formation_changed = 1;
    }
    int order[kStarterCount];
    const int n = positions_by_depth(side, order, [&](int q) {
      const int c = place_class(side, q);
      return c >= 1 && c <= kLastCentreBackClass;
    });
    if (n < 3) return reload_and_fail(side);
    // The middle defender keeps his role when it is of class 1 or 2 and otherwise becomes a plain
    // centre back. It is read before the calls below rewrite the roles.
    const std::uint8_t middle_role =
        place_class(side, order[1]) == 1 || place_class(side, order[1]) == 2 ? w.role[order[1]] : kCentreBackRole;
    set_working_position(side, order[0], 1, 32);
    set_working_position(side, order[1], middle_role, 52);
    set_working_position(side, order[2], 7, 72);
    reassign_side_roles(w.role, w.width);
  } else {
    int p = weakest_forward(plan, side);
    if (p < 0) p = weakest_for_attack_change(plan, side);
    if (p < 0) return 0;
    int target = 5;
    // A midfield made up of just three players of class 7 gets a fourth of the same kind.
    // Otherwise the forward joins class 5, unless that already has three.
    if (n7 == 3 && n5 + n7 + n9 + n68 == 3) target = 7;
    else if (n5 > 2) return 0;
    if (change_player_class(plan, side, p, target)) marked[p] = true;
  }
  bool any = false;
  for (int m = 1; m < kStarterCount; ++m) {
    if (!marked[m]) continue;
    any = true;
    // A marked player who fits his new role fully needs no swap and no substitute.
    if (role_fit_at(side, m) == 9) continue;
    // The team-mate whose place suits the marked player best takes his.
    int k = -1;
    std::int32_t best = 0;
    for (int q = 0; q < kStarterCount; ++q) {
      const std::int32_t r = refill_rating(plan, side, m, w.role[q], class_masks(side, q));
      if (k < 0 || r > best) k = q, best = r;
    }
    // He moves only if he would do better at that place than its holder does now. When his own
    // place suits him best, the test compares him with himself and fails, so he goes on to the
    // substitution.
    if (k >= 0 && best > 0 && best > refill_rating(plan, side, k, w.role[k], class_masks(side, k))) {
      swap_working(side, m, k);
      continue;
    }
    // The result is not looked at: unlike in attack_change, the new shape stays even when no
    // substitute can be had.
    if (free_substitutions(side) > 0) try_substitution(plan, side, m, class_masks(side, m));
  }
  // Nothing was marked, so no position took up a new task and the working copy goes back to the
  // sheet.
  if (!any) return reload_and_fail(side);
  return 1;
}
