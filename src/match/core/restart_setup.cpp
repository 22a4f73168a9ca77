// The preparation every stoppage runs through. A set-piece handler calls
// begin_restart or prepare_restart on its first step, runs the common
// checks (players down, substitutions, injuries, a returning player, a side
// left short), then counts the restart wait state while the players walk to
// their places, until restart_wait_ready reports the restart placed after
// the fade and the model rebuild.
#include <cstdlib>

#include "graphics/characters/match_models.h"
#include "match/ai/team_analysis.h"
#include "match/core/ball.h"
#include "match/core/match_clock.h"
#include "match/core/match_flow.h"
#include "match/core/match_frame.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/match_setup.h"
#include "match/core/net_cloth.h"
#include "match/core/restarts.h"
#include "match/core/rule_event.h"
#include "match/core/sim_rate.h"
#include "match/motion/motion_player.h"
#include "modes/team_data.h"
#include "presentation/match_display.h"
#include "shell/system_values.h"
#include "sound/match_sound.h"

namespace {
constexpr std::uint32_t kPlayModeDrills = 5;
constexpr std::uint16_t kStandMotion = 447;
constexpr std::uint16_t kFirstWalkMotion = 1482;
constexpr std::uint16_t kLastWalkMotion = 1505;
constexpr std::uint8_t kStateRestartStand = 253;
constexpr std::uint8_t kStateOffBall = 7;
constexpr std::uint8_t kStateScripted = 51;
constexpr int kRestartCamera = 3;
constexpr int kNetAndSoundCue = 13;
constexpr std::uint8_t kSituationPeriodEnd = 10;
constexpr std::uint8_t kSituationReturning = 15;
constexpr std::uint8_t kSituationInjury = 16;
constexpr std::uint8_t kSituationPlayersDown = 32;
constexpr int kShortSide = 6;

// Each call both requests the fade-out and reports whether it is complete, so callers return early
// on false and have to be called again until it is true.
bool faded_out() { return request_screen_fade(kFadeKindOut, 16) != 0; }

std::uint8_t situation() { return get_game_state(1); }

bool in_match() { return get_game_state(0) == kPhasePlay; }

// Situations 15 to 17, 26 and 32 keep the restart they interrupted in the
// restart kind.
bool holds_restart_kind(std::uint8_t s) { return (s >= 15 && s <= 17) || s == 26 || s == 32; }

// Situation 6 (foul) with a deferred restart of the given saved situation.
bool deferred_restart_of(std::uint8_t saved) {
  // Index 1 of the saved levels corresponds to level 1 of the live state, the one situation()
  // reads.
  const MatchStateRecord& r = g_match_players.state;
  return situation() == 6 && r.deferred_flag && r.deferred_levels[1] == saved;
}

// Situation 11 (replay) followed by the given restart, or by the stored
// follow-up situation.
bool replay_followed_by(std::uint8_t follow_up, std::uint8_t stored) {
  const MatchStateRecord& r = g_match_players.state;
  if (situation() != 11) return false;
  // The two arguments use different numberings. A corner passes 3 and 4: replay byte 3 names it
  // directly, while byte 11 defers to the stored situation, which must then be 4.
  return r.replay_bytes[0] == follow_up || (r.replay_bytes[0] == 11 && r.replay_resume.situation == stored);
}
}  // namespace

void begin_restart() {
  // The loop needs the old situation, which set_game_state replaces with open play further down.
  const bool kick_off = situation() == kSituationKickOff;
  for (MatchPlayer& p : g_match_players.slots) {
    if (p.motion) end_motion_blend(p.motion);
    p.ball_angle = angle_to_point(p.x, p.z, g_ball.m.x, g_ball.m.z);
    p.return_state = kNoActionState;
    if (kick_off) p.pressure_mode = 1;
  }
  save_touch_run();
  set_camera_kind(kRestartCamera);
  MatchStateRecord& r = g_match_players.state;
  r.replay_playback = 0;
  request_net_reset();
  restart_wait_reset();
  const bool drills = g_match_settings.play_mode == kPlayModeDrills;
  const std::uint32_t run = match_run_kind();
  // The display request is left out for run kind 4, and for run kind 6 only while drill kind 2 is
  // played; run kind 6 outside the drills still makes it.
  if (!(run == 4 || (run == 6 && drills && g_match_settings.drill_kind == 2))) hud_request_show(1);
  g_match_clock.added_time_running = drills ? 0 : 1;
  g_restart_wait.ball_claim_countdown = 6;
  // The offside and advantage state of the stopped play goes back to idle values, so that a
  // whistle still counting down does not carry over into the restart.
  r.offside_mask = 0;
  r.offside_watched_side = 255;
  r.offside_whistle_timer = kNoRefereeTimer;
  r.advantage_timer = kNoRefereeTimer;
  r.sign_countdown = 0;
  set_game_state(1, kSituationOpenPlay);
  refresh_player_fatigue();
  g_rule_event.restart_byte = 0;
}

