#include "match/ai/tactics/team_tactics.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "match/ai/decisions/decision_schedule.h"

#include "match/ai/tactics/active_pair_choice.h"
#include "match/ai/tactics/cover_jobs.h"
#include "match/ai/tactics/formation_targets.h"
#include "match/ai/tactics/team_manager.h"
#include "match/ai/tactics/team_positions.h"
#include "match/ai/tactics/threat_markers.h"
#include "match/core/team_sheet.h"

#include "match/core/neighbour_calls.h"
#include "match/core/match_random.h"
#include "match/core/controlled_players.h"
#include "match/core/active_player_pair.h"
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
#include "match/ai/tactics/side_formation_data.h"
#include "match/ai/decisions/formation_slots.h"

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

// The tactic slots: the four slot buttons (with the modifier), the timed
// push-up code and its length, and the job it puts the outfield players in.
constexpr int kTacticSlots = 4;
constexpr std::uint32_t kSlotButtons[kTacticSlots] = {0x4000000u, 0x8000000u, 0x1000000u, 0x2000000u};
constexpr std::uint8_t kTimedPushUp = 10;
constexpr std::int32_t kPushUpFrames = 120;
constexpr std::uint8_t kJobPushUp = 38;
constexpr std::uint8_t kNoTacticController = 8;
static_assert(kControllerRows == sizeof TeamPositions{}.level_pressed_row, "one press flag per controller row");

int slot_of_bit(int bit) {
  switch (bit) {
    case 1: return 0;
    case 2: case 16: return 1;
    case 4: case 32: return 2;
    case 8: case 64: return 3;
    default: return -1;
  }
}

bool team_has_tactic_controller(int team) { return g_team_positions.tactic_controller[team & 1] < kNoTacticController; }

// The slot bit toggles: a slot on is switched off, one off is pressed.
void toggle_tactic_slot(int team, int bit) {
  std::uint8_t& bits = g_team_positions.tactic_bits[team & 1];
  if ((bits & bit) != 0) bits = static_cast<std::uint8_t>(bits & ~bit);
  else press_tactic(team, bit);
}

// One controller's buttons for its team, with the hold flags of the
// controller (its team's own, or its row's).
void poll_level_buttons(int controller, int team, std::uint8_t& pressed) {
  std::uint8_t& level = g_team_positions.attack_level[team & 1];
  if (pad_modifier_press(controller, kLevelDownButton)) {
    if (level > 0) level = static_cast<std::uint8_t>(level - 1);
    pressed = 1;
  } else if (pad_modifier_press(controller, kLevelUpButton)) {
    if (level < kTopAttackLevel) level = static_cast<std::uint8_t>(level + 1);
    pressed = 1;
  }
}

void poll_slot_buttons(int controller, int team, std::uint8_t& held, std::uint8_t& level_pressed) {
  if (g_team_data.setups[team & 1].tactic_mode == 1) {
    const bool modifier = controller >= 0 && controller < kPadControllers &&
                          (g_match_pads.records[controller].held & kPadModifier) != 0;
    if (modifier) {
      held = 1;
    } else if (held != 0) {
      if (level_pressed == 0) toggle_tactic_slot(team, 1);
      held = 0;
      level_pressed = 0;
    }
    return;
  }
  for (int k = 0; k < kTacticSlots; ++k) {
    if (!pad_modifier_press(controller, kSlotButtons[k])) continue;
    toggle_tactic_slot(team, 1 << k);
    return;
  }
}

bool has_active_code(int team, std::uint8_t code) {
  for (std::uint8_t c : g_team_positions.tactic_codes[team & 1])
    if (c == code) return true;
  return false;
}

// The attack-level targets of a computer side (attack, defence), by period
// phase (0 the first period, 1 the second before its 35th minute, 2 later),
// result (0 leading, 1 level, 2 behind) and attack share (0 up to 54, 1 up
// to 64, 2 above): index phase x 9 + result x 3 + share.
constexpr std::uint8_t kAttackTargets[27] = {3, 3, 4, 3, 3, 3, 2, 2, 3, 3, 3, 4, 3, 3, 4, 3, 4, 4, 1, 2, 2, 3, 4, 4, 3, 4, 4};
constexpr std::uint8_t kDefenceTargets[27] = {1, 2, 2, 1, 2, 2, 1, 2, 3, 1, 2, 2, 1, 2, 2, 2, 3, 4, 0, 1, 2, 2, 3, 4, 3, 4, 4};
constexpr std::int32_t kSecondPeriodLate = 35;
constexpr std::int32_t kReviewTurns = 4;

