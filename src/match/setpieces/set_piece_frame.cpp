/*
 * Supplies the steps a restart goes through around a stoppage: waiting, fading to black, the
 * stoppage checks, walking the players to their places at many simulated frames per call, and the
 * live step after it. The polled steps return true once they are done, whereas the two run
 * functions move level 2 of the state stack themselves and return whether the step was theirs.
 * g_set_piece_frame carries the walk's frame limit, its count and the reload flag from call to
 * call, and clear_fast_forward_state puts these back for a new restart.
 */
#include "match/setpieces/set_piece_frame.h"

#include <cmath>


#include "core/fade.h"
#include "graphics/characters/match_models.h"
#include "match/actions/shared/all_players.h"
#include "match/core/action_codes.h"
#include "match/core/ball.h"
#include "match/core/controlled_players.h"
#include "match/core/fouls.h"
#include "match/core/loose_ball.h"
#include "match/core/match_flow.h"
#include "match/core/match_frame.h"
#include "match/core/match_output.h"
#include "match/core/match_player.h"
#include "match/core/play_modes.h"
#include "match/core/team_data.h"
#include "match/core/match_setup.h"
#include "match/core/mode5_queries.h"
#include "match/core/player_models.h"
#include "match/core/sim_rate.h"
#include "match/motion/match_pad_records.h"
#include "match/motion/motion_player.h"
#include "match/setpieces/restart_positions.h"
#include "match/setpieces/restarts.h"
#include "match/setpieces/set_piece_roles.h"
#include "match/setpieces/situation_handlers.h"

namespace {
constexpr int kFadeSpeed = 16;
constexpr std::uint8_t kReadyLimit = 1;
constexpr std::uint8_t kReloadLimit = 255;
// After a model reload the walk is run 187 frames a logic frame until 750
// frames are simulated.
constexpr int kReloadFramesPerStep = 187;
constexpr std::uint32_t kReloadFrames = 750;
// The fast-forward is overdue after 30 seconds of simulated frames.
constexpr std::uint32_t kOverdueSeconds = 30;
constexpr std::uint16_t kArrivedAndWaiting = 25;
constexpr std::int32_t kBankWaitSeconds = 2;

bool drill_sub_kind(int k) {
  return g_match_settings.play_mode == kPlayModeDrills && g_match_settings.drill_kind == k;
}

// One simulated frame of the walk; MatchFrameCounter counts every frame
// after the first of a logic frame, so that schedules keyed to it run on.
void simulate_frame(int index) {
  if (index > 0) g_match_frame.frame_counter += 1;
  wind_down_players();
}

// Counts a restart without a valid taker as arrived, so that the fast-forward does not wait for
// nobody.
bool taker_arrived() {
  const std::uint8_t t = g_match_flow.restart_taker;
  if (!is_player_id(t)) return true;
  const MatchPlayer& p = player_by_id(t);
  return p.action_state == kActWalkToRestart && p.sub_state == kArrivedAndWaiting;
}
}  // namespace

void reset_set_piece_frame() { g_set_piece_frame = SetPieceFrame{}; }

bool motion_bank_wait_over(bool ready) {
  // Frames are counted only while the bank is not ready. At 60 frames a second and a count
  // starting from 0, the 121st such call gives true.
  return ready || ++g_restart_wait.frames > kBankWaitSeconds * static_cast<std::int32_t>(g_sim_rate.sim_fps);
}

void take_restart_controller_rows(MatchPlayer* taker) {
  SetPieceFrame& sf = g_set_piece_frame;
  if (sf.restart_set) {
    restore_rows_after_set_piece();
  } else {
    update_controlled_players(taker, 6);
    save_controller_rows();
  }
  sf.restart_set = 1;
  sf.models_reloaded = 0;
}

void clear_fast_forward_state() {
  SetPieceFrame& f = g_set_piece_frame;
  f.fast_forward_limit = 128;
  f.fast_forward_count = 0;
  f.restart_set = 0;
  f.models_reloaded = 0;
  f.taker_entry = 255;
}

std::uint8_t fast_forward_limit() {
  // With a limit of 0 the walk loop would simulate nothing and its frame count would stand still,
  // so the walk could not even become overdue.
  if (g_set_piece_frame.fast_forward_limit == 0) g_set_piece_frame.fast_forward_limit = 1;
  return g_set_piece_frame.fast_forward_limit;
}

void set_fast_forward_limit(int n) { g_set_piece_frame.fast_forward_limit = static_cast<std::uint8_t>(n == 0 ? 1 : n); }

void count_fast_forward_frame() { g_set_piece_frame.fast_forward_count += 1; }

std::uint32_t fast_forward_frames() { return g_set_piece_frame.fast_forward_count; }

bool fast_forward_overdue() {
  return g_set_piece_frame.fast_forward_count > kOverdueSeconds * static_cast<std::uint32_t>(g_sim_rate.sim_fps);
}

