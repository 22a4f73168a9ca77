/*
 * Spreads the computer's periodic analyses over two repeating cycles of the match frame counter,
 * each on its own slot. run_decision_schedule lowers both sides' countdowns on every call, then
 * asks slot_runs which analyses are due. The two run-count functions turn a number of 60 Hz runs
 * into the runs that take equally long here.
 */
#include "match/ai/decisions/decision_schedule.h"

#include "match/ai/decisions/computer_decisions.h"
#include "match/ai/decisions/zone_grid.h"
#include "match/ai/tactics/team_analysis.h"
#include "match/core/active_player_pair.h"
#include "match/core/match_frame.h"
#include "match/core/match_player.h"
#include "match/core/sim_rate.h"
#include "match/motion/motion_geometry.h"

namespace {

// The slots of the two schedules, in 60 Hz frames of their cycles.
constexpr int kInPlayPeriod = 20, kAlwaysPeriod = 10;
constexpr int kThreatSlot = 0, kOpenWaySlot = 2, kTurnedAwaySlot = 3, kZoneGridSlot = 6;
constexpr std::uint8_t kHeld = 255;

void advance(std::uint8_t& counter) {
  if (counter != kHeld) counter = static_cast<std::uint8_t>(counter + 1);
}

}  // namespace

bool slot_runs(int period, int k) {
  const std::int32_t p = scaled_frames(period);
  if (p <= 0) return false;
  const auto m = static_cast<std::int32_t>(g_match_frame.frame_counter % static_cast<std::uint32_t>(p));
  const std::int32_t t = scaled_frames(k);
  // A remainder stays below p, so a slot that scales up to p itself would never match; it runs on
  // slot 0's frame instead.
  return m == t || (t == p && m == scaled_frames(0));
}

namespace {
// The runs of a cycle of `period` (60 Hz frames) that take as long as n
// runs do at 60 Hz, held at the counters' top.
std::int32_t cycle_runs(int period60, int n) {
  const std::int32_t period = scaled_frames(period60);
  if (period <= 0) return n;
  // Half a period rounds to the nearest run: 30 frames at a period of 4 give (30 + 2) / 4 = 8.
  const std::int32_t runs = (frames_for_sim_rate(period60 * n) + period / 2) / period;
  return runs < kHeld ? runs : kHeld;
}
}  // namespace

std::int32_t play_watch_runs(int n) { return cycle_runs(kAlwaysPeriod, n); }
std::int32_t in_play_watch_runs(int n) { return cycle_runs(kInPlayPeriod, n); }

void run_decision_schedule() {
  ComputerPlayers& cp = g_computer_players;
  for (SideAiState& s : cp.side) {
    // Stops at 0, since a byte lowered further would wrap to 255.
    if (s.pass_lockout != 0) s.pass_lockout = static_cast<std::uint8_t>(s.pass_lockout - 1);
    if (s.return_wait != 0) s.return_wait = static_cast<std::uint8_t>(s.return_wait - 1);
  }
  if (slot_runs(kInPlayPeriod, kThreatSlot)) advance(cp.in_play_ticks);
  if (slot_runs(kAlwaysPeriod, kOpenWaySlot)) update_open_way();
  if (slot_runs(kAlwaysPeriod, kTurnedAwaySlot)) {
    check_carrier_lane();
    for (int side = 0; side < 2; ++side) {
      const std::uint8_t id = g_active_player_pair[side].active;
      // Without a valid active id, player 1 is read instead.
      const MatchPlayer& p = player_by_id(is_player_id(id) ? id : 1);
      cp.side[p.side & 1].active_turned_away = angle_distance(p.wanted_angle, p.facing) > 0x4800 ? 1 : 0;
    }
  }
  if (slot_runs(kAlwaysPeriod, kZoneGridSlot)) build_zone_grid();
}