// The formation entry carries no trigger settings yet: all three are 0.
constexpr std::uint8_t kTriggerA = 0, kTriggerB = 0, kTriggerC = 0;

std::int32_t period_minutes() {
  return static_cast<std::int32_t>(match_clock_elapsed() / (static_cast<std::uint32_t>(g_sim_rate.clock_fps) * 60u));
}

std::int32_t attack_share(int team) {
  const SideMatchSetup& setup = g_team_data.setups[team & 1];
  const std::int32_t sum = setup.attack_weight + setup.defence_weight;
  return sum == 0 ? 50 : 100 * setup.attack_weight / sum;
}

// Code 9 (deep cover) is given up late in a period while the lead is large
// against the minutes left to the period's usual end.
bool lead_outlasts_period(int team) {
  if (g_match_frame.period == 0) return false;
  const std::int32_t mark = g_match_frame.period == 1 ? 45 : 15;
  return std::abs(mark - period_minutes()) / 5 < goal_lead(team);
}

bool slot_holds(int team, std::uint8_t a, std::uint8_t b) { return has_active_code(team, a) || has_active_code(team, b); }
}  // namespace

void reset_team_attack_setup(int) { note_neighbour_call("reset_team_attack_setup"); }
void clear_tactic_switches(int) { note_neighbour_call("clear_tactic_switches"); }
void reset_team_strategy_records() { note_neighbour_call("reset_team_strategy_records"); }

bool ball_low_and_settled() {
  constexpr float kLowBall = 256.0f;
  constexpr std::int32_t kSettledRise = 3008;
  if (g_ball_play.ball_owner != 0) return true;
  return g_ball.prediction.y[0] > -kLowBall && std::abs(static_cast<std::int32_t>(g_ball.m.vertical_speed)) < kSettledRise;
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
// 13. the tactic-slot buttons, the end of a timed push-up and the
//     attack-level buttons of the person's sides.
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
  run_cover_analyses();
  if (g_loose_ball.frames_since_touch <= kKickAgeHeld) g_loose_ball.frames_since_touch += 1.0f;
  if (run_team_managers()) {
    purge_invalid_requests();
    update_substitution_board();
  }
  poll_tactic_buttons();
  expire_timed_tactics();
  poll_mentality_buttons();
}

void poll_mentality_buttons() {
  TeamPositions& t = g_team_positions;
  if (t.tactic_buttons_off != 0) return;
  for (int team = 0; team < 2; ++team)
    if (team_has_tactic_controller(team)) poll_level_buttons(t.tactic_controller[team], team, t.level_pressed[team]);
  for (int r = 0; r < kControllerRows; ++r) {
    const ControllerSlot& row = g_controller_slots.rows[r];
    if (row.controller_index >= kPadControllers || team_has_tactic_controller(row.team_index)) continue;
    poll_level_buttons(row.controller_index, row.team_index & 1, t.level_pressed_row[r]);
  }
}

void poll_tactic_buttons() {
  TeamPositions& t = g_team_positions;
  if (t.tactic_buttons_off != 0) return;
  for (int team = 0; team < 2; ++team)
    if (team_has_tactic_controller(team))
      poll_slot_buttons(t.tactic_controller[team], team, t.modifier_held[team], t.level_pressed[team]);
  for (int r = 0; r < kControllerRows; ++r) {
    const ControllerSlot& row = g_controller_slots.rows[r];
    if (row.controller_index >= kPadControllers || team_has_tactic_controller(row.team_index)) continue;
    poll_slot_buttons(row.controller_index, row.team_index & 1, t.modifier_held_row[r], t.level_pressed_row[r]);
  }
  // The formation and the players' formation data follow the codes when
  // they change: reloading unchanged data would only undo a formation
  // chosen on the team-settings screen during the match.
  bool changed = false;
  for (int team = 0; team < 2; ++team) {
    const SideMatchSetup& setup = g_team_data.setups[team];
    std::uint8_t codes[kTacticSlots];
    for (int k = 0; k < kTacticSlots; ++k) codes[k] = (t.tactic_bits[team] & (1 << k)) != 0 ? setup.tactic_trigger[k] : 0;
    if (std::equal(codes, codes + kTacticSlots, t.tactic_codes[team])) continue;
    std::copy(codes, codes + kTacticSlots, t.tactic_codes[team]);
    select_tactic_formation(team, t.tactic_codes[team]);
    changed = true;
  }
  if (changed) apply_formation_slots();
}

