/*
 * Runs one logic frame for the whole pitch and settles where each player's commands come from.
 * Shared work such as team AI, rankings and geometry is finished first, then the action handlers
 * run player by player, and movement and collisions close the frame. Within one player's update a
 * control code is chosen, turned into command bits and a current direction, and then read by his
 * action handler. Those per-player values sit in globals that the next player overwrites, so they
 * must not be kept. The last functions reset flags between periods and matches.
 */
#include "match/actions/shared/all_players.h"

#include "match/actions/shared/reach_and_contact.h"

#include "frontend/controller_config.h"
#include "match/actions/shared/action_states.h"
#include "match/actions/shared/player_geometry.h"
#include "match/actions/shared/pass_requests.h"
#include "match/actions/shared/player_services.h"
#include "match/actions/shared/second_family_services.h"
#include "match/core/action_codes.h"
#include "match/keeper/keeper_step.h"
#include "match/ai/tactics/positioning_jobs.h"
#include "match/ai/tactics/team_tactics.h"
#include "match/core/active_player_pair.h"
#include "match/core/ball.h"
#include "match/core/controlled_players.h"
#include "match/core/match_frame.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/match_rules.h"
#include "match/core/mode5_queries.h"
#include "match/core/neighbour_calls.h"
#include "match/motion/figure_collisions.h"
#include "match/setpieces/restarts.h"
#include "match/core/team_sheet.h"
#include "match/motion/motion_player.h"
#include "match/motion/pad_commands.h"
#include "match/motion/sectors_and_lanes.h"
#include "match/core/team_data.h"
#include "match/motion/match_pad_records.h"

// Both pointers start null and are tested before each call; with no control-code hook, players get
// their code from player_control_code.
DrillControlHooks g_drill_control_hooks;

namespace {

constexpr std::uint32_t kDirectionBits = 0xf0;
constexpr std::uint8_t kNoControllerRow = 255;
constexpr std::uint8_t kLastController = 7;
constexpr std::uint32_t kDrillPlayMode = 5;
constexpr std::uint8_t kJobOnBall = 37;
constexpr std::uint8_t kJobKeeperMate = 12;

// Situations in which a controller row may pick up a player whose control
// kind is 0 (free kick, throw-in, corner, goal kick, situation 28).
bool restart_situation(std::uint8_t s) { return s == 2 || s == 3 || s == 4 || s == 9 || s == 28; }

// While the in-match prompt runs, the restart frame counter is held at 0 and
// the commands shrink to their directions.
void apply_prompt_rule(MatchPlayer* p) {
  if (g_player_frame.input_prompt_step == 0) return;
  g_restart_wait.situation_frames = 0;
  // Bits 4 to 7 survive: 0x8a0 becomes 0xa0, so a held button cannot act during the prompt.
  p->command_bits &= kDirectionBits;
  p->new_press_bits &= static_cast<std::int32_t>(kDirectionBits);
}

// Starts from empty command words, so a keeper's commands come from his job or from
// player_cpu_step, which runs whatever his control kind. With both words already zero, the prompt
// rule here just holds the restart counter.
void keeper_control(MatchPlayer* p) {
  p->new_press_bits = 0;
  p->command_bits = 0;
  apply_prompt_rule(p);
  g_match_pads.current_direction = 0;
  switch (ai_control_kind(p)) {
    case 0:
      set_player_job_if_changed(p, kJobOnBall);
      break;
    case 1:
      run_positioning_job(p);
      break;
    case 2:
      set_player_job_if_changed(p, kJobKeeperMate);
      run_positioning_job(p);
      // Saved after the job has run, because the job writes command_bits.
      p->held_command_bits = p->command_bits;
      g_match_pads.current_direction = p->command_bits & kDirectionBits;
      break;
    case 3:
      evaluate_direction_sectors(p);
      scan_opponents_around_player(p);
      break;
    default:
      break;
  }
  player_cpu_step(p);
}

// Turns a control code into command bits and the current direction. Codes without a branch, such
// as the referee's, leave the command words as they were.
void settle_control(MatchPlayer* p, int code) {
  if (code == kControlKeeperStep) {
    keeper_control(p);
    return;
  }
  // Controller indexes 0 to 7 arrive as codes 1 to 8. An assisting row with index 8 arrives as 9,
  // misses this range and reaches the marked computer case below.
  if (code >= kControlFirstController && code <= kControlFirstController + kLastController) {
    load_pad_commands(p);
    p->control_kind = kControlPad;
    p->job_bytes[1] = 0;  // man-marking target
    // Outside open play he keeps the job he has, so a restart role is not overwritten when a pad
    // drives him.
    if (get_game_state(1) == kSituationOpenPlay) set_player_job_if_changed(p, kJobOnBall);
    return;
  }
  switch (code) {
    case kControlThinkMarked:
      p->control_kind = kControlComputerMate;
      run_positioning_job(p);
      g_match_pads.current_direction = p->command_bits & kDirectionBits;
      p->job_bytes[1] = 0;
      break;
    case kControlThink:
      run_positioning_job(p);
      // Trimmed before the save below, so frames that reuse the held commands get the trimmed set
      // too.
      apply_prompt_rule(p);
      p->held_command_bits = p->command_bits;
      g_match_pads.current_direction = p->command_bits & kDirectionBits;
      break;
    case kControlHeld:
      // The prompt rule then trims command_bits but not the held copy, so commands saved before a
      // prompt come back whole once it ends.
      if (p->command_bits != p->held_command_bits) p->command_bits = p->held_command_bits;
      apply_prompt_rule(p);
      break;
    case kControlDrillHook:
      if (g_drill_control_hooks.control) g_drill_control_hooks.control(g_drill_control_hooks.control_context, p);
      p->held_command_bits = p->command_bits;
      g_match_pads.current_direction = p->command_bits & kDirectionBits;
      break;
    default:
      break;
  }
}

int control_code_of(MatchPlayer* p) {
  if (p->id == 0) return kControlReferee;
  if (g_match_settings.play_mode == kDrillPlayMode && mode5_kind1() && g_drill_control_hooks.control_code) {
    const int code = g_drill_control_hooks.control_code(g_drill_control_hooks.control_code_context, p);
    // Code 13 from the hook falls through to the ordinary rule; any other value is final.
    if (code != kControlOrdinaryRule) return code;
  }
  return player_control_code(p);
}

// Timers stop at 0 instead of wrapping to 255. This runs after the action handler, so a timer the
// handler sets to 16 reads 15 in his next update.
void count_down_timers(MatchPlayer* p) {
  for (int i = 0; i < kPlayerTimerCount; ++i) {
    std::uint8_t* t = player_timer(p, i);
    if (*t != 0) *t = static_cast<std::uint8_t>(*t - 1);
  }
}

}  // namespace

