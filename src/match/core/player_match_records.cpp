/*
 * Links squad slots, line-up indices, figure ids and match records, which live together in
 * g_match_statistics, and follows the match situation into the capture state there.
 * init_player_match_records must run before the lookups give useful answers, since it empties the
 * tables and then enters the starters. The capture state's active flag guards the whole area:
 * init_capture_state sets it, consume_capture_init_flag clears it, and clear_match_statistics_area
 * refuses to wipe while it is set.
 */
#include "match/core/player_match_records.h"

#include <cstddef>

#include "match/ai/tactics/team_positions.h"
#include "match/core/event_log.h"
#include "match/core/match_frame.h"
#include "match/core/match_player.h"
#include "match/core/sim_rate.h"
#include "match/core/team_data.h"
#include "core/memory_area.h"


// Also drops a pending model rebuild and its wait count, because they are kept in the same struct.
void reset_figure_model_marks() { g_figure_model_marks = FigureModelMarks{}; }


namespace {
// Outside these bounds the getters below answer 255 and the setters drop the value, so callers may
// pass a team or slot of -1.
bool in_tables(int team, int slot) { return team >= 0 && team <= 1 && slot >= 0 && slot <= 31; }
}  // namespace

std::uint8_t lineup_index(int team, int slot) {
  return in_tables(team, slot) ? g_match_statistics.lineup_index[team][slot] : 255;
}
void set_lineup_index(int team, int slot, std::uint8_t value) {
  if (in_tables(team, slot)) g_match_statistics.lineup_index[team][slot] = value;
}
std::uint8_t lineup_player_id(int team, int slot) {
  return in_tables(team, slot) ? g_match_statistics.lineup_player_id[team][slot] : 255;
}
void set_lineup_player_id(int team, int slot, std::uint8_t value) {
  if (in_tables(team, slot)) g_match_statistics.lineup_player_id[team][slot] = value;
}

// lineup_tables hands out one pointer for both tables, so the second must start exactly 64 bytes
// after the first. Team 1, slot 5 is then byte 32 + 5 = 37 for the index and 64 + 37 = 101 for the
// figure id.
static_assert(offsetof(MatchStatistics, lineup_player_id) == offsetof(MatchStatistics, lineup_index) + kLineupTableBytes,
              "the two line-up tables form one block");
std::uint8_t* lineup_tables() { return &g_match_statistics.lineup_index[0][0]; }

std::uint8_t capture_last_code() { return g_match_statistics.capture.last_capture_code; }
void set_capture_last_code(std::uint8_t value) { g_match_statistics.capture.last_capture_code = value; }
std::uint8_t capture_last_category() { return g_match_statistics.capture.last_category; }
void set_capture_last_category(std::uint8_t value) { g_match_statistics.capture.last_category = value; }
std::uint8_t capture_last_team() { return g_match_statistics.capture.last_team; }
void set_capture_last_team(std::uint8_t value) { g_match_statistics.capture.last_team = value; }

void* zeroed_alloc(std::size_t count, std::size_t size) {
  if (count == 0 || size == 0) return nullptr;
  return heap_calloc(count, size);
}

SideMatchRecord& side_match_record(int side) { return g_match_statistics.sides[side & 1]; }
PlayerMatchRecord* first_player_match_record(int side) {
  return side == 0 || side == 1 ? &g_match_statistics.players[side][0] : nullptr;
}
PlayerRatingTable& player_rating_table() { return g_match_statistics.ratings; }

PlayerMatchRecord* match_record_of(const MatchPlayer& player) {
  // The slot number packs side and line-up index: 20 gives side 20 / 18 = 1 and index 20 % 18 = 2.
  // Numbers of 36 and up mean the figure has no record.
  if (player.match_record_slot >= 2 * kLineupRecords) return nullptr;
  return &g_match_statistics.players[player.match_record_slot / kLineupRecords][player.match_record_slot % kLineupRecords];
}

PlayerMatchRecord* player_match_record(int team, int slot) {
  if (team >= 0 && team < 2 && slot >= 0 && slot < 32) {
    const std::uint8_t k = g_match_statistics.lineup_index[team][slot];
    // A squad slot outside the line-up holds 255, fails this test and falls through to the drill
    // record or to none.
    if (k < kLineupRecords) return &g_match_statistics.players[team][k];
  }
  if (g_match_settings.play_mode == kPlayModeDrills) return &g_match_statistics.players[0][0];
  return nullptr;
}

void init_player_match_records() {
  for (auto& side : g_match_statistics.players)
    for (PlayerMatchRecord& r : side) {
      r.slot = 255;
      r.minute_entered = 0;
      r.minute_left = 255;
      for (auto& m : r.class_minutes) m = 0;
    }
  // Both tables are emptied before the starters are entered, so squad slots that do not start keep
  // 255 and stale entries cannot survive.
  for (int t = 0; t < 2; ++t)
    for (int s = 0; s < 32; ++s) {
      g_match_statistics.lineup_index[t][s] = 255;
      g_match_statistics.lineup_player_id[t][s] = 255;
    }
  for (int side = 0; side < 2; ++side)
    for (int k = 0; k < kStarterCount; ++k) {
      // For side 1 and k = 2 this is id 14, which reads line_up entry (14 - 1) % 11 = 2 and gets
      // match_record_slot 18 + 2 = 20.
      const int id = side * 11 + k + 1;
      MatchPlayer& p = g_match_players.slots[id];
      // The figure's team as the kick-off set-up gives it: the match set-up
      // runs before that set-up has written the figures' team bytes.
      const int t = side_of_id(static_cast<std::uint8_t>(id)) ^ (g_match_frame.period_parity & 1);
      const std::uint8_t slot = g_team_data.sheets[t].line_up[static_cast<std::size_t>((id - 1) % 11)];
      PlayerMatchRecord& r = g_match_statistics.players[side][k];
      r.slot = slot;
      r.minute_entered = 0;
      const SideMatchSetup& setup = g_team_data.setups[side];
      r.line = static_cast<std::uint8_t>(role_line(setup.roles[setup.formation % kFormationCount][k]));
      p.match_record_slot = static_cast<std::uint8_t>(side * kLineupRecords + k);
      set_lineup_index(t, slot, static_cast<std::uint8_t>(k));
      set_lineup_player_id(t, slot, static_cast<std::uint8_t>(id));
      set_player_line(t, slot, r.line);
      r.kept_goal = player_kept_goal(t, slot);
    }
}

