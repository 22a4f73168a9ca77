/*
 * Collects match statistics from the running play. Once per frame one player is sampled, and the
 * newest play event decides which team the ball's zone weight goes to. These running counters are
 * later folded into compact cells per time slice, which the query functions sum again. The clock
 * step and the period change move the current slice on, and a fold then writes to the slice before
 * it. All functions share g_match_statistics, so their order matters: folding reads the current
 * slice and restarts the counters.
 */
#include "match/core/in_play_accounting.h"

#include <algorithm>
#include <cmath>

#include "match/core/match_shorthands.h"
#include "match/ai/tactics/team_positions.h"
#include "match/core/ball.h"
#include "match/core/event_log.h"
#include "match/core/match_clock.h"
#include "match/core/match_frame.h"
#include "match/core/match_player.h"
#include "match/core/match_scores.h"
#include "match/core/pitch.h"
#include "match/core/player_match_records.h"
#include "match/core/record_reset.h"
#include "match/core/rule_event.h"
#include "match/motion/motion_player.h"
#include "match/scenes/phase_handlers.h"
#include "match/core/team_data.h"

namespace {
constexpr float kColumnWidth = kStatColumnWidth;
constexpr float kRowHeight = kStatRowHeight;

// Used as a divisor by both folds, so it is held at 1 or more.
int frame_unit() { return std::max<int>(1, g_match_statistics.capture.frame_unit); }
}  // namespace

void zone_slice_range(int selector, int& first, int& end) { period_selector_range(selector, first, end); }

// A zone's weight is the product of its closeness in x and in z, squared to favour the nearest. On
// a zone centre the neighbours are a full width away and drop out, so that zone gets everything.
// Where four zones meet, each has w = 0.5 * 0.5 = 0.25, so an amount of 16 gives 4 to each.
void add_possession_weight(int team, float x, float z, float amount) {
  if (team < 0 || team > 1) return;
  if (x < -kGoalLineX || x > kGoalLineX || z < -kTouchLineZ || z > kTouchLineZ) return;
  int zones[4];
  float weights[4];
  int n = 0;
  float sum = 0.0f;
  for (int col = 0; col < 8 && n < 4; ++col) {
    const float cx = -kGoalLineX + (static_cast<float>(col) + 0.5f) * kColumnWidth;
    const float dx = std::fabs(x - cx);
    if (dx >= kColumnWidth) continue;
    for (int row = 0; row < 6 && n < 4; ++row) {
      const float cz = -kTouchLineZ + (static_cast<float>(row) + 0.5f) * kRowHeight;
      const float dz = std::fabs(z - cz);
      if (dz >= kRowHeight) continue;
      // The two divisors are crossed, but the product is still (1 - dz / row height) * (1 - dx /
      // column width).
      const float w = (kRowHeight - dz) / kColumnWidth * (kColumnWidth - dx) / kRowHeight;
      zones[n] = row * 8 + col;
      weights[n] = w * w;
      sum += weights[n];
      ++n;
    }
  }
  float* running = g_match_statistics.sides[team].possession_weight;
  // Dividing by the sum keeps the total added equal to amount, also near the edge of the pitch
  // where fewer than four zones are in reach.
  for (int i = 0; i < n; ++i) running[zones[i]] += sum > 0.0f ? amount * weights[i] / sum : amount;
}

int fold_slice_of_current() {
  const int s = g_match_statistics.capture.current_slice;
  // Slice 0 folds into itself: there is no slice before it.
  return s > 0 ? std::min(s - 1, kSlices - 1) : 0;
}

// The division drops the remainder, which is lost because the weight restarts at 0: with a unit of
// 100, a weight of 1650 adds 16. One fold adds at most 60 to a cell, and a cell stops at 255.
void fold_possession_weights() {
  const int slice = fold_slice_of_current();
  for (SideMatchRecord& side : g_match_statistics.sides)
    for (int k = 0; k < kStatZones; ++k) {
      const std::uint32_t add = std::min<std::uint32_t>(static_cast<std::uint32_t>(side.possession_weight[k]) /
                                                            static_cast<std::uint32_t>(frame_unit()),
                                                        60u);
      side.possession[slice][k] = std::min<std::uint32_t>(side.possession[slice][k] + add, 255u);
      side.possession_weight[k] = 0.0f;
    }
}

