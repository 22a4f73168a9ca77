/*
 * Drives the match frame by frame. Pad records are refreshed, then either the logic steps run or
 * the recorder plays back, then the frame may be stored and the camera is set. A logic step
 * switches on level 0 of the game-state stack, from start and set-up through period start and
 * kick-off preparation to play, where level 1 picks the situation to update. set_game_state and
 * advance_game_state zero the levels below the one they write, so a caller sets level 0 first and
 * level 1 after it. The model functions near the end read the positions and motions the logic left
 * behind.
 */
#include "match/core/match_frame.h"

#include <algorithm>


#include "graphics/characters/match_models.h"
#include "match/core/injury_records.h"
#include "graphics/characters/model_instance.h"
#include "graphics/data/skeleton_post.h"
#include "match/actions/shared/all_players.h"
#include "match/ai/tactics/team_tactics.h"
#include "match/core/abilities.h"
#include "match/core/action_codes.h"
#include "match/core/ball.h"
#include "match/core/ball_models.h"
#include "match/core/goal_net.h"
#include "match/core/match_clock.h"
#include "match/core/match_output.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/match_scores.h"
#include "match/core/match_setup.h"
#include "match/core/player_models.h"
#include "match/core/match_state.h"
#include "match/core/match_stats.h"
#include "match/core/pitch.h"
#include "match/core/pitch_condition.h"
#include "match/core/play_recorder.h"
#include "match/core/out_of_play.h"
#include "match/setpieces/restarts.h"
#include "match/core/rule_event.h"
#include "match/core/controlled_players.h"
#include "match/core/referee_records.h"
#include "match/core/shootout.h"
#include "match/core/sim_rate.h"
#include "match/motion/head_look.h"
#include "match/motion/motion_player.h"
#include "match/motion/match_pad_records.h"
#include "match/setpieces/situation_handlers.h"
#include "match/scenes/phase_handlers.h"
#include "match/scenes/stoppage_handlers.h"
#include "match/core/team_data.h"
#include "match/core/team_sheet.h"
#include "core/fade.h"
#include "modes/in_match_request.h"