void prepare_restart() {
  for (MatchPlayer& p : g_match_players.slots) p.restart_substate = 0;
  restart_wait_reset();
  const std::int32_t fps = g_sim_rate.sim_fps;
  RestartWaitState& w = g_restart_wait;
  // At 60 frames per second with the screen shown, the hold is 30 frames and the situation gets 30
  // + 60 = 90, or 30 + 120 = 150 in the drills. With no screen shown both are 0.
  if (screen_shown()) {
    w.hold_counter = fps / 2;
    w.situation_frames = fps / 2 + (g_match_settings.play_mode == kPlayModeDrills ? 2 * fps : fps);
  } else {
    w.hold_counter = 0;
    w.situation_frames = 0;
  }
}

void stop_player_for_restart(MatchPlayer* p) {
  if (p->motion) {
    set_motion(p->motion, kStandMotion, 0);
    end_motion_blend(p->motion);
  }
  p->speed = 0;
  p->action_state = kStateRestartStand;
  p->sub_state = 0;
  // Value 1 is the first stage; restart_wait_ready later raises all 22 players to 2.
  p->restart_ready = 1;
}

void reset_parked_players() {
  for (int i = 1; i <= 22; ++i) {
    MatchPlayer& p = g_match_players.slots[i];
    // An exact match is needed, so a player merely close to that x is left alone. His position is
    // not changed here, only his motion, visibility, speed and state.
    if (p.x != kOffPitchX) continue;
    if (p.motion) {
      set_motion(p.motion, kStandMotion, 0);
      p.motion->model_visible = 1;
    }
    p.speed = 0;
    p.action_state = kStateOffBall;
  }
}

void stop_restart_walks() {
  for (int i = 1; i <= 22; ++i) {
    MatchPlayer& p = g_match_players.slots[i];
    // Both ends of the range count as walks: motions 1482 and 1505 are stopped, 1481 and 1506 are
    // not. Unlike stop_player_for_restart, this leaves speed and restart_ready as they are.
    if (!p.motion || p.motion->motion_id < kFirstWalkMotion || p.motion->motion_id > kLastWalkMotion) continue;
    set_motion(p.motion, kStandMotion, 0);
    p.action_state = kStateRestartStand;
  }
}

void set_restart_rendering(int on) {
  set_model_rendering(on);
  // Switching off ends here. Switching on also ends running motion blends, so that no figure
  // appears halfway between two motions.
  if (!on) return;
  for (MatchPlayer& p : g_match_players.slots)
    if (p.motion) end_motion_blend(p.motion);
}

// Meant to be polled until it returns 1. The fade and the model rebuild are two gates in that
// order; everything below them happens once, behind the faded screen, when both have been passed.
int restart_wait_ready() {
  if (!faded_out()) return 0;
  // A true result means wait, the reverse of faded_out.
  if (finish_player_model_rebuild()) return 0;
  set_model_rendering(1);
  for (MatchPlayer& p : g_match_players.slots)
    if (p.motion) p.motion->model_visible = 1;
  request_net_reset();
  match_sound_cue(kNetAndSoundCue);
  reset_parked_players();
  for (int i = 1; i <= 22; ++i) g_match_players.slots[i].restart_ready = 2;
  RestartWaitState& w = g_restart_wait;
  w.state = 255;
  w.placing_done = 1;
  w.frames = 0;
  return 1;
}

// Returns 1 when the restart may go on, and 0 while the fade runs or once the situation has been
// changed. The clear case is tested before the fade, so a stoppage with nobody down does not
// darken the screen. The injury and returning-player checks have the same shape.
int check_players_down() {
  if (players_down_mask() == 0) return 1;
  if (!faded_out()) return 0;
  // The flag outlives situation 32: the direct-kick and free-kick queries read it when the
  // situation is 16.
  g_match_players.state.injury_pending = 1;
  set_game_state(1, kSituationPlayersDown);
  return 0;
}

int check_pending_substitution() {
  // No substitution or line-up change is ever pending until the team sheets
  // of the match take substitutions.
  return 1;
}

int check_injury_stoppage() {
  const std::uint8_t s = situation();
  // These situations pass before find_injured_player is called, so its write to injured_player
  // does not happen for them.
  if (s == kSituationKickOff || s == 2 || s == 24) return 1;
  if (!find_injured_player()) return 1;
  if (!faded_out()) return 0;
  set_game_state(1, kSituationInjury);
  return 0;
}

int check_returning_player() {
  if (situation() == kSituationKickOff || !injured_player_can_return()) return 1;
  if (!faded_out()) return 0;
  set_game_state(1, kSituationReturning);
  return 0;
}