// Each slice has four bits in a cell, so a count is capped at 15 and shifted by 4 * slice.
// Rounding up lets a single sample still show as 1. The bits are merged with OR, not added, so a
// slice's four bits are expected to be empty before its fold.
void fold_player_counters(PlayerZoneCounters& c, PlayerMatchRecord& r, int fold_slice) {
  const int s = std::clamp(fold_slice, 0, kSlices - 1);
  const int unit = frame_unit();
  for (int k = 0; k < kStatZones; ++k) {
    const std::uint32_t p = std::min<std::uint32_t>((c.presence[k] + unit - 1) / unit, 15u);
    const std::uint32_t b = std::min<std::uint32_t>((c.on_ball[k] + unit - 1) / unit, 15u);
    r.presence[k] |= p << (4 * s);
    r.on_ball[k] |= b << (4 * s);
    c.presence[k] = 0;
    c.on_ball[k] = 0;
  }
}

// Distance is the straight line between two samples, not the path run between them. The position
// must be given in the same view as the last one, since last_x and last_z are overwritten here for
// the next call.
void account_player_step(PlayerMatchRecord& r, float x, float z, bool on_ball) {
  const float dx = (x - r.last_x) / 256.0f;
  const float dz = (z - r.last_z) / 256.0f;
  const float d = std::sqrt(dx * dx + dz * dz);
  const int slice = std::min<int>(g_match_statistics.capture.current_slice, kSlices - 1);
  r.last_step = d;
  r.distance[slice] += d;
  if (on_ball) r.distance_with_ball[slice] += d;
  r.last_x = x;
  r.last_z = z;
}

// Team is the scorer's own team, also for an own goal. An own goal flips the credited side even
// when the scorer has no record; only his personal count is then left out.
void account_goal(int team, std::uint8_t scorer_slot, std::uint8_t assist_slot, bool own_goal) {
  const int slice = std::min<int>(g_match_statistics.capture.current_slice, kSlices - 1);
  int credited = team & 1;
  if (PlayerMatchRecord* r = player_match_record(team, scorer_slot)) {
    if (own_goal) {
      ++r->own_goals;
      credited ^= 1;
    } else {
      ++r->goals[slice];
    }
  } else if (own_goal) {
    credited ^= 1;
  }
  if (assist_slot != 255)
    if (PlayerMatchRecord* a = player_match_record(team, assist_slot)) ++a->assists[slice];
  g_match_statistics.last_goal = LastGoalRecord{static_cast<std::uint8_t>(team & 1), scorer_slot, assist_slot};
  CaptureState& c = g_match_statistics.capture;
  c.open_flag = 0;
  // This is the side that conceded: a goal by team 0 stores 1, an own goal by team 0 stores 0.
  c.last_team = static_cast<std::uint8_t>(credited ^ 1);
  c.capture_state = 0;
}

std::uint32_t team_possession(int team, int selector) {
  if (team < 0 || team > 1) return 0;
  int first = 0, end = 0;
  zone_slice_range(selector, first, end);
  std::uint32_t total = 0;
  // The selector's range is clipped to the existing slices before it is used as an index.
  for (int s = std::max(first, 0); s < std::min(end, kSlices); ++s)
    for (int k = 0; k < kStatZones; ++k) total += g_match_statistics.sides[team].possession[s][k];
  return total;
}

std::uint32_t zone_time(int side, int selector, int column, int row) {
  if (side < 0 || side > 1 || column < 0 || column >= 8 || row < 0 || row >= 6) return 0;
  int first = 0, end = 0;
  zone_slice_range(selector, first, end);
  std::uint32_t total = 0;
  for (int s = std::max(first, 0); s < std::min(end, kSlices); ++s)
    total += g_match_statistics.sides[side].possession[s][row * 8 + column];
  return total;
}

// The first share is rounded down and the second is the rest, so they add up to 100: sums of 2 and
// 1 give 66 and 34.
void possession_share(std::int32_t& share0, std::int32_t& share1, int area, int selector) {
  std::int64_t sum[2] = {0, 0};
  for (int side = 0; side < 2; ++side)
    for (int row = 0; row < 6; ++row) {
      if (area != 6 && row != area) continue;
      for (int col = 0; col < 8; ++col) sum[side] += zone_time(side, selector, col, row);
    }
  const std::int64_t total = sum[0] + sum[1];
  share0 = total == 0 ? 50 : static_cast<std::int32_t>(sum[0] * 100 / total);
  share1 = 100 - share0;
}