// Gives a writable pointer into the player. Order 9, and any value outside 0 to 8, gives
// kick_latch_timer.
std::uint8_t* player_timer(MatchPlayer* p, int order) {
  switch (order) {
    case 0: return &p->wait_timer;
    case 1: return &p->busy_frames;         // approach timer
    case 2: return &p->contact_timer;
    case 3: return &p->walk_turn_timer;
    case 4: return &p->locomotion_timer;    // stride timer
    case 5: return &p->first_touch_timer;   // motion-hold timer
    case 6: return &p->ball_claim;
    case 7: return &p->chase_timer;
    case 8: return &p->second_touch_timer;  // command-hold timer
    default: return &p->kick_latch_timer;
  }
}

void update_all_players() {
  note_neighbour_call("update_all_players");
  // Body-part positions are cached for one frame only.
  clear_body_part_cache();
  team_ai_tick();
  update_pass_request_levels();
  update_control_marks();
  keep_last_receivers();
  build_active_player_lists();
  // No one moves and no one's active state changes until the actions below.
  const PlayerGeometryPass geometry;
  // A separate pass, so that the first handler to run already finds fresh geometry for all 22
  // players, not just for himself.
  for (int slot = 1; slot <= 22; ++slot) {
    MatchPlayer* p = &g_match_players.slots[slot];
    geometry.update(p);
    update_player_upkeep(p);
  }
  for (int slot = 0; slot < kMatchPlayerSlots; ++slot) {
    MatchPlayer* p = &g_match_players.slots[slot];
    const MotionPlayer* mp = motion_player_of(*p);
    if (mp && mp->active) update_player_action(p);
  }
  // Waits until every handler has run, so the order of slots does not decide who has already been
  // moved by speed; collisions then work on the new positions.
  for (auto& p : g_match_players.slots) move_player_by_speed(&p);
  resolve_player_collisions();
}