namespace {
constexpr std::uint8_t kShootoutPeriod = 4;
constexpr std::uint8_t kHeadLookChoose = 128;
constexpr std::uint8_t kHeadLookIdle = 255;
constexpr std::uint8_t kGoalLookTarget = 31;
// Squared distance, compared with dist_sq directly so that no square root is needed.
constexpr std::uint32_t kNoOpponentNear = 1536u * 1536u;
constexpr float kLookAcrossZ = 3072.0f;
constexpr float kCentreBandZ = 2344.0f;
constexpr int kStartCameraKind = 24;

// Phase handler slots of the situations the situation code owns, in the
// table's slot order.
constexpr std::uint8_t kPhaseHandlerSituations[kMatchPhaseHandlerSlots] = {18, 6,  19, 16, 20, 10, 21, 7,  17, 22,
                                                                          23, 15, 25, 26, 27, 29, 30, 31, 32};
// The handlers the slots hold, in slot order. Situations 18-22, 25, 29 and
// 31 are never set: their slots stay empty for good, and an empty slot
// of theirs does nothing that frame.
constexpr const char* kPhaseHandlerNames[kMatchPhaseHandlerSlots] = {
    nullptr, "situation_6_update",  nullptr, "situation_16_update", nullptr, "situation_10_update", nullptr,
    "situation_7_update", "situation_17_update", nullptr, "situation_23_update", "situation_15_update",
    nullptr, "situation_26_update", "situation_27_update", nullptr, "situation_30_update", nullptr,
    "situation_32_update"};

// Decides which situations go to run_restart_situation. It accepts every number up to
// kSituationCorner, so dispatch_situation has to test the kick-off and open play before asking
// here.
bool is_play_situation(std::uint8_t s) {
  return s <= kSituationCorner || s == kSituationGoalKick || s == kSituationOffside || s == 13 ||
         s == kSituationPenalty || s == kSituationRestartKind9;
}

// Starts one below the given level, so writing the deepest level clears nothing.
void clear_deeper_levels(int level) {
  for (int i = level + 1; i < kGameStateLevels; ++i) g_match_frame.stack.level[i] = 0;
}

// Outside the drills every frame may be stored. In the drills, kind 2 qualifies with any variant
// but kind 0 only with variant 0: kind 0, variant 1 is not stored.
bool recording_allowed() {
  if (g_match_settings.play_mode != kPlayModeDrills) return true;
  return (g_match_settings.drill_kind == 0 && g_match_settings.drill_variant == 0) ||
         g_match_settings.drill_kind == 2;
}

// Finds the slot by searching the situation table, whose order must match the handler slots and
// the name table. A situation missing from the table falls through without effect.
void run_phase_handler(std::uint8_t situation) {
  for (int slot = 0; slot < kMatchPhaseHandlerSlots; ++slot) {
    if (kPhaseHandlerSituations[slot] != situation) continue;
    // An empty slot does nothing.
    if (MatchPhaseHandler handler = g_match_phase_handlers.slot[slot]) handler();
    return;
  }
}

bool head_look_role(std::uint8_t role) {
  return role <= 3 || role == 7 || role == 128 || role == 130;
}

// Side 0 attacks towards growing x and side 1 towards falling x. A player level with p does not
// count as ahead.
bool toward_attacked_goal(const MatchPlayer& p, const MatchPlayer& other) {
  return p.side == 0 ? other.x > p.x : other.x < p.x;
}

// The near list is filled from the front: the first kNoPlayer ends the search. A distance equal to
// the limit does not count as near.
bool near_opponent_within(const MatchPlayer& p, std::uint32_t limit_sq) {
  const int other_side = p.side ^ 1;
  for (int k = 0; k < 2; ++k) {
    const std::uint8_t id = p.near_ids[other_side][k];
    if (id == kNoPlayer) break;
    if (p.dist_sq[player_slot(id)] < limit_sq) return true;
  }
  return false;
}

// Called with the look timer at kHeadLookChoose. If neither part below picks a target, the timer
// stays there and the player may try again on the next step. The second part can overwrite what
// the ball carrier's part has just chosen.
void choose_for_player(MatchPlayer& p, int look_mode) {
  HeadLookRequest& look = motion_player_of(p)->head_look;
  const std::uint8_t opposing_keeper = first_id_of_side(p.side ^ 1);
  if (look_mode == 1 && g_ball_play.ball_controller == p.id) {
    // A carrier turned more than 48 angle units from the goal direction looks at the goal target
    // instead of at a player.
    if (angle_gap(g_ball.ball_goal_angle, p.facing) > 48) {
      look.timer = 30;
      look.target = kGoalLookTarget;
    } else if ((squad_player_of(p).ability[6] >> 28) & 1) {
      if (!near_opponent_within(p, kNoOpponentNear)) {
        for (int k = 0; k < 10; ++k) {
          const MatchPlayer& o = g_match_players.slots[opposing_keeper + k];
          const MotionPlayer* omp = motion_player_of(o);
          // The present target is passed over, so a new choice moves the carrier's look to
          // somebody else.
          if (!omp || !omp->active || look.target == o.id) continue;
          if (!toward_attacked_goal(p, o)) continue;
          const float dz = o.z - p.z;
          if (dz > kLookAcrossZ || dz < -kLookAcrossZ) {
            look.target = o.id;
            look.timer = 20;
            break;
          }
        }
      }
    }
  }
  // One call in five gets past this draw; with the caller's own one in five, that is about one
  // step in 25. The draw stands first in the test, so a random number is used up whether or not
  // the team has the ball; swapping the two would shift all later draws.
  if (match_random_below(5) != 0 || !g_ball_play.out_of_possession[p.team & 1]) return;
  const std::uint8_t watched = p.job_bytes[0];
  if (watched != 0) {
    look.target = watched;
    look.timer = 30;
    return;
  }
  if ((p.role == kKeeperRole || p.zone_code == 4 || look_mode == 2) && g_ball.state != kBallPassedIntoBox && ball_low_and_settled()) {
    look.timer = 30;
    // Zero means that no candidate has been found yet. The first active player is taken outright,
    // and each later one who is deep and central replaces the choice with an even chance. With two
    // such players after the first, the last ends up chosen half the time and the other two a
    // quarter each.
    look.target = 0;
    for (int k = 0; k < 10; ++k) {
      const MatchPlayer& o = g_match_players.slots[opposing_keeper + k];
      if (!player_is_active(&o)) continue;
      if (look.target == 0) {
        look.target = o.id;
      } else {
        // Deep means beyond the box line at the end p's own side defends: negative x for side 0,
        // positive x for side 1.
        const bool deep = p.side == 0 ? o.x < -kBoxLineX : o.x > kBoxLineX;
        if (deep && o.z < kCentreBandZ && o.z > -kCentreBandZ && match_random_below(2) == 0) look.target = o.id;
      }
    }
  }
}
}  // namespace