// Returns 0 when both sides have enough players, otherwise 1 or 2 for the short side. Side 0 is
// counted first, so the result is 1 if both are short.
int side_player_shortage() {
  for (int side = 0; side < 2; ++side) {
    int left = 0;
    for (int k = 0; k < kLineupSize; ++k) {
      const MatchPlayer& p = g_match_players.slots[1 + side * 11 + k];
      const SquadPlayer& sp = squad_player_of(p);
      if (sp.on_sheet && !sp.blocked) left += 1;
    }
    // Six or fewer players left make a side short, seven are enough. Blocked players were not
    // counted, even when they are on the sheet.
    if (left <= kShortSide) return side + 1;
  }
  return 0;
}

// Here 0 is the go-ahead, opposite to the other checks, and a non-zero result names the short
// side. The drills are exempt.
int check_side_short() {
  if (g_match_settings.play_mode == kPlayModeDrills) return 0;
  return side_player_shortage();
}

void end_match_short_side() {
  for (int i = 1; i <= 22; ++i) {
    MatchPlayer& p = g_match_players.slots[i];
    // Only the sheet entry counts, so a blocked player who is still on the sheet stays visible.
    if (p.motion) p.motion->model_visible = squad_player_of(p).on_sheet;
  }
  g_match_clock.time_elapsed = 1;
  g_match_clock.added_time_running = 0;
  set_game_state(1, kSituationPeriodEnd);
}

bool any_player_in_scripted_state() {
  for (int i = 1; i <= 22; ++i)
    if (g_match_players.slots[i].action_state == kStateScripted) return true;
  return false;
}

// The injury flags, stamps and recovery of the team sheets are not kept
// yet: nobody is found injured and nobody returns.
bool find_injured_player() {
  g_match_players.state.injured_player = 0;
  return false;
}

bool injured_player_can_return() { return false; }

bool restart_is_corner() {
  if (!in_match()) return false;
  const std::uint8_t s = situation();
  // Four routes lead to a corner: situation 4 itself, a foul that deferred it, a replay followed
  // by it, or an interruption whose kept restart kind is 2. The goal kick follows the same scheme
  // with its own numbers.
  return s == 4 || deferred_restart_of(4) || replay_followed_by(3, 4) ||
         (holds_restart_kind(s) && g_match_flow.restart_kind == 2);
}

bool restart_is_goal_kick() {
  if (!in_match()) return false;
  const std::uint8_t s = situation();
  return s == 9 || deferred_restart_of(9) || replay_followed_by(2, 9) ||
         (holds_restart_kind(s) && g_match_flow.restart_kind == 5);
}

bool restart_is_direct_kick() {
  if (!in_match()) return false;
  const std::uint8_t s = situation();
  const MatchStateRecord& r = g_match_players.state;
  const std::uint8_t kind = g_match_flow.restart_kind;
  // Situation 2 also satisfies restart_is_free_kick, so the two answers do not exclude each other.
  if (s == 2 || s == 24) return true;
  // With the deferred flag set, the foul belongs to the saved restart instead, which the other
  // queries test through deferred_restart_of.
  if (s == 6 && !r.deferred_flag) return true;
  if (replay_followed_by(4, 2)) return true;
  if ((s == 15 || s == 17) && (kind == 0 || kind == 3)) return true;
  // Kind 0 with nobody injured and nothing pending is a direct kick. With injured_player at 5 it
  // fails here and restart_is_free_kick takes it.
  if (s == kSituationInjury)
    return (kind == 8 && r.injury_pending == 1) || (r.injured_player == 0 && r.injury_pending == 0 && kind != 10);
  return s == kSituationPlayersDown && kind == 8;
}

bool restart_is_throw_in() {
  if (!in_match()) return false;
  const std::uint8_t s = situation();
  const MatchStateRecord& r = g_match_players.state;
  // The replay test is written out because a throw-in is recognised only through the stored
  // situation; replay_followed_by would also accept a direct follow-up byte.
  return s == 3 || deferred_restart_of(3) || (s == 11 && r.replay_bytes[0] == 11 && r.replay_resume.situation == 3) ||
         (holds_restart_kind(s) && g_match_flow.restart_kind == 1);
}

bool offside_restart_walk() {
  // Only steps 0 and 1 of situation 12 qualify, and the taker is looked up after this test, so
  // restart_taker is not used in other situations.
  if (!in_match() || situation() != 12 || get_game_state(2) > 1) return false;
  const std::uint8_t state = player_by_id(g_match_flow.restart_taker).action_state;
  return state == 71 || state == kStateRestartStand;
}

bool restart_is_free_kick() {
  if (!in_match()) return false;
  const std::uint8_t s = situation();
  const MatchStateRecord& r = g_match_players.state;
  const std::uint8_t kind = g_match_flow.restart_kind;
  if (s == 2 || s == 12 || s == 27) return true;
  if (deferred_restart_of(2) || replay_followed_by(1, 2)) return true;
  // Situation 16 is absent from this list because the return below ties it to an injured player or
  // a pending injury.
  if ((s == 15 || s == 17 || s == 26 || s == kSituationPlayersDown) && kind == 0) return true;
  return s == kSituationInjury && kind == 0 && (r.injured_player != 0 || r.injury_pending == 1);
}