void stand_at_target(MatchPlayer& p) {
  p.x = p.target_x;
  p.z = p.target_z;
  p.y = 0.0f;
  p.speed = 0;
}

void set_match_overlays(int on) {
  match_output().hud_show(on);
  set_restart_rendering(on);
}

// Both counters fall in the same call, not one after the other: with a hold of 10 and 30 situation
// frames, replay_record is cleared from the 10th call on and the 30th returns true.
bool restart_wait_step() {
  wind_down_players();
  RestartWaitState& w = g_restart_wait;
  if (w.hold_counter > 0) w.hold_counter -= 1;
  if (w.situation_frames > 0) w.situation_frames -= 1;
  if (w.hold_counter > 0) return false;
  g_match_frame.replay_record = 0;
  if (w.situation_frames > 0) return false;
  g_set_piece_frame.snapshot_ready = 0;
  return true;
}

bool restart_fade_step() {
  wind_down_players();
  if (!drill_sub_kind(2) && !request_screen_fade(kFadeKindOut, kFadeSpeed)) return false;
  return true;
}

namespace {
// The near-miss test: a low exit (above -1136, under 4.4 metres) within
// 2856 of the goal's middle.
constexpr float kNearMissHeight = -1136.0f, kNearMissZ = 2856.0f;
constexpr std::uint8_t kNearMissKindByte = 3, kNearMissCompanionByte = 4;
}  // namespace

void note_near_miss(int kind) {
  std::uint8_t* bytes = g_match_players.state.replay_bytes;
  // Cleared before any early return, so that a near miss noted at an earlier restart cannot be
  // replayed at this one.
  bytes[kNearMissKindByte] = bytes[kNearMissCompanionByte] = 0;
  if (g_match_settings.play_mode == kPlayModeDrills && !drill_sub_kind(4)) return;
  const MatchFlowValues& f = g_match_flow;
  if (!(f.restart_y > kNearMissHeight && std::fabs(f.restart_z) < kNearMissZ)) return;
  const std::uint16_t* h = g_ball.state_history;
  bool near = false;
  if (kind == kNearMissCornerReplay) {
    // Deflected or over the line shortly after a shot.
    const bool shot = h[1] == kBallShot || h[2] == kBallShot || h[3] == kBallShot;
    near = (h[0] == kBallDeflected || h[0] == kBallOutOfPlay) && shot;
  } else {
    // Straight from a shot or a strike.
    near = h[0] == kBallShot || h[0] == kBallStruckFirstTime || h[0] == kBallShotOnRun || h[0] == kBallOutOfPlay;
  }
  if (!near) return;
  bytes[kNearMissKindByte] = static_cast<std::uint8_t>(kind);
  bytes[kNearMissCompanionByte] = 1;
}

bool near_miss_replay_starts() {
  std::uint8_t* bytes = g_match_players.state.replay_bytes;
  const int kind = bytes[kNearMissKindByte];
  // A pending restart returns before the byte is cleared, so the near miss stays noted. Otherwise
  // the byte is cleared before the replay is asked for, so that a later call cannot start the same
  // one twice.
  if (kind == 0 || g_foul_watch.deferred.pending) return false;
  bytes[kNearMissKindByte] = 0;
  return match_output().near_miss_replay(kind);
}

int restart_check_step(int check) {
  switch (check) {
    case 1: return check_players_down() == 1 ? 2 : 0;
    case 2: return check_returning_player() == 1 ? 3 : 0;
    case 3: {
      const int r = check_pending_substitution();
      return r == 1 ? 4 : (r == 2 ? -1 : 0);
    }
    case 4: return check_injury_stoppage() == 1 ? 5 : 0;
    default: return 5;
  }
}

void save_possession_of_team(int team) {
  g_ball_play.out_of_possession[team & 1] = 0;
  g_ball_play.out_of_possession[(team & 1) ^ 1] = 1;
}

void keep_taker_team_in_possession(std::uint8_t step) {
  if (step == 0) return;
  if (const MatchPlayer* t = restart_taker_or_null()) save_possession_of_team(t->team);
}

std::uint8_t restart_step_up_to(std::uint8_t last) {
  const std::uint8_t step = get_game_state(2);
  if (step <= last) return step;
  set_game_state(2, 0);
  return 0;
}

bool run_scene_restart_wait_steps(std::uint8_t step, const SceneRestartSteps& steps, std::uint16_t scene_lead) {
  if (step == steps.wait) {
    if (!restart_wait_step()) return true;
    if (last_ball_player_plays(scene_lead)) start_restart_scene();
    else set_game_state(2, steps.fade);
    return true;
  }
  if (step == steps.fade) {
    // The near miss is asked for only when the fade is done. If its replay starts, the step is not
    // moved on here.
    if (!restart_fade_step() || near_miss_replay_starts()) return true;
    set_game_state(2, steps.leaving);
    return true;
  }
  return false;
}