// Changes the stored marks only; a figure's model keeps showing its old bits until they are copied
// to it, as rebuild_player_models does.
void clear_uninjured_model_marks() {
  for (int id = 1; id <= 22; ++id) {
    const MatchPlayer& p = g_match_players.slots[id];
    const SquadPlayer& sq = g_team_data.squads[p.team & 1][p.squad_slot % kSquadSize];
    if (sq.injury_class == 0) {
      g_figure_model_marks.mark_bits[id] = 0;
      g_figure_model_marks.third_mark[id] = 0;
    }
  }
}

namespace {
std::uint32_t g_default_contact_cells[3];
bool on_pitch_id(std::uint8_t id) { return id >= 1 && id <= 22; }
}  // namespace

std::uint32_t& contact_frames_ref(std::uint8_t id) {
  if (!on_pitch_id(id)) return g_default_contact_cells[0] = 0;
  return g_match_statistics.contact_frames[id >= 12 ? 1 : 0][(id - 1) % 11];
}

std::uint32_t* fatigue_pair_ref(std::uint8_t id) {
  if (!on_pitch_id(id)) {
    g_default_contact_cells[1] = g_default_contact_cells[2] = 0;
    return &g_default_contact_cells[1];
  }
  return g_match_statistics.effort[id >= 12 ? 1 : 0][(id - 1) % 11];
}

void clear_fatigue_pair(std::uint8_t id) {
  std::uint32_t* pair = fatigue_pair_ref(id);
  pair[0] = pair[1] = 0;
}

int clear_match_statistics_area() {
  if (g_match_statistics.capture.active) return 1;
  reset_statistics_area();
  return 0;
}

void init_capture_state() {
  CaptureState& c = g_match_statistics.capture;
  c.rotation = 0;
  c.direction_index[0] = 0;
  c.direction_index[1] = 1;
  c.current_slice = 0;
  c.capture_state = 0;
  // No situation has been seen yet; 255 makes the first call of update_capture_state register a
  // change.
  c.last_situation = 255;
  c.last_capture_code = 0;
  c.open_flag = 0;
  c.new_slice = 0;
  c.saved_control_frames = 0;
  c.control_frames = 0;
  c.follow_up = 0;
  c.ball_out = 0;
  c.last_category = 0;
  c.last_team = 0;
  // Multiplying before dividing keeps the precision. With clock_fps 30 and match_length 4 this is
  // 30 * 5 * 50 / 32 = 234, the fraction dropped.
  c.frame_unit = static_cast<std::uint16_t>(g_sim_rate.clock_fps * (g_match_settings.match_length + 1) * 50 / 32);
  c.active = 1;
}

int consume_capture_init_flag() {
  if (!g_match_statistics.capture.active) return 1;
  g_match_statistics.capture.active = 0;
  return 0;
}

void update_capture_state(std::uint8_t offender, std::uint8_t victim) {
  CaptureState& c = g_match_statistics.capture;
  const std::uint8_t s = get_game_state(1);
  const std::uint8_t p = c.last_situation;
  if (s == kSituationOpenPlay) c.ball_out = 0;  // play has resumed
  if (s == p) return;
  // After 3, 4, 9 or 12 a change counts only if it leads to 1, 2, 10 or 24. An ignored one is not
  // remembered: going 3, 6, 1 leaves last_situation at 3 during the 6, and the 1 then sets
  // capture_state 1.
  if ((p == 3 || p == 4 || p == 9 || p == 12) && !(s == 1 || s == 2 || s == 10 || s == 24)) return;
  c.last_situation = s;
  // Situations without a case, such as 11, leave capture_state alone but are already stored as
  // last_situation, which the foul case tests on the following change.
  switch (s) {
    case 0: c.capture_state = 9; break;
    case 1: c.capture_state = 1; break;
    case 2: c.capture_state = 10; break;
    case 3: c.capture_state = 4; break;
    case 4: c.capture_state = 5; break;
    case 7: c.capture_state = 2; break;
    case 8: c.capture_state = 11; break;
    case 9: c.capture_state = 6; break;
    case 10: c.capture_state = 3; break;
    case 12: c.capture_state = 8; break;
    case 24: c.capture_state = 12; break;
    case 6:
      c.saved_offender = offender;
      c.saved_victim = victim;
      // The ids above are stored even when this test keeps capture_state unchanged, for example
      // while ball_out is set.
      if (p != 11 && p != 12 && !c.ball_out) c.capture_state = 7;
      break;
    default: break;
  }
}

void reset_default_contact_cells() {
  for (auto& e : g_default_contact_cells) e = std::uint32_t{};
}
