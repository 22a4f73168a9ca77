#include "match/ai/tactics/team_tactics.h"

#include "match/ai/decisions/decision_schedule.h"

#include "match/ai/tactics/active_pair_choice.h"
#include "match/ai/tactics/formation_targets.h"
#include "match/ai/tactics/team_manager.h"
#include "match/ai/tactics/team_positions.h"
#include "match/ai/tactics/threat_markers.h"
#include "match/core/team_sheet.h"

#include "match/core/neighbour_calls.h"
#include "match/core/ball.h"
#include "match/core/match_clock.h"
#include "match/core/match_frame.h"
#include "match/core/match_player.h"
#include "match/core/match_scores.h"
#include "match/core/sim_rate.h"
#include "match/core/team_data.h"
#include "match/core/loose_ball.h"
#include "match/core/pitch_zones.h"
#include "match/core/controller_rows.h"
#include "match/motion/match_pad_records.h"
#include "match/ai/tactics/pressing_pairs.h"
#include "match/ai/tactics/run_analyses.h"

namespace {
constexpr std::uint16_t kTurnsHeld = 255;
// The attack-level buttons (with the modifier held) and the level range.
constexpr std::uint32_t kLevelDownButton = 0x20000000u;
constexpr std::uint32_t kLevelUpButton = 0x10000000u;
constexpr std::uint8_t kTopAttackLevel = 4;

// The controller's record exists, its held word has the modifier and its
// new presses have all the bits.
bool pad_modifier_press(int controller, std::uint32_t bits) {
  if (controller < 0 || controller >= kPadControllers) return false;
  const PadRecord& r = g_match_pads.records[controller];
  return (r.held & kPadModifier) != 0 && (r.pressed & bits) == bits;
}
constexpr float kKickAgeHeld = 500.0f;
}  // namespace

void reset_team_attack_setup(int) { note_neighbour_call("reset_team_attack_setup"); }
void clear_tactic_switches(int) { note_neighbour_call("clear_tactic_switches"); }
void reset_team_strategy_records() { note_neighbour_call("reset_team_strategy_records"); }

bool ball_low_and_settled() {
  if (g_ball_play.ball_owner != 0) return true;
  return g_ball.prediction.y[0] > -256.0f && g_ball.m.speed < 256;
}

std::int32_t goal_lead(int team) {
  return side_match_record(team).goals - side_match_record(team ^ 1).goals;
}

bool goal_danger_flag(int) {
  note_neighbour_call("goal_danger_flag");
  return false;
}

void advance_match_clock(std::int32_t n) {
  const std::int32_t fps = g_sim_rate.clock_fps;
  const float per_minute = static_cast<float>(frames_per_minute(g_match_frame.period));
  const float added = per_minute / static_cast<float>(frames_for_sim_rate(400)) * (static_cast<float>(fps) / 60.0f) *
                      (static_cast<float>(fps * n) / static_cast<float>(scaled_frames(6))) /
                      (static_cast<float>(g_match_settings.match_length + 1) * 0.5f);
  g_match_clock.added_time = static_cast<std::int16_t>(g_match_clock.added_time + static_cast<std::int32_t>(added));
}

int injury_class_initial(const SquadPlayer& player) { return player.injury_class; }

std::uint8_t side_outfield_players(int kind) {
  // The team out of possession (team 1 when neither is), or with kind 0 the
  // other one.
  int team = g_ball_play.out_of_possession[0] ? 0 : 1;
  if (kind == 0) team ^= 1;
  return static_cast<std::uint8_t>(first_id_of_side(side_of_team(team)) + 1);
}
// The team-AI tick, once per match frame before any player's update:
// 1. (the players' fatigue gauges are not kept yet);
// 2. (the ball target point: no job reads it yet);
// 3. the turn side (odd frames side 0's first outfield player, id 2, even
//    frames id 13) chooses its active and near-ball pairs;
// 4. the lines: with both out-of-possession bytes equal on odd frames, or
//    when the turn side is in possession, the possession watch, the line
//    search, the back-line depth, the back-line weight and the players' zone codes;
// 5. the turn side's out-of-possession turns;
// 7. the marking slots of the in-play cycle: the threat analysis, the
//    marker record and the man-marker hand-outs (outside play the analysis
//    and the record once a cycle);
// 10. the frames since the ball was last played, while at most 500;
// 11. the team managers' turns; when either planned, the request queue
//     is tidied and the substitution board follows it;
// 13. the attack-level buttons of the person's sides.
void team_ai_tick() {
  const std::uint32_t frame = g_match_frame.frame_counter;
  const std::uint8_t turn_id = (frame & 1u) != 0 ? 2 : 13;
  const int turn_team = player_by_id(turn_id).team & 1;
  const BallPlayState& b = g_ball_play;
  const bool turn_out = b.out_of_possession[turn_team] != 0;
  // Until the side on the ball has its own choice of pairs (its ball
  // player's job and support), only the side out of possession keeps them.
  const int turn_side = player_by_id(turn_id).side & 1;
  if (turn_out) {
    choose_active_pair(turn_id);
    update_near_ball_pair(turn_id);
  } else {
    g_team_positions.near_ball_pair[turn_side][0] = g_team_positions.near_ball_pair[turn_side][1] = kNoPlayer;
  }
  if ((b.out_of_possession[0] == b.out_of_possession[1] && (frame & 1u) != 0) || !turn_out) {
    track_possession_change();
    find_offside_line();
    update_line_depth();
    update_back_line_weight();
    update_play_zone_codes();
  }
  TeamPositions& t = g_team_positions;
  if (turn_out) {
    if (t.out_of_possession_turns[turn_side] != kTurnsHeld) t.out_of_possession_turns[turn_side] += 1;
    t.out_of_possession_turns[turn_side ^ 1] = 0;
  }
  run_marking_cycle();
  run_decision_schedule();
  run_attack_analyses();
  if (g_loose_ball.frames_since_touch <= kKickAgeHeld) g_loose_ball.frames_since_touch += 1.0f;
  if (run_team_managers()) {
    purge_invalid_requests();
    update_substitution_board();
  }
  poll_mentality_buttons();
}

// No team has a controller of its own for the tactic buttons yet, so every
// controller row driving a team works them.
void poll_mentality_buttons() {
  for (const ControllerSlot& row : g_controller_slots.rows) {
    if (row.controller_index >= kPadControllers) continue;
    std::uint8_t& level = g_team_positions.attack_level[row.team_index & 1];
    if (pad_modifier_press(row.controller_index, kLevelDownButton)) {
      if (level > 0) level = static_cast<std::uint8_t>(level - 1);
    } else if (pad_modifier_press(row.controller_index, kLevelUpButton)) {
      if (level < kTopAttackLevel) level = static_cast<std::uint8_t>(level + 1);
    }
  }
}

int side_tactics_level(int) { return 0; }
int side_active_strategies(int) { return 0; }
int side_strategy_set(int) { return 0; }