// ---- per-frame accounting ----

namespace {
int figure_side(std::uint8_t id) { return id >= 12 ? 1 : 0; }
// Ids 1 to 11 and 12 to 22 both map to 0 to 10, so id 12 is index 0 of side 1.
int figure_index(std::uint8_t id) { return (id - 1) % 11; }
bool valid_figure(std::uint8_t id) { return id >= 1 && id <= 22; }
using match_shorthands::side_sign;

bool figure_active(const MatchPlayer& p) {
  const MotionPlayer* mp = motion_player_of(p);
  return mp && mp->active;
}

// Action states that raise a player's contact frames and effort count when he is sampled in
// account_play_frame.
bool contact_state(std::uint8_t s) {
  switch (s) {
    case 13: case 16: case 20: case 55: case 68: case 132: case 137: case 145: return true;
    default: return false;
  }
}

// Stops at the maximum instead of wrapping to 0.
void bump16(std::uint16_t& v) {
  if (v < 0xffff) ++v;
}

// Runs at the player's own sample, so after a slice change the 22 folds are spread over the
// following frames. Without a record the request is dropped and the counts stay.
void fold_if_pending(PlayerZoneCounters& counters, PlayerMatchRecord* r) {
  if (!counters.fold_pending) return;
  if (r) fold_player_counters(counters, *r, fold_slice_of_current());
  counters.fold_pending = 0;
  counters.second_flag = 0;
}
}  // namespace

PlayerZoneCounters& figure_zone_counters(std::uint8_t id) {
  if (!valid_figure(id)) id = 1;
  return g_match_statistics.zone_counters[figure_side(id)][figure_index(id)];
}

void update_match_minute() {
  CaptureState& c = g_match_statistics.capture;
  const int m = std::clamp<int>(match_minute(), 0, 127);
  int slice = m / 15;
  std::uint8_t byte = static_cast<std::uint8_t>(m);
  const MatchClock& clock = g_match_clock;
  // A period that ends exactly on a slice boundary still belongs to the slice before: at minute 45
  // with time elapsed, 45 / 15 = 3 becomes 2. The high bit marks this in the minute byte, so
  // readers of the plain minute must mask it off.
  if (clock.time_elapsed || clock.frames_left == 0 || m == 120) {
    --slice;
    byte |= 0x80;
  }
  c.minute = byte;
  if (slice > c.current_slice) {
    for (std::uint8_t id = 1; id <= 22; ++id) {
      PlayerZoneCounters& z = figure_zone_counters(id);
      z.fold_pending = 1;
      z.second_flag = 1;
    }
    c.new_slice = 1;
    c.current_slice = static_cast<std::uint8_t>(slice);
  }
}