int press_tactic(int team, int bit) {
  team &= 1;
  TeamPositions& t = g_team_positions;
  const int slot = slot_of_bit(bit);
  const int code = slot >= 0 ? g_team_data.setups[team].tactic_trigger[slot] : bit;
  t.tactic_bits[team] = static_cast<std::uint8_t>(t.tactic_bits[team] | bit);
  if ((code >= 1 && code <= 4) || (code >= 7 && code <= 9)) {
    t.timed_tactic_countdown[team] = 0;
  } else if (code == kTimedPushUp) {
    const std::uint8_t situation = get_game_state(1);
    if (situation <= kSituationCorner || situation == kSituationGoalKick) {
      t.timed_tactic_countdown[team] = static_cast<std::uint8_t>(frames_for_sim_rate(kPushUpFrames));
      if (g_ball_play.out_of_possession[team] != 0) {
        const int first = first_id_of_side(side_of_team(team));
        for (int id = first + 1; id < first + kPlayersPerSide; ++id) {
          MatchPlayer& p = g_match_players.slots[id];
          if (p.job != kJobPushUp) set_player_job(&p, kJobPushUp);
        }
      }
    }
  }
  return code - 1;
}

void release_tactic(int team, int bits) {
  std::uint8_t& b = g_team_positions.tactic_bits[team & 1];
  b = static_cast<std::uint8_t>(b & ~bits);
}

void expire_timed_tactics() {
  TeamPositions& t = g_team_positions;
  for (int team = 0; team < 2; ++team) {
    if (!has_active_code(team, kTimedPushUp)) continue;
    std::uint8_t& left = t.timed_tactic_countdown[team];
    if (left != 0) left = static_cast<std::uint8_t>(left - 1);
    if (left != 0 && g_ball_play.out_of_possession[team] != 0) continue;
    for (int k = 0; k < kTacticSlots; ++k)
      if (t.tactic_codes[team][k] == kTimedPushUp) t.tactic_bits[team] = static_cast<std::uint8_t>(t.tactic_bits[team] & ~(1 << k));
  }
}

int side_tactics_level(int team) { return g_team_positions.attack_level[team & 1]; }
int side_active_strategies(int team) { return g_team_positions.tactic_bits[team & 1] & 15; }
int side_strategy_set(int) { return 0; }

void step_attack_level(int team, int target) {
  team &= 1;
  std::uint8_t& level = g_team_positions.attack_level[team];
  if (target > kTopAttackLevel) target = kTopAttackLevel;
  if (g_ball_play.out_of_possession[team] != 0) {
    if (level > target) level = static_cast<std::uint8_t>(level - 1);
  } else if (level < target) {
    level = static_cast<std::uint8_t>(level + 1);
  }
}

void auto_attack_level(const MatchPlayer* p) {
  const int team = p->team & 1;
  const std::int32_t minutes = period_minutes();
  const std::uint8_t period = g_match_frame.period;
  const int phase = period == 0 ? 0 : (period == 1 && minutes < kSecondPeriodLate ? 1 : 2);
  const std::int32_t lead = goal_lead(team);
  const int result = lead > 0 ? 0 : (lead == 0 ? 1 : 2);
  const std::int32_t s = attack_share(team);
  const int share = s <= 54 ? 0 : (s <= 64 ? 1 : 2);
  const int at = phase * 9 + result * 3 + share;
  int a = kAttackTargets[at], d = kDefenceTargets[at];
  bool keep = false;
  if (phase != 0) {
    if (lead < -2) a = d = 2;
    if (phase == 2 && share == 0 && lead == -1) {
      a = d = 4;
      keep = true;
    } else if (!shot_ruled_out(p)) {
      a = std::max(a - 1, 0);
      d = std::max(d - 1, 0);
    }
  } else if (lead < 0 && share == 2 && minutes > 34) {
    a = d = 4;
    keep = true;
  }
  if (!keep) d = std::min(d, a);
  const std::int32_t r = static_cast<std::int32_t>(match_random_below(300));
  if (g_ball_play.out_of_possession[team] == 0 || match_option_byte() != 0) {
    if (r <= s + 200) step_attack_level(team, a);
  } else if (r <= (100 - s) + 200) {
    step_attack_level(team, d);
  }
}