bool run_restart_check_steps(std::uint8_t step, const RestartCheckSteps& steps) {
  if (step == steps.shortage) {
    wind_down_players();
    set_game_state(2, restart_shortage_kind() == 2 ? steps.shortage_hook : steps.leaving);
    return true;
  }
  if (step == steps.shortage_hook) {
    if (run_shortage_hook()) set_game_state(2, steps.leaving);
    return true;
  }
  if (step < steps.leaving || step > steps.leaving + 3) return false;
  const int r = restart_check_step(step - steps.leaving + 1);
  if (r == 0) return true;
  // The four checks need consecutive steps, with the step that follows them at leaving + 4. With
  // leaving at 6, step 8 runs check 3; a result of 4 leads to step 9, and a 5 from the last check
  // leads to step 10.
  set_game_state(2, r < 0 ? steps.reload : static_cast<std::uint8_t>(steps.leaving + r - 1));
  return true;
}

bool restart_reload_step() {
  if (!restart_wait_ready()) return false;
  SetPieceFrame& f = g_set_piece_frame;
  f.fast_forward_limit = kReloadLimit;
  f.models_reloaded = 1;
  f.fast_forward_count = 0;
  return true;
}

void restart_taker_preparation() {
  wind_down_players();
  if (!g_set_piece_frame.restart_set) stop_restart_walks();
  const std::uint8_t t = g_match_flow.restart_taker;
  if (is_player_id(t)) {
    const std::uint16_t key = restart_motion_key(t);
    if (key != 0) load_extra_motion_bank(key);
  }
  // Restarts the clock that the run-in reads to send players after a free ball.
  g_loose_ball.frames_since_touch = 0.0f;
  set_match_overlays(0);
}

bool fast_forward_walk_step(bool (*ready_test)(), std::uint32_t minimum_frames, std::uint8_t taker_state) {
  const bool ready = extra_motion_bank_ready();
  clear_pad_records();
  const std::uint8_t t = g_match_flow.restart_taker;
  const bool in_taker_state = is_player_id(t) && player_by_id(t).action_state == taker_state;
  if (g_set_piece_frame.models_reloaded || in_taker_state) {
    if (!motion_bank_wait_over(ready)) return false;
    // Four calls give 748 frames, just short of 750, so from a count of 0 the fifth call ends the
    // walk at 935.
    for (int i = 0; i < kReloadFramesPerStep; ++i) {
      simulate_frame(i);
      count_fast_forward_frame();
    }
    return fast_forward_frames() >= kReloadFrames;
  }
  if (fast_forward_overdue() &&
      motion_bank_wait_over(ready))
    return true;
  // The bound is kept inside a step too: a step of up to 128 frames that
  // started just short of it would otherwise walk on past it.
  for (int i = 0; i < fast_forward_limit() && !fast_forward_overdue(); ++i) {
    simulate_frame(i);
    // The frame under test is not counted yet: with a minimum of 60, the 62nd simulated frame is
    // the first that can pass.
    if (taker_arrived() && ready_test() && fast_forward_frames() > minimum_frames) {
      // A limit of 1 ends this loop after the current frame and slows later calls to one frame
      // each while the bank is awaited, so motion_bank_wait_over counts once per call and not once
      // per simulated frame.
      set_fast_forward_limit(kReadyLimit);
      if (motion_bank_wait_over(ready)) return true;
    }
    count_fast_forward_frame();
  }
  return false;
}

void set_piece_live_step() {
  SetPieceFrame& f = g_set_piece_frame;
  // Level 3 tracks the fade-in: 0 until the screen is back, 1 for a single frame, then 2 from
  // there on. The players and the ball are updated in all of them, so the figures already move
  // while the picture comes up.
  switch (get_game_state(3)) {
    case 0:
      if (!request_screen_fade(kFadeKindIn, kFadeSpeed)) break;
      f.snapshot_ready = 1;
      g_match_flow.foul_called = 0;
      set_game_state(3, 1);
      break;
    case 1: set_game_state(3, 2); break;
    default: break;
  }
  auto_switch_players();
  update_all_players();
  update_ball();
  // Level 1 is read after the updates, so a situation they have changed is seen in this same
  // frame.
  const std::uint8_t s = get_game_state(1);
  if (s == kSituationThrowIn && (f.throw_in_flags & 1)) f.snapshot_ready = 0;
  restart_marking_setups();
}

// False when the last toucher's id is not valid or he has no motion record;
// run_scene_restart_wait_steps then takes the fade instead of the scene.
bool last_ball_player_plays(std::uint16_t motion) {
  const std::uint8_t id = g_ball_play.touch_ids[0];
  if (!is_player_id(id)) return false;
  const MotionPlayer* mp = motion_player_of(player_by_id(id));
  return mp && mp->motion_id == motion;
}

void start_restart_scene() {
  set_game_state(1, kSituationCornerScene);
  set_game_state(2, 0);
}