void reset_match_frame_values() {
  g_match_frame = MatchFrameValues{};
  g_ball_model_placement = BallModelPlacement{};
}

namespace {
// The one checked way to a level of the stack: nullptr outside 0..9.
std::uint8_t* stack_level(int level) {
  return level >= 0 && level < kGameStateLevels ? &g_match_frame.stack.level[level] : nullptr;
}
}  // namespace

// Enters a new state at one level and restarts everything beneath it. After set_game_state(0,
// kPhasePlay) level 1 is 0, which is why callers set the situation in a second call; in the other
// order the situation would be lost. A level out of range is ignored.
void set_game_state(int level, std::uint8_t value) {
  std::uint8_t* v = stack_level(level);
  if (!v) return;
  *v = value;
  clear_deeper_levels(level);
}

// Moves to the next step of a level and restarts the deeper ones; 255 wraps to 0.
void advance_game_state(int level) {
  std::uint8_t* v = stack_level(level);
  if (!v) return;
  *v = static_cast<std::uint8_t>(*v + 1);
  clear_deeper_levels(level);
}

// An out-of-range level reads as 0, which a caller cannot tell from a real state 0.
std::uint8_t get_game_state(int level) {
  const std::uint8_t* v = stack_level(level);
  return v ? *v : 0;
}

// Gives direct access to the levels: writes through this pointer skip both the range check and the
// clearing of deeper levels.
std::uint8_t* game_state_stack() { return g_match_frame.stack.level; }
void clear_game_state() { g_match_frame.stack = GameStateStack{}; }
// Copies all levels at once, so the saved deeper levels survive, unlike with set_game_state.
void restore_game_state(const GameStateStack& saved) { g_match_frame.stack = saved; }

void match_frame() {
  update_pad_records();
  if (!recorder_playing_back()) {
    run_logic_steps();
  } else {
    // At the end of the playback the rest of the frame is left out, storing and camera included.
    if (recorder_reports_end()) return;
    match_output().display_request(kDisplayReplayPlayback, 0);
  }
  if (recorder_recording() && recording_allowed()) recorder_store_frame();
  // After the rule checks, the sound cues and the replay recording: the
  // camera of the current camera kind.
  match_output().scene_camera();
}

void run_logic_steps() {
  MatchFrameValues& f = g_match_frame;
  // A frozen frame still runs the sound but no logic. It returns before skip_second_step is
  // cleared, so a pending skip waits for the next frame that runs.
  if (f.freeze) {
    match_output().display_request(kDisplayFreeze, 0);
    match_output().sound_frame();
    return;
  }
  f.steps_this_frame = 0;
  logic_step();
  // With half_rate at 1, two logic steps share one frame. skip_second_step holds back the second
  // step once only, as it is cleared right after.
  if (f.half_rate == 1 && f.skip_second_step == 0) logic_step();
  f.skip_second_step = 0;
  match_output().sound_frame();
}

void logic_step() {
  MatchFrameValues& f = g_match_frame;
  // A second step in the same frame is dropped up to and including the kick-off preparation, so
  // those phases advance once per frame. This relies on the order of the phase constants. If the
  // first step has just entered play, the second one does run.
  if (f.stack.level[0] <= kPhaseKickoffPrep && f.steps_this_frame > 0) return;
  f.frame_counter += 1;
  g_situation_event_byte = 0;
  // Read before the phase runs: the recorder hooks before and after the switch then judge by the
  // same situation, even if a handler changes it in between.
  const std::uint8_t situation = f.stack.level[1];
  // The clock moves before the phase is run, so the situation code sees this step's time. It
  // stands still during replays and highlights.
  if (g_match_clock.added_time_running == 1 && f.freeze == 0 && situation != kSituationReplay && situation != kSituationHighlights)
    run_stoppage_time();
  const bool stepped = situation != kSituationReplay;
  if (stepped) recorder_step_hook();
  update_pad_sticks();
  switch (f.stack.level[0]) {
    case kPhaseStart: match_start_phase(); break;
    case kPhaseSetup: match_setup_phase(); break;
    case kPhasePeriodStart: period_start_phase(); break;
    case kPhaseKickoffPrep: kickoff_prep_phase(); break;
    case kPhasePlay: dispatch_situation(); break;
    default: break;
  }
  if (f.replay_record == 1 && g_match_settings.play_mode != kPlayModeReplayRun) {
    match_output().replay_frame();
    recorder_counter_hook();
  } else {
    if (stepped) recorder_frame_advance_hook();
    recorder_counter_hook();
  }
  f.steps_this_frame = static_cast<std::uint8_t>(f.steps_this_frame + 1);
}