int tactic_chance_defending(const MatchPlayer* p, int code) {
  const int team = p->team & 1;
  if (g_ball_play.out_of_possession[team] == 0) return 0;
  switch (code) {
    case 1: return 15;
    case 8: return kTriggerA == 0 ? 20 : 15;
    case 9:
      if (lead_outlasts_period(team)) return kTriggerC != 0 ? 1 : 2;
      return kTriggerC != 0 ? 15 : 20;
    case 10: return kTriggerB == 0 ? 2 : 1;
    case 2: case 3: case 4: case 7: return 1;
    default: return 0;
  }
}

int tactic_chance_attacking(const MatchPlayer* p, int code) {
  const int team = p->team & 1;
  const int level = g_team_positions.attack_level[team];
  const bool side0 = (p->side & 1) == 0;
  // The half of the pitch width the code-3 run goes away from.
  const bool near_half = side0 ? p->z <= 0.0f : p->z > 0.0f;
  switch (code) {
    case 1: return 10;
    case 2: return 2 * level + 8;
    case 3: return slot_holds(team, 4, 5) ? 0 : (near_half ? 2 : 2 * level + 10);
    case 4: return slot_holds(team, 3, 5) ? 0 : (near_half ? 2 * level + 10 : 2);
    case 5: case 6: return 2;
    case 7:
      if (!play_midpoint_opp_half(p)) return 1;
      return std::fabs(g_ball.m.x) < 4488.3335f ? 2 : 3;
    case 8: return kTriggerA != 0 ? 10 : 15;
    case 9: return kTriggerC != 0 ? 10 : 15;
    case 10: return kTriggerB == 0 ? 2 : 1;
    default: return 0;
  }
}

void switch_side_tactics(const MatchPlayer* p, bool computer) {
  const int team = p->team & 1;
  const SideMatchSetup& setup = g_team_data.setups[team];
  TeamPositions& t = g_team_positions;
  int chance[kTacticSlots];
  if (g_ball_play.out_of_possession[team] != 0) {
    for (int k = 0; k < kTacticSlots; ++k) chance[k] = tactic_chance_defending(p, setup.tactic_trigger[k]);
    for (int k = 0; k < kTacticSlots; ++k) {
      if ((t.tactic_bits[team] & (1 << k)) == 0) continue;
      const std::uint8_t code = t.tactic_codes[team][k];
      if (code >= 1 && code <= 7 && (k != 0 || computer)) release_tactic(team, 1 << k);
      else if (code == 9 && lead_outlasts_period(team)) release_tactic(team, 1 << k);
    }
  } else {
    for (int k = 0; k < kTacticSlots; ++k) chance[k] = tactic_chance_attacking(p, setup.tactic_trigger[k]);
    if (t.tactic_bits[team] != 0 && match_random_below(5) != 3) return;
  }
  if (setup.tactic_mode != 1 && static_cast<int>(match_random_below(100)) < chance[0]) press_tactic(team, 1);
  for (int k = 1; k < kTacticSlots; ++k)
    if (static_cast<int>(match_random_below(100)) < chance[k]) press_tactic(team, 1 << k);
}

void side_tactics_step() {
  const std::int32_t period = 2 * static_cast<std::int32_t>(g_sim_rate.sim_fps);
  if (period <= 0 || g_match_frame.frame_counter % static_cast<std::uint32_t>(period) >= kReviewTurns) return;
  for (int team = 0; team < 2; ++team) {
    const int side = side_of_team(team);
    std::uint8_t id = g_active_player_pair[side].active;
    if (!is_player_id(id) || id > 22) continue;
    if ((player_by_id(id).team & 1) != team) id = g_active_player_pair[side ^ 1].active;
    if (!is_player_id(id) || id > 22 || (player_by_id(id).team & 1) != team) continue;
    // A side run by the computer: its first outfield player on the pitch
    // is computer-driven.
    bool computer = false;
    const int first = first_id_of_side(side);
    for (int q = first + 1; q < first + kPlayersPerSide; ++q) {
      const MatchPlayer& m = g_match_players.slots[q];
      if (!player_is_active(&m)) continue;
      computer = m.control_kind == kControlComputerTeam;
      break;
    }
    // A team worked by its own tactic controller is a person's, whatever
    // drives its figures.
    const bool automatic = computer && !team_has_tactic_controller(team);
    const MatchPlayer* p = &player_by_id(id);
    if (automatic || g_team_data.setups[team].tactic_mode == 1) switch_side_tactics(p, computer);
    if (automatic) auto_attack_level(p);
  }
}