void account_play_frame() {
  CaptureState& c = g_match_statistics.capture;
  const int slice = std::min<int>(c.current_slice, kSlices - 1);
  // 1. One player's sample every frame, each player every 22 frames.
  const std::uint8_t id = static_cast<std::uint8_t>(c.rotation % 22 + 1);
  ++c.rotation;
  {
    MatchPlayer& p = g_match_players.slots[id];
    PlayerMatchRecord* r = match_record_of(p);
    PlayerZoneCounters& counters = figure_zone_counters(id);
    std::uint32_t* effort = fatigue_pair_ref(id);
    if (figure_active(p)) {
      const float s = side_sign(p);
      // Zones and distances of a player use his team's view, so both coordinates take the side's
      // sign.
      const float x = p.x * s, z = p.z * s;
      bump16(counters.presence[stat_zone(x, z)]);
      if (r) account_player_step(*r, x, z, g_ball_play.ball_owner == id);
      if (contact_state(p.action_state)) {
        ++contact_frames_ref(id);
        ++effort[0];
      }
    }
    const int points = r ? player_performance_points(p.team & 1, p.squad_slot & 0x1f) : 0;
    const std::uint32_t fitness = (squad_player_of(p).ability[8] >> 15) & 3u;
    // Estimates fatigue from the effort count, lowered by good performance and fitness (0 to 3).
    // With effort 90 and no points, fitness 1 gives 50 / (0.9 * 2) = 27, and fitness 3 gives 50 /
    // (0.9 * 5) = 11. The stored value only rises here.
    const float f = static_cast<float>(effort[0]) * 0.5555556f /
                    ((static_cast<float>(points) / 256.0f + 0.9f) * (1.5f * static_cast<float>(fitness) + 0.5f));
    if (f > static_cast<float>(effort[1])) effort[1] = static_cast<std::uint32_t>(f);
    fold_if_pending(counters, r);
  }
  // 2. Possession by the team of the newest play event.
  const RuleEventEntry& e = g_rule_event.history[0];
  if (e.code != 0 && e.code != 11 && valid_figure(e.player)) {
    const MatchPlayer& holder = g_match_players.slots[e.player];
    const int team = holder.team & 1;
    // Unlike the holder's zone below, the team weight uses pitch coordinates without the side's
    // sign.
    add_possession_weight(team, g_ball.m.x, g_ball.m.z, 16.0f);
    const float s = side_sign(holder);
    const int column = stat_zone_column(g_ball.m.x * s), row = stat_zone_row(g_ball.m.z * s);
    // This index runs by column, while the on_ball cells run by row: column 2, row 3 is 15 here
    // and 26 there.
    c.holder_zone = static_cast<std::uint8_t>(column * 6 + row);
    bump16(figure_zone_counters(e.player).on_ball[row * 8 + column]);
    if (e.code == 4 || e.code == 5) ++g_match_statistics.sides[team].control_frames[slice];
    // The flag waits until a frame has a valid holder. The weight added just above is folded with
    // the slice that ended.
    if (c.new_slice) {
      c.new_slice = 0;
      fold_possession_weights();
    }
  }
  // 3. Frames of control since the last captured event.
  if (e.code == 4 || e.code == 5) c.control_frames = static_cast<std::uint16_t>(c.control_frames + 1);
  // 4. Depth and width of both teams.
  for (int team = 0; team < 2; ++team) {
    const int side = c.direction_index[team] & 1;
    const TeamLines lines = team_lines_of_side(side);
    const float s = side == 0 ? 1.0f : -1.0f;
    SideMatchRecord& r = g_match_statistics.sides[team];
    // The side's sign makes depth count in the same direction for both teams. These are running
    // totals, and depth_width_frames counts the frames they cover.
    r.depth_total += (lines.most_advanced_x - lines.offside_line_x) * s;
    r.width_total += lines.lateral_z[1] - lines.lateral_z[0];
  }
  c.depth_width_frames = static_cast<std::uint16_t>(c.depth_width_frames + 1);
}

void account_period_change() {
  CaptureState& c = g_match_statistics.capture;
  // Must come before the folds below, which write to the slice before the current one and so reach
  // the period just ended.
  if (c.current_slice < 8) ++c.current_slice;
  c.control_frames = 0;
  c.saved_control_frames = 0;
  const int m = c.minute & 0x7f;
  for (std::uint8_t id = 1; id <= 22; ++id) {
    MatchPlayer& p = g_match_players.slots[id];
    if (!figure_active(p)) continue;
    PlayerMatchRecord* r = match_record_of(p);
    if (!r) r = first_player_match_record(p.team & 1);
    fold_player_counters(figure_zone_counters(id), *r, fold_slice_of_current());
    std::uint8_t& minutes = r->class_minutes[role_position_class(p.role)];
    // Credits the minutes since the last period change, so period_change_minute may be replaced
    // only after this loop: 90 after 45 adds 45.
    minutes = static_cast<std::uint8_t>(std::clamp(minutes + m - c.period_change_minute, 0, 255));
  }
  c.period_start = 1;
  c.period_change_minute = static_cast<std::uint8_t>(m);
  // The kick-off's minutes by position start from here too (see
  // record_minutes_by_position), so no minute is added twice.
  g_match_scores.minute_counter = static_cast<std::uint16_t>(m);
  fold_possession_weights();
  // Once the match is decided, records still open (minute_left 255) are closed with the final
  // minute.
  if (match_decided())
    for (auto& team : g_match_statistics.players)
      for (PlayerMatchRecord& r : team)
        if (r.slot != 255 && r.minute_left == 255) r.minute_left = c.minute;
  // The teams swap indexes each period: period 1 gives 0 and 1, period 2 gives 1 and 0.
  c.direction_index[0] = static_cast<std::uint8_t>((g_match_frame.period + 1) & 1);
  c.direction_index[1] = static_cast<std::uint8_t>(c.direction_index[0] ^ 1);
  c.open_flag = 0;
  c.capture_state = 0;
}

