#include "match/setpieces/offside_situation.h"

#include "core/fade.h"
#include "match/actions/shared/player_services.h"
#include "match/ai/tactics/team_analysis.h"
#include "match/ai/tactics/team_positions.h"
#include "match/ai/tactics/team_tactics.h"
#include "match/core/action_codes.h"
#include "match/core/ball.h"
#include "match/core/fouls.h"
#include "match/core/match_clock.h"
#include "match/core/match_flow.h"
#include "match/core/match_frame.h"
#include "match/core/match_output.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/match_state.h"
#include "match/core/mode5_queries.h"
#include "match/core/offside.h"
#include "match/core/out_of_play.h"
#include "match/core/sim_rate.h"
#include "match/setpieces/restarts.h"
#include "match/setpieces/set_piece_frame.h"
#include "match/setpieces/situation_handlers.h"

namespace {
constexpr std::uint8_t kSituationFlagScene = 23;
constexpr std::uint8_t kSituationShortFlagScene = 27;
constexpr std::uint8_t kSituationDrillEnd = 4;
constexpr std::uint8_t kReplayJob = 55;
// The short flag scene is rolled in the one frame the pause counter reads
// this value, with this chance in a hundred.
constexpr std::int32_t kShortSceneFrame = 45;
constexpr std::int32_t kShortSceneChance = 5;
constexpr int kFadeStep = 16;
constexpr int kCameraPlay = 0;
constexpr std::int32_t kHandOverMinutes = 5;
// The drill's ball state of a ball held by the keeper.
constexpr std::uint16_t kDrillBallHeld = 11;

MatchPlayer* focus_player() {
  const std::uint8_t id = g_match_flow.restart_taker;
  return is_player_id(id) ? &player_by_id(id) : nullptr;
}

void set_up() {
  prepare_restart();
  g_match_flow.restart_kind = kRestartKindOffside;
  g_match_players.state.out_of_play_latch = 0;
  wind_down_players();
  match_output().referee_cue(kRefereeCueOffside);
  set_game_state(2, kOffsideStepPause);
}

// A ball that went out while the pause ran brings on the assistant's flag
// scene, unless the offender already lies in his stoppage reaction.
bool flag_scene_for_ball_out() {
  const MatchStateRecord& o = g_match_players.state;
  if (!o.out_of_play_latch || g_restart_wait.situation_frames == 0 || o.pause_block) return false;
  if (mode5_active() && !mode5_kind4()) return false;
  const MatchPlayer* f = focus_player();
  if (!f || f->action_state == kActStoppage) return false;
  if (!offside_watch_flag(f, 0, 0) || offside_watch_flag(f, 4, 0)) return false;
  match_output().referee_cue(kRefereeCueFoul);
  set_game_state(1, kSituationFlagScene);
  set_game_state(2, 0);
  return true;
}

void pause_step() {
  MatchStateRecord& o = g_match_players.state;
  RestartWaitState& w = g_restart_wait;
  wind_down_players();
  if (w.hold_counter > 0) w.hold_counter -= 1;
  if (w.situation_frames > 0) w.situation_frames -= 1;
  if (check_out_of_play() != kInPlay) o.out_of_play_latch = 1;
  if (flag_scene_for_ball_out()) return;
  if (w.hold_counter > 0) return;
  g_match_frame.replay_record = 0;
  if (w.situation_frames == kShortSceneFrame) {
    // The draw is made whatever blocks the scene, so the stream keeps its
    // order; the step waits either way.
    if (match_random_below(100) < kShortSceneChance && !o.scene_block && w.hold_counter == 0) {
      set_game_state(1, kSituationShortFlagScene);
      set_game_state(2, 0);
    }
    return;
  }
  if (w.situation_frames > 0) return;
  g_set_piece_frame.snapshot_ready = 0;
  if (!(mode5_active() && mode5_kind2()) && !request_screen_fade(kFadeKindOut, kFadeStep)) return;
  // A close-up of a reacting player still running is ended in the black.
  if (scene_shot_flags() != 0) {
    match_output().camera_kind(kCameraPlay);
    match_output().clear_camera_cues();
    end_scene_shot();
  }
  const MatchPlayer* f = focus_player();
  const int team = f ? (f->team & 1) : 0;
  g_ball_play.out_of_possession[team] = 0;
  g_ball_play.out_of_possession[team ^ 1] = 1;
  refresh_players_job(kReplayJob);
  o.offside_replay_return = 1;
  if (mode5_active() && !mode5_kind4()) {
    set_game_state(2, kOffsideStepHeldFoul);
    return;
  }
  // The replay of the offside comes back to step 2 itself; with no replay
  // to show the step follows at once.
  if (!match_output().offside_replay()) {
    o.offside_replay_return = 0;
    set_game_state(2, kOffsideStepHeldFoul);
  }
}

// A foul held under advantage when the offside was called is given first:
// its stoppage comes back to the level-2 step `resume` of the situation
// `situation`.
bool give_held_foul(int level, std::uint8_t value) {
  if (!foul_held_under_advantage() || players_down_mask() != 0) return false;
  std::uint8_t stack[kGameStateLevels];
  for (int i = 0; i < kGameStateLevels; ++i) stack[i] = g_match_frame.stack.level[i];
  stack[level] = value;
  start_foul_restart(stack);
  return true;
}

void held_foul_step() {
  g_match_players.state.offside_replay_return = 0;
  if (give_held_foul(2, kOffsideStepHandOver)) return;
  set_game_state(2, kOffsideStepHandOver);
}

void hand_over() {
  match_output().clear_camera_cues();
  advance_match_clock(kHandOverMinutes);
  match_output().clear_replay_buffer();
  g_match_flow.restart_kind = kRestartKindOffside;
  g_restart_wait.situation_frames = 0;
  if (mode5_active() && mode5_kind0() && !mode5_variant0()) {
    match_output().hud_fade_end();
    set_game_state(1, kSituationDrillEnd);
  } else {
    set_game_state(1, kSituationFreeKick);
  }
  set_game_state(2, 0);
}
}  // namespace

void situation_12_update() {
  switch (get_game_state(2)) {
    case kOffsideStepPause: pause_step(); return;
    case kOffsideStepHeldFoul: held_foul_step(); return;
    case kOffsideStepHandOver: hand_over(); return;
    default: set_up(); return;
  }
}

bool drill_time_check() {
  if (!mode5_kind0()) return false;
  const std::int32_t variant = mode5_kind0_variant();
  g_drill_flags.time_checked = 1;
  if (variant < 1 || variant > 4) return false;
  const std::int32_t fps = g_sim_rate.sim_fps;
  std::int32_t t = g_match_clock.frames_left;
  const bool team0_lost_ball = g_ball_play.out_of_possession[0] == 1;
  const std::uint8_t s = get_game_state(1);
  if (t >= fps && (g_ball_play.keeper_ball_flag || (is_player_id(g_ball_play.ball_controller) && team0_lost_ball) ||
                   s == kSituationOffside || s == kSituationFoul))
    t = fps;
  if (variant == 1) {
    if (t >= 5 * fps && g_ball.state == kDrillBallHeld) t = 5 * fps;
  } else if (t >= 6 * fps && team0_lost_ball) {
    t = 6 * fps;
  }
  t -= 1;
  g_match_clock.frames_left = t;
  if (t > 0) return false;
  if (!give_held_foul(1, kSituationDrillEnd)) set_game_state(1, kSituationDrillEnd);
  return true;
}