// Level 1 at 0 needs a single step: it resets motions, referee and control records and goes
// straight on to the set-up phase.
void match_start_phase() {
  switch (g_match_frame.stack.level[1]) {
    case 0:
      for (auto& mp : g_motion_players.players) set_motion(&mp, 0, 0);
      reset_referee_and_control_records();
      refresh_control_kinds();
      set_model_rendering(1);
      g_ball_play.ball_owner = 2;
      if (g_match_settings.play_mode == kPlayModeShootout) {
        g_match_frame.shootout_byte = 0;
        reset_ball();
      }
      set_game_state(0, kPhaseSetup);
      break;
    case 1:
      update_all_players();
      if (request_screen_fade(kFadeKindIn, 32)) advance_game_state(1);
      break;
    case 2:
      update_all_players();
      match_output().camera_kind(kStartCameraKind);
      if (pad_skip_requested()) advance_game_state(1);
      break;
    case 3:
      set_game_state(0, kPhaseSetup);
      break;
    default:
      break;
  }
}

void match_setup_phase() {
  // Asked again each step until the fade reports that it is done. The set-up below therefore runs
  // once, on the step that also leaves this phase.
  if (!request_screen_fade(kFadeKindOut, 16)) return;
  run_match_setup_services();
  install_stoppage_handlers();
  const std::uint32_t mode = g_match_settings.play_mode;
  // Play modes 1, 2 and 4 leave the squads' stamina values as they are.
  if (mode != 1 && mode != 2 && mode != 4) init_squad_stamina();
  set_game_state(0, kPhasePeriodStart);
}

// Does all its work in one step. The period number must already be set, because start_period and
// the tests below read it.
void period_start_phase() {
  MatchFrameValues& f = g_match_frame;
  start_period(f.period);
  clear_period_clock_flags();
  clear_period_flags();
  clear_squad_match_flags();
  match_output().display_request(kDisplayPeriodStart, f.period);
  refresh_match_minute_display();
  reset_managers();
  if (f.period == 1 && g_match_settings.play_mode != kPlayModeReplayRun) managers_at_side_change();
  if (f.period == 1 && g_match_settings.play_mode != kPlayModeReplayRun) second_half_hook();
  // The data changes sides at the start of each period except the first, while the managers' side
  // change above belongs to period 1 alone.
  if (f.period != 0) swap_team_sides();
  // Covers all slots, not only the 22 players, so no action from the last period carries over.
  for (auto& p : g_match_players.slots) {
    p.action_state = kActStand;
    p.sub_state = kSubEntry;
    p.return_state = 255;  // nothing queued
  }
  reset_period_statistics();
  match_output().clear_replay_buffer();
  reset_team_strategy_records();
  set_game_state(0, kPhaseKickoffPrep);
}

namespace {

constexpr std::uint8_t kStepShootoutOrder = 3;

// The shoot-out starts once the kicking-order panel is done and the screen
// is black.
void shootout_order_wait() {
  // The panel is tested before the fade is requested, so the screen does not start to darken while
  // the sides are still choosing. Either return simply tries again on the next step.
  if (match_output().shootout_order_waiting()) return;
  if (!request_screen_fade(kFadeKindOut, 16)) return;
  match_output().shootout_order_close();
  // Level 0 has to come first, as setting it clears level 1 and would wipe out the shoot-out
  // situation.
  set_game_state(0, kPhasePlay);
  set_game_state(1, kSituationShootout);
}

}  // namespace