// Players whose squad slot still matches their record are marked as held. The others are entering,
// and are paired in id order with the open records nobody holds, taken in record order. Each pair
// closes one record and opens the next free one.
void update_lineup_accounting() {
  CaptureState& c = g_match_statistics.capture;
  if (get_game_state(0) != kPhasePlay) return;
  // Before a shoot-out the record links follow the teams' change of ends
  // (the record reset of the per-player records); the flag is consumed.
  if (c.period_start && c.last_situation == kSituationShootout) {
    reset_player_match_records();
    c.period_start = 0;
  }
  if (!c.lineup_changed) return;
  c.lineup_changed = 0;
  for (int team = 0; team < 2; ++team) {
    PlayerMatchRecord* records = g_match_statistics.players[team];
    bool held[kLineupRecords] = {};
    std::uint8_t entering[11];
    int entering_count = 0;
    for (std::uint8_t id = 1; id <= 22; ++id) {
      MatchPlayer& p = g_match_players.slots[id];
      if ((p.team & 1) != team) continue;
      const std::uint8_t k = lineup_index(team, p.squad_slot & 0x1f);
      if (k < kLineupRecords && records[k].slot == (p.squad_slot & 0x1f)) {
        held[k] = true;
        p.match_record_slot = static_cast<std::uint8_t>(team * kLineupRecords + k);
      } else if (entering_count < 11) {
        entering[entering_count++] = id;
      }
    }
    int next = 0;
    int pair = 0;
    for (int k = 0; k < kLineupRecords && pair < entering_count; ++k) {
      PlayerMatchRecord& leaving = records[k];
      if (held[k] || leaving.slot == 255 || leaving.minute_left != 255) continue;
      MatchPlayer& p = g_match_players.slots[entering[pair++]];
      PlayerZoneCounters& counters = figure_zone_counters(p.id);
      // The counters belong to the figure id, not to the squad player, so they are emptied into
      // the leaving record before the entering player uses them. The slice is still running, so
      // the fold goes into the current one.
      fold_player_counters(counters, leaving, c.current_slice);
      contact_frames_ref(p.id) = 0;
      clear_fatigue_pair(p.id);
      if (g_match_settings.play_mode == kPlayModeDrills) {
        // In drills the record is freed rather than closed, so the search below can take it again.
        leaving.slot = 255;
        leaving.minute_entered = 255;
        leaving.minute_left = 255;
      } else {
        leaving.minute_left = c.minute;
      }
      while (next < kLineupRecords && records[next].slot != 255) ++next;
      if (next >= kLineupRecords) continue;  // all 18 records are used
      PlayerMatchRecord& r = records[next];
      const std::uint8_t slot = static_cast<std::uint8_t>(p.squad_slot & 0x1f);
      r.slot = slot;
      r.minute_entered = c.minute;
      r.minute_left = 255;
      r.line = static_cast<std::uint8_t>(role_line(p.role));
      p.match_record_slot = static_cast<std::uint8_t>(team * kLineupRecords + next);
      // Links the squad slot to its new record, so the next pass finds the player as held.
      set_lineup_index(team, slot, static_cast<std::uint8_t>(next));
      set_player_line(team, slot, r.line);
      r.kept_goal = player_kept_goal(team, slot);
    }
  }
  // The map is cleared first so that a player who has left no longer points to a figure id.
  for (int team = 0; team < 2; ++team)
    for (int slot = 0; slot < 32; ++slot) set_lineup_player_id(team, slot, 255);
  for (std::uint8_t id = 1; id <= 22; ++id) {
    const MatchPlayer& p = g_match_players.slots[id];
    set_lineup_player_id(p.team & 1, p.squad_slot & 0x1f, id);
  }
}