void update_player_action(MatchPlayer* p) {
  count_pass_request_presses(p);
  // Comes before the control code is chosen, so that a switch made here counts in this same frame.
  switch_controlled_player(p);
  const int code = control_code_of(p);
  g_player_frame.player_frame_memo = 0;
  g_player_frame.side_sign = p->side == 0 ? 1.0f : -1.0f;
  // Cleared first because held commands and the referee's code do not set it, and the previous
  // player's direction would otherwise remain.
  g_match_pads.current_direction = 0;
  g_player_frame.update_once_flags = 0;
  settle_control(p, code);
  // Advanced before the handler, whose motion-frame tests therefore see this frame's position in
  // the motion.
  if (MotionPlayer* mp = motion_player_of(*p)) advance_motion(mp);
  run_action_state(p);
  count_down_timers(p);
}

// Picks the source of a player's commands and also updates his controller_index and, for keepers,
// control_kind. Keepers get the keeper step even when a pad row names them; the row then shows in
// control_kind alone.
int player_control_code(MatchPlayer* p) {
  const ControllerSlotTable& rows = g_controller_slots;
  if (is_keeper_id(p->id)) {
    if (g_ball_play.ball_owner == p->id && p->control_kind != kControlComputerTeam)
      p->control_kind = kControlComputerMate;
    p->controller_index = kNoControllerIndex;
    for (const ControllerSlot& row : rows.rows) {
      if (row.driven_player_id != p->id) continue;
      p->controller_index = row.controller_index;
      p->control_kind = row.controller_index > kLastController ? kControlComputerMate : kControlPad;
      break;
    }
    return kControlKeeperStep;
  }
  const std::uint8_t situation = get_game_state(1);
  int flag = 0;
  // When no scan is made, flag stays 0 and the marked computer code cannot come from the test at
  // the end.
  const bool scan = g_ball_play.keeper_ball_flag == 0 &&
                    (situation == kSituationOpenPlay || (restart_situation(situation) && p->control_kind == kControlPad));
  if (scan) {
    for (const ControllerSlot& row : rows.rows) {
      // A row not in use drives nobody, even when it still names a player.
      if (row.controller_index == kNoControllerRow) continue;
      if (row.team_index == p->team) {
        // A disabled row of his team sets 2, which later rows cannot lower to 1. The marked path
        // therefore needs at least one row for the team and none disabled.
        if (row.disabled) flag = 2;
        else if (flag == 0) flag = 1;
      }
      if (row.driven_player_id == p->id) {
        p->controller_index = row.controller_index;
        // An assisting row (controller 8) gives 9, the computer path.
        return kControlFirstController + row.controller_index;
      }
    }
  }
  p->controller_index = kNoControllerIndex;
  const ActivePlayerPair& pair = g_active_player_pair[p->side & 1];
  // Players near the play think every frame; the others think when their update slot is due and
  // reuse held commands in between.
  const bool thought_about =
      pair.active == p->id || pair.second == p->id || is_near_ball_player(p) || ai_update_slot_due(p);
  if (!thought_about || situation == kSituationGoal || p->action_state == kActEndOfPeriod) return kControlHeld;
  if (flag == 1 && p->control_kind != kControlComputerTeam && g_ball_play.keeper_ball_flag == 0)
    return kControlThinkMarked;
  return kControlThink;
}

void keep_last_receivers() {
  for (int slot = 1; slot <= 22; ++slot) {
    MatchPlayer& p = g_match_players.slots[slot];
    // An empty or out-of-range receiver leaves the earlier value standing, so last_receiver
    // outlives the clearing of receiver.
    if (p.receiver >= 1 && p.receiver <= 22) p.last_receiver = p.receiver;
  }
}

void clear_period_flags() {
  g_player_frame.input_prompt_step = 0;
  g_match_players.state.injury_pending = 0;
}

void clear_squad_match_flags() {
  const int n = match_squad_size();
  for (int team = 0; team < 2; ++team) {
    const TeamSheet& sheet = g_team_data.sheets[team];
    // Bounded by both the match squad size and the sheet, whichever is smaller; players outside
    // those places keep their flag.
    for (int i = 0; i < n && i < kSheetSlots; ++i) {
      // The sheet entry is an index into the squad, and the remainder keeps it inside the array:
      // an entry equal to kSquadSize lands on 0.
      SquadPlayer& s = g_team_data.squads[team][sheet.line_up[static_cast<std::size_t>(i)] % kSquadSize];
      s.blocked = 0;
    }
  }
}