// Works through steps on level 1: 0 prepares the line-up and starts the model rebuild, 1 waits for
// the rebuild, 2 enters play, and kStepShootoutOrder waits for the kicking order. Steps 0 and 1
// may take several frames.
void kickoff_prep_phase() {
  MatchFrameValues& f = g_match_frame;
  switch (f.stack.level[1]) {
    case 0:
      if (!request_screen_fade(kFadeKindOut, 16)) return;
      reset_play_state();
      // Gaps are filled before the formation work, so that the loops below find a complete
      // line-up.
      for (int team = 0; team < 2; ++team) fill_line_up_gaps(team);
      // The line-up is final: each player takes his formation slot, his
      // position's formation data and the rating of his fit for it.
      apply_formation_slots();
      for (int team = 0; team < 2; ++team) apply_side_formation_data(team);
      for (int id = 1; id <= 22; ++id) refresh_lineup_rating(&g_match_players.slots[id]);
      for (int i = 1; i <= 22; ++i) apply_squad_model_flags(&g_match_players.slots[i], 0xffffffffu);
      rebuild_player_models();
      set_game_state(1, 1);
      return;
    case 1:
      // A true result means the rebuild is still going on. Once it is finished, step 2 follows in
      // the same logic step.
      if (finish_player_model_rebuild()) return;
      set_game_state(1, 2);
      [[fallthrough]];
    case 2:
      set_model_rendering(1);
      match_output().goal_effects();
      reset_per_match_counters();
      if (g_match_settings.play_mode == kPlayModeShootout || f.period == kShootoutPeriod) {
        // A state of 2 is kept; any other value becomes 1.
        if (g_match_players.state.shootout_state != 2) g_match_players.state.shootout_state = 1;
        // Needed for the shoot-out play mode, which can arrive here with another period number.
        set_match_period(kShootoutPeriod);
        f.period_parity = 0;
        f.shootout_byte = 0;
        f.kickoff_byte = 0;
        // Both sides set their kicking order first.
        match_output().shootout_order_open();
        set_game_state(1, kStepShootoutOrder);
        // Called at once, so play can begin without losing a step if no panel is waiting and the
        // fade is already done.
        shootout_order_wait();
        return;
      } else if (g_match_settings.play_mode == kPlayModeReplayRun) {
        clear_in_match_request();
        set_game_state(0, kPhasePlay);
        set_game_state(1, kSituationReplay);
      } else {
        set_game_state(0, kPhasePlay);
        set_game_state(1, kSituationKickOff);
        place_players_for_kick_off();
      }
      f.kickoff_byte = 0;
      return;
    case kStepShootoutOrder:
      shootout_order_wait();
      return;
    default:
      return;
  }
}

// Runs one step of play: the head looks, then the update of the current situation, then the rule,
// statistics and net work, which builds on what that update did.
void dispatch_situation() {
  MatchFrameValues& f = g_match_frame;
  if (f.substitution_display) substitution_display_step();
  choose_head_look_targets();
  // Counts 0, 1, 2, 3 and starts again: frame 7 gives 3, frame 8 gives 0.
  f.frame_phase = static_cast<std::uint8_t>(f.frame_counter % 4);
  const std::uint8_t situation = f.stack.level[1];
  if (situation == kSituationKickOff) situation_0_update();
  else if (situation == kSituationOpenPlay) situation_1_update();
  else if (is_play_situation(situation)) run_restart_situation(situation);
  else if (situation == kSituationShootout) situation_8_update();
  else if (situation == kSituationReplay) match_output().replay_situation();
  else if (situation == kSituationHighlights) situation_14_update();
  else run_phase_handler(situation);
  mark_rule_event_frame();
  note_dead_ball_goal();
  update_match_statistics();
  ball_in_net();
  update_player_match_records();
  match_output().display_request(kDisplayPlayFrameA, 0);
  match_output().display_request(kDisplayPlayFrameB, 0);
  save_frame_end_toucher();
  // After the ball and the figures have moved: the splashes and dust they
  // raise on the pitch this frame, then the marks for the next.
  update_pitch_splashes();
}

// Exchanges the tactical data of slot i and its counterpart on the other side, so that it follows
// the teams when they change ends. Job bytes 1 to 8, the target id and three analysis bytes cross
// over; job byte 0 and all other members stay with the slot.
void swap_team_sides() {
  auto map_other_side = [](std::uint8_t id) -> std::uint8_t {
    // The higher ids must be tested first, since they would pass the next test too. With ids from
    // 1 and eleven a side, 14 becomes 3 and 3 becomes 14; ids below the first keeper stay as they
    // are.
    if (id >= kKeeperIdSide1) return static_cast<std::uint8_t>(id - kPlayersPerSide);
    if (id >= kKeeperIdSide0) return static_cast<std::uint8_t>(id + kPlayersPerSide);
    return id;
  };
  for (int i = kKeeperIdSide0; i < kKeeperIdSide0 + kPlayersPerSide; ++i) {
    MatchPlayer& a = g_match_players.slots[i];
    MatchPlayer& b = g_match_players.slots[i + kPlayersPerSide];
    std::uint8_t t = a.job_bytes[1];
    a.job_bytes[1] = b.job_bytes[1];
    b.job_bytes[1] = t;
    const std::uint8_t oa = map_other_side(a.job_target_byte);
    const std::uint8_t ob = map_other_side(b.job_target_byte);
    // The target is itself a player id, so it is mapped as well as exchanged. If slot 14 targeted
    // player 5, slot 3 now targets 16: still the same opponent.
    a.job_target_byte = ob;
    b.job_target_byte = oa;
    for (int k = 2; k < 9; ++k) {
      t = a.job_bytes[k];
      a.job_bytes[k] = b.job_bytes[k];
      b.job_bytes[k] = t;
    }
    for (int k = 0; k < 3; ++k) {
      t = a.analysis_tail[k];
      a.analysis_tail[k] = b.analysis_tail[k];
      b.analysis_tail[k] = t;
    }
  }
}

// The look timer doubles as a state. From 127 down to 1 the player is looking, 0 ends the look and
// jumps to 255, 255 down to 129 is a pause, and 128 means free to choose. A look set to 30 thus
// lasts 30 steps, and about 128 more pass before the next choice.
void choose_head_look_targets() {
  const MatchFrameValues& f = g_match_frame;
  const std::uint8_t situation = f.stack.level[1];
  if (f.freeze || situation == kSituationReplay || situation == kSituationHighlights) return;
  int look_mode = 0;
  if (f.run_kind == 0 && f.stack.level[0] == kPhasePlay) {
    if (situation == kSituationOpenPlay) look_mode = 1;
    else if (situation == kSituationFreeKick || situation == kSituationCorner) look_mode = 2;
  }
  for (int slot = 1; slot <= 22; ++slot) {
    MatchPlayer& p = g_match_players.slots[slot];
    // The mode drops to 0 on each step and is raised to 2 only while a look is running, so a
    // target chosen in this step takes effect on the next.
    set_head_look_mode(&p, 0);
    MotionPlayer* mp = motion_player_of(p);
    if (!mp) continue;
    HeadLookRequest& look = mp->head_look;
    if (look_mode == 0 || !mp->active) {
      // Leaves the player free to choose, so he need not sit through a pause once looks are
      // allowed again.
      look.timer = kHeadLookChoose;
      continue;
    }
    const std::uint8_t t = look.timer;
    if (t >= 1 && t <= 127) {
      look.timer = static_cast<std::uint8_t>(t - 1);
      set_head_look_mode(&p, 2);
      continue;
    }
    if (t == 0) {
      look.timer = kHeadLookIdle;
      continue;
    }
    if (t > kHeadLookChoose) {
      look.timer = static_cast<std::uint8_t>(t - 1);
      continue;
    }
    if (match_random_below(5) != 0 || !head_look_role(p.role)) continue;
    choose_for_player(p, look_mode);
  }
}

// Counts down the period's own frames first and the added time after them, one frame per call. The
// two do not overlap: the call that brings frames_left to 0 leaves added_time untouched.
void run_stoppage_time() {
  MatchClock& c = g_match_clock;
  if (c.frames_left != 0) {
    c.frames_left -= 1;
    std::int32_t minute = frames_per_minute(g_match_frame.period);
    // Keeps the division for the stoppage board from dividing by zero.
    if (minute < 1) minute = 1;
    // Fixes the added time at an evenly spread random frame of the last minute. With 60 frames to
    // the minute the chance is 1 in 59 at 59 frames left, then 1 in 58, and certain at 1 frame
    // left.
    if (c.frames_left < minute && !c.added_time_fixed && match_random_below(c.frames_left) == 0) {
      compute_added_time();
      cap_added_time();
      c.added_time_fixed = 1;
      // Uses the capped value and rounds down: 150 frames at 60 per minute show as 2.
      match_output().display_request(kDisplayStoppageBoard, c.added_time / minute);
    }
    if (c.frames_left == 0) c.time_elapsed = 1;
    return;
  }
  // With 3 frames of added time, the calls leave 2, then 1, then 0, and the last one stops the
  // clock. Added time that is already 0 stops it on the first call.
  if (c.added_time <= 1) {
    c.added_time = 0;
    c.added_time_running = 0;
    return;
  }
  c.added_time = static_cast<std::int16_t>(c.added_time - 1);
}

void init_squad_stamina() {
  const std::uint32_t m = g_match_settings.match_length;
  for (auto& team : g_team_data.squads) {
    for (SquadPlayer& sp : team) {
      const std::int32_t a = static_cast<std::int32_t>(squad_ability(sp, kStaminaWord, kStaminaBit));
      const std::int32_t b = sp.stamina_class;
      // The two branches meet at ability 70, where 3 * 70 * 70 is 14700. Below that the tail is
      // flat; at 80 it is 2000 + 19200 = 21200.
      const std::int32_t tail = a < 70 ? 14700 : 200 * (a - 70) + 3 * a * a;
      // Each step of stamina_class takes 360 off the base, 3 times 120.
      const std::int32_t base = (static_cast<std::int32_t>(rescale_percent(a, 50)) + 6 - 3 * b) * 120 + 200 * a + tail;
      // Grows with the match length just as the real length of a period does: setting 1 gives
      // twice the stamina of setting 0. The clock factor is divided by the same length + 1.
      const std::int32_t s = base * static_cast<std::int32_t>(m + 1) * 100;
      sp.stamina = s;
      sp.stamina_start = static_cast<std::uint32_t>(s);
      sp.max_stamina = static_cast<std::uint32_t>(s);
      sp.stamina_rate = static_cast<std::uint32_t>(g_sim_rate.sim_fps) * 1000u;
    }
  }
}

void set_match_run_kind(std::uint32_t value) { g_match_frame.run_kind = value; }
std::uint32_t match_run_kind() { return g_match_frame.run_kind; }

void update_player_pose(MatchPlayer* player) { pose_player_from_motion(player->id); }

// Sets period and parity together so that they agree; the parity is 1 in periods 1 and 3.
void set_match_period(std::uint8_t n) {
  g_match_frame.period = n;
  g_match_frame.period_parity = n % 2;
}

void start_next_period() {
  MatchFrameValues& f = g_match_frame;
  set_match_period(static_cast<std::uint8_t>(f.period + 1));
  // The player ids change sides: a marker or roll of the last period no
  // longer names anyone.
  g_match_injuries.down.active = 0;
  g_match_injuries.injury.active = 0;
  g_match_injuries.roll.flag = 0;
  // The teams change ends and take the kick-off in turn: team 0 in the
  // first half, team 1 in the second; the kick-off set-up reads the side
  // from the ball's owner.
  const int kicking_team = f.period & 1;
  // Turns the kicking team into the side it now plays on. In period 1 that is 1 ^ 1 and in period
  // 2 it is 0 ^ 0, both side 0, and adding 1 picks the second id of that side.
  g_ball_play.ball_owner = static_cast<std::uint8_t>(first_id_of_side(kicking_team ^ f.period_parity) + 1);
  // Comes after the period change, because the period start phase reads the new number.
  set_game_state(0, kPhasePeriodStart);
}

// Ties player slot, motion player and character model together by one index. The model keeps a
// pointer to the slot's x and reads y and z behind it, so these three must stay adjacent and the
// slot must not move.
void init_match_figures() {
  reset_simulation_records();
  setup_model_frame();
  for (int i = 0; i < kMatchPlayerSlots; ++i) {
    MatchPlayer& p = g_match_players.slots[i];
    MotionPlayer& mp = g_motion_players.players[i];
    p.id = static_cast<std::uint8_t>(i);
    p.motion_slot = static_cast<std::uint8_t>(i);
    // The figure is drawn where the player stands: the model reads the
    // slot's x, y and z.
    if (CharacterModel* m = charmodel_create(i)) m->position = &p.x;
    mp.model_visible = 1;
    p.pass_lead_b = 0;
  }
}

void reset_head_look_frame() {
  reset_head_look_bones();
  foot_adjust_reset();
}

void place_ball_model() {
  if (!get_model_pose_enabled()) return;
  BallModelPlacement& b = g_ball_model_placement;
  // Goes from pitch to model space: a fifth of the size, with x mirrored. A ball at x 500, y 20 is
  // drawn at -100, 4.
  b.position[0] = -0.2f * g_ball.m.x;
  b.position[1] = 0.2f * g_ball.m.y;
  b.position[2] = 0.2f * g_ball.m.z;
  // The sentinel in x alone decides whether there is a focus point; z is not tested.
  b.marker_shown = g_ball_play.focus_point_x != kNoPoint ? 1 : 0;
  if (b.marker_shown) {
    b.marker_position[0] = -0.2f * static_cast<float>(g_ball_play.focus_point_x);
    b.marker_position[1] = 0.0f;
    b.marker_position[2] = 0.2f * static_cast<float>(g_ball_play.focus_point_z);
  }
  // The models are drawn where the placement puts them: the ball turned by
  // its spin, the marker shown only at a focus point.
  if (ModelInstance* ball = g_ball_models.ball) {
    std::copy(b.position, b.position + 3, ball->position);
    ball->quaternion_mode = 1;
    std::copy(g_ball.model_orientation, g_ball.model_orientation + 4, ball->quaternion);
  }
  if (ModelInstance* marker = g_ball_models.under) {
    // With no focus point the copy below passes on the old marker position, which does not show
    // because the marker is disabled here.
    marker->enabled = b.marker_shown;
    std::copy(b.marker_position, b.marker_position + 3, marker->position);
  }
}

void pose_all_players() {
  if (!get_model_pose_enabled()) return;
  const bool playback = g_match_players.state.replay_playback != 0;
  for (int i = 0; i < kMatchPlayerSlots; ++i) {
    MatchPlayer& p = g_match_players.slots[i];
    MotionPlayer* mp = motion_player_of(p);
    if (!mp || !mp->active) continue;
    if (playback) match_output().replay_pose(p.id);
    else pose_player_from_motion(p.id);
    // Notes what has just been posed, since motion, frame and facing may move on before the figure
    // is posed again.
    mp->shown_motion = static_cast<std::int16_t>(mp->motion_id);
    mp->shown_frame = mp->frame;
    mp->shown_mirror = mp->mirror;
    mp->shown_facing = static_cast<std::int16_t>(p.facing);
    // The next frame's blended starts may flip the pose buffer again.
    mp->pose_flipped = 0;
    mp->pose_done = 0;
  }
  BallModelPlacement& b = g_ball_model_placement;
  // Chosen afresh on each call, so the normal scale returns by itself when the playback ends.
  if (playback) {
    b.scale[0] = 2.0f;
    b.scale[1] = 3.0f;
    b.scale[2] = 10.0f;
  } else {
    b.scale[0] = 1.6f;
    b.scale[1] = 2.4f;
    b.scale[2] = 4.0f;
  }
}

void update_player_head_look() {
  if (!get_model_pose_enabled()) return;
  update_head_look();
  foot_adjust_all();
}

void set_player_model_params() {
  if (!get_model_pose_enabled()) return;
  apply_player_model_params();
}

void set_skeleton_time_base() {
  if (!get_model_pose_enabled()) return;
  // Comes after the pose test, so the breath clock pauses while posing is off and carries on from
  // the same count.
  g_match_frame.breath_counter += 1;
  set_breath_clock(g_match_frame.breath_counter);
  breath_step();
  // The breath is stepped even when drawing is off, so it does not jump when drawing resumes.
  if (get_model_draw_enabled()) breath_draw();
}

std::uint8_t match_half_rate_flag() { return g_match_frame.half_rate; }
std::uint8_t replay_running_flag() { return g_match_frame.replay_running; }

// Names the handler a situation lacks. For situation 6 with an empty slot it returns
// "situation_6_update". A null result can mean a filled slot, a slot that has no name, such as 18,
// or a situation outside the table.
const char* phase_handler_stand_in(std::uint8_t situation) {
  for (int slot = 0; slot < kMatchPhaseHandlerSlots; ++slot)
    if (kPhaseHandlerSituations[slot] == situation)
      return g_match_phase_handlers.slot[slot] ? nullptr : kPhaseHandlerNames[slot];
  return nullptr;
}
