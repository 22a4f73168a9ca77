// The preparation every stoppage runs through. A set-piece handler calls
// begin_restart or prepare_restart on its first step, runs the common
// checks (players down, substitutions, injuries, a returning player, a side
// left short), then counts the restart wait state while the players walk to
// their places, until restart_wait_ready reports the restart placed after
// the fade and the model rebuild.
#include <cmath>
#include <cstdlib>

#include "graphics/characters/match_models.h"
#include "match/actions/contest/contest_states.h"
#include "match/actions/off_ball/off_ball_states.h"
#include "match/actions/shared/all_players.h"
#include "match/actions/shared/player_services.h"
#include "match/ai/tactics/team_manager.h"
#include "match/ai/tactics/team_analysis.h"
#include "match/ai/tactics/team_tactics.h"
#include "match/core/action_codes.h"
#include "match/core/ball.h"
#include "match/core/controlled_players.h"
#include "match/core/injury_stoppage_records.h"
#include "match/core/loose_ball.h"
#include "match/core/match_abandon.h"
#include "match/core/match_clock.h"
#include "match/core/match_output.h"
#include "match/core/offside.h"
#include "match/core/match_flow.h"
#include "match/core/match_frame.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/match_setup.h"
#include "match/core/pitch.h"
#include "match/core/player_models.h"
#include "match/core/net_cloth.h"
#include "match/setpieces/referee_walk.h"
#include "match/setpieces/restarts.h"
#include "match/setpieces/set_piece_roles.h"
#include "match/core/rule_event.h"
#include "match/core/sim_rate.h"
#include "match/core/team_sheet.h"
#include "match/keeper/keeper_services.h"
#include "match/motion/motion_geometry.h"
#include "match/motion/motion_player.h"
#include "match/motion/motion_table.h"
#include "match/motion/motion_packs.h"
#include "match/setpieces/corner.h"
#include "match/setpieces/dropped_ball.h"
#include "match/setpieces/free_kick.h"
#include "match/setpieces/penalty.h"
#include "match/setpieces/restart_places.h"
#include "match/setpieces/situation_handlers.h"
#include "match/setpieces/restart_walk.h"
#include "match/setpieces/set_piece_frame.h"
#include "match/scenes/phase_handlers.h"
#include "match/core/team_data.h"
#include "core/fade.h"

namespace {
constexpr std::uint16_t kStandMotion = 447;
// Both ends count as walking: stop_restart_walks and is_walk_motion test motion ids 1482 to 1505
// inclusive.
constexpr std::uint16_t kFirstWalkMotion = 1482;
constexpr std::uint16_t kLastWalkMotion = 1505;
constexpr int kRestartCamera = 3;
constexpr int kKickOffCamera = 2;
constexpr int kFreeKickCamera = 7;
constexpr int kCornerCamera = 8;
constexpr int kGoalKickCamera = 9;
constexpr std::uint8_t kRestartCameraCue = 3;
constexpr std::uint8_t kSubStatePadRelease = 48;
constexpr std::int32_t kDrillPhaseSeconds = 16;
// An injury stops play between 45 and 135 seconds after it happened; a
// side down to 7 players plays on with a badly injured one.
constexpr std::int32_t kInjuryStopMin = 45;
constexpr std::int32_t kInjuryStopMax = 135;
constexpr int kShortOfPlayers = 7;

// Asks for the fade and reports on it in one call. The checks below return 0 while this is false,
// so they have to be called again on later steps until the screen is dark; only then do they
// change the situation or the players.
bool faded_out() { return request_screen_fade(kFadeKindOut, 16) != 0; }

std::uint8_t situation() { return get_game_state(1); }

bool in_match() { return get_game_state(0) == kPhasePlay; }

// Situations 15 to 17, 26 and 32 keep the restart they interrupted in the
// restart kind.
bool holds_restart_kind(std::uint8_t s) { return (s >= 15 && s <= 17) || s == 26 || s == 32; }

// Situation 6 (foul) with a deferred restart of the given saved situation.
bool deferred_restart_of(std::uint8_t saved) {
  // Both tests are needed: the saved situation in levels[1] counts only while the foul record
  // marks a deferred restart as pending.
  const MatchStateRecord& r = g_match_players.state;
  return situation() == 6 && r.foul.deferred.pending && r.foul.deferred.levels[1] == saved;
}

// Situation 11 (replay) followed by the given restart, or by the stored
// follow-up situation.
bool replay_followed_by(std::uint8_t follow_up, std::uint8_t stored) {
  // The two arguments use different numberings. The first replay byte names the restart by its own
  // code, or holds 11, and then the stored situation decides. A corner, for example, is byte 3 or
  // byte 11 with stored situation 4.
  const MatchStateRecord& r = g_match_players.state;
  if (situation() != 11) return false;
  return r.replay_bytes[0] == follow_up || (r.replay_bytes[0] == 11 && r.replay_resume.situation == stored);
}
}  // namespace

// Clears what the stoppage left on players, clock, foul record and loose ball. It ends with the
// situation set to open play, so a caller that needs to know which restart this was must read the
// situation before calling.
void begin_restart() {
  const bool kick_off = situation() == kSituationKickOff;
  // Runs over the whole slot array, so slot 0, the referee, is reset too; the loops from 1 to 22
  // elsewhere leave him out.
  for (MatchPlayer& p : g_match_players.slots) {
    if (motion_player_of(p)) end_motion_blend(motion_player_of(p));
    charmodel_set_lod_lock(charmodel_of(static_cast<int>(&p - g_match_players.slots)), 0);
    p.ball_angle = angle_to_point(p.x, p.z, g_ball.m.x, g_ball.m.z);
    p.return_state = kNoActionState;
    if (kick_off) p.pressure_mode = 1;
  }
  save_touch_run();
  match_output().camera_kind(kRestartCamera);
  MatchStateRecord& r = g_match_players.state;
  r.replay_playback = 0;
  request_net_reset();
  restart_wait_reset();
  clear_fast_forward_state();
  const bool drills = g_match_settings.play_mode == kPlayModeDrills;
  const std::uint32_t run = match_run_kind();
  // The match display comes on except in run kind 4, and in run kind 6 when it is a drill of kind
  // 2.
  if (!(run == 4 || (run == 6 && drills && g_match_settings.drill_kind == 2))) match_output().hud_show(1);
  // Drills run no period clock; the match time counter holds the 16 seconds
  // of the drill phase that the drill's time check counts down.
  g_match_clock.added_time_running = drills ? 0 : 1;
  // Seconds become simulation frames here: at 30 frames a second the drill phase starts with 16 *
  // 30 = 480 frames left.
  if (drills) g_match_clock.frames_left = kDrillPhaseSeconds * g_sim_rate.sim_fps;
  // Written after restart_wait_reset, so the reset cannot overwrite it.
  g_restart_wait.ball_claim_countdown = 6;
  r.foul.contact_cooldown = 0;
  offside_watch_reset();
  r.foul.called.advantage_timer = kNoRefereeTimer;
  r.foul.called.sign_countdown = 0;
  g_loose_ball.block_mark_frames = 0;
  g_loose_ball.block_mark_player = 0;
  set_game_state(1, kSituationOpenPlay);
  refresh_player_fatigue();
  for (auto& team : g_switch_state.position_delay)
    for (std::uint8_t& delay : team) delay = 0;
  for (auto& team : g_switch_state.target_row)
    for (std::uint8_t& row : team) row = 255;
  g_rule_event.restart_byte = 0;
}

// A pad player's prompt goes after one second, a computer player's after one and a half: at 30
// frames a second, once the counter is above 30 or above 45. For a player without a pad, a new
// button press hides it at once.
void expire_input_prompt(const MatchPlayer* player) {
  const std::int32_t fps = g_sim_rate.sim_fps;
  const bool pad = is_pad_controlled(player);
  const std::int32_t limit = pad ? fps : fps * 3 / 2;
  if (g_restart_wait.situation_frames > limit || (!pad && player->new_press_bits != 0)) match_output().hud_prompt(0);
}

// Picks the camera from the situation, the step and who takes the restart. The plain restart
// camera is the fallback, so a corner at step 13 with a computer taker still gets kind 3. Free
// kicks and goal kicks with their own camera also set the ball cue; the corner camera does not.
void restart_camera() {
  refresh_controller_rows();
  const std::uint8_t s = situation();
  const std::uint8_t step = get_game_state(2);
  const std::uint8_t taker = g_match_flow.restart_taker;
  // The id is tested first because restart_taker may hold a value that is no player, which must
  // not be used for a lookup.
  const bool pad_taker = is_player_id(taker) && is_pad_controlled(&player_by_id(taker));
  int kind = kRestartCamera;
  bool cue = false;
  if (s == kSituationKickOff) {
    kind = kKickOffCamera;
  } else if (s == kSituationFreeKick) {
    kind = kFreeKickCamera;
    cue = true;
  } else if (s == kSituationCorner && pad_taker && (step == 13 || step == 14)) {
    kind = kCornerCamera;
  } else if (s == kSituationGoalKick && pad_taker && (step == 1 || step == 2)) {
    kind = kGoalKickCamera;
    cue = true;
  }
  if (cue) g_ball_play.camera_ball_cue = kRestartCameraCue;
  match_output().camera_kind(kind);
  end_scene_shot();
}

// Gives pad players who have no part in the restart back to ordinary movement. Each case of the
// switch names who must stay as he is; everyone else with a live pad is released. Penalties are
// left alone entirely.
void release_pad_players_at_restart() {
  const std::uint8_t s = situation();
  if (s == kSituationPenalty) return;
  const MatchFlowValues& f = g_match_flow;
  const std::uint8_t taker = f.restart_taker;
  // With no valid taker the team is -1, which matches no side, so no keeper counts as the taking
  // side's own.
  const int taker_team = is_player_id(taker) ? player_by_id(taker).team : -1;
  for (int i = 1; i <= 22; ++i) {
    MatchPlayer& p = g_match_players.slots[i];
    if (!player_enabled_for_drill(&p) || !is_pad_controlled_live(&p) || squad_player_of(p).blocked) continue;
    const bool keeper = p.role == 0;
    const bool own_keeper = keeper && p.team == taker_team;
    bool kept = p.id == taker;
    switch (s) {
      case kSituationKickOff:
      case kSituationRestartKind9: kept = kept || p.id == f.restart_second || keeper; break;
      // The second man stays only while the free kick mode is active, and men in the wall stay
      // too. Of the keepers only the taking side's is kept; the defending keeper is released into
      // his positioning state unless he is in the wall.
      case kSituationFreeKick:
        kept = kept || (free_kick_mode_active() && p.id == f.restart_second) || p.action_state == kActWall ||
               own_keeper;
        break;
      case kSituationThrowIn:
      case kSituationGoalKick: kept = kept || keeper; break;
      case kSituationCorner: kept = kept || own_keeper; break;
      // In any other situation even the taker is released.
      default: kept = false; break;
    }
    if (kept) continue;
    if (keeper) {
      p.action_state = kActKeeperPosition;
    } else {
      p.action_state = kActRunWithBall;
      p.sub_state = kSubStatePadRelease;
    }
  }
}

// Clears each player's restart step and restarts the wait counters. The counters are filled after
// restart_wait_reset, so the reset cannot wipe them.
void prepare_restart() {
  for (MatchPlayer& p : g_match_players.slots) p.restart_substate = 0;
  restart_wait_reset();
  clear_fast_forward_state();
  const std::int32_t fps = g_sim_rate.sim_fps;
  RestartWaitState& w = g_restart_wait;
  // With the screen visible the wait starts with time on it. At 30 frames a second the hold is 15
  // frames and the situation counter 15 + 30 = 45, or 15 + 60 = 75 in drills. With the screen
  // hidden both start at zero.
  if (screen_shown()) {
    w.hold_counter = fps / 2;
    w.situation_frames = fps / 2 + (g_match_settings.play_mode == kPlayModeDrills ? 2 * fps : fps);
  } else {
    w.hold_counter = 0;
    w.situation_frames = 0;
  }
}

// Halts a player where he stands and starts his walk to the restart from its entry step. A player
// without a motion player still gets the new state. Setting restart_ready to 1 makes
// restart_step_for treat him as settled from its next call on, so it no longer runs the turn
// checks on him.
void stop_player_for_restart(MatchPlayer* p) {
  if (motion_player_of(*p)) {
    set_motion(motion_player_of(*p), kStandMotion, 0);
    // Ended after the stand motion is set, so that the stand shows without a blend.
    end_motion_blend(motion_player_of(*p));
  }
  p->speed = 0;
  update_restart_place(p, 1);
  p->action_state = kActWalkToRestart;
  p->sub_state = kSubEntry;
  p->restart_ready = 1;
}

void reset_parked_players() {
  for (int i = 1; i <= 22; ++i) {
    MatchPlayer& p = g_match_players.slots[i];
    // The exact float comparison works because injured_player_can_return parks players by storing
    // this same constant in x.
    if (p.x != kOffPitchX) continue;
    if (motion_player_of(p)) {
      set_motion(motion_player_of(p), kStandMotion, 0);
      motion_player_of(p)->model_visible = 1;
    }
    p.speed = 0;
    p.action_state = kActMoveToTarget;
  }
}

// Changes only the motion and the action state. Unlike stop_player_for_restart it leaves speed,
// sub state and restart_ready as they were.
void stop_restart_walks() {
  for (int i = 1; i <= 22; ++i) {
    MatchPlayer& p = g_match_players.slots[i];
    if (!motion_player_of(p) || motion_player_of(p)->motion_id < kFirstWalkMotion || motion_player_of(p)->motion_id > kLastWalkMotion) continue;
    set_motion(motion_player_of(p), kStandMotion, 0);
    p.action_state = kActWalkToRestart;
  }
}

void set_restart_rendering(int on) {
  set_model_rendering(on);
  // Blends are ended only when drawing is switched on, so that no player appears halfway between
  // two motions.
  if (!on) return;
  for (MatchPlayer& p : g_match_players.slots)
    if (motion_player_of(p)) end_motion_blend(motion_player_of(p));
}

// Checks that the chosen taker is still the same man and still able to play; if not, it chooses
// again and deals the places for the kind of restart. Returns false when the taker stands, true
// otherwise, even for a restart kind that has nothing to redo.
bool repick_restart_taker() {
  SetPieceFrame& f = g_set_piece_frame;
  MatchFlowValues& flow = g_match_flow;
  const std::uint8_t entry = f.taker_entry;
  // The recorded squad slot serves for one check only; 255 means that no substitution recorded
  // one.
  f.taker_entry = 255;
  const MatchPlayer* t = restart_taker_or_null();
  // A substitution keeps the player id but can change the squad slot behind it. If slot 7 was
  // recorded and the id now stands for slot 14, another man has come on and the choice is made
  // again.
  if (t && (entry == 255 || t->squad_slot == entry) && player_squad_ok(t) && motion_player_of(*t) &&
      motion_player_of(*t)->active)
    return false;
  const std::uint8_t given = t ? t->id : kNoPlayer;
  switch (flow.restart_kind) {
    case kRestartKindThrowIn:
      // The man who went off took his choice with him: the throw goes to
      // whoever the throw-in's own choice finds now.
      flow.restart_taker = choose_throw_in_taker(t ? side_of_id(given) : 0);
          place_players_for_throw_in();
      break;
    case kRestartKindCorner:
      flow.restart_taker = pick_set_piece_taker(given);
      place_players_for_corner();
      break;
    case kRestartKindPenalty:
      flow.restart_taker = pick_set_piece_taker(given);
      place_players_for_penalty();
      break;
    case kRestartKindReferee:
      flow.restart_taker = choose_situation28_taker();
      place_players_for_free_kick();
      break;
    // Here the taker is not picked in this function; only the placing routine runs again.
    case kRestartKindFreeKick: place_players_for_free_kick(); break;
    default: break;
  }
  return true;
}

// Polled until it returns 1. It returns 0 while the screen is still fading or the models are being
// rebuilt, so the visible jumps made below happen behind a dark screen.
int restart_wait_ready() {
  if (!faded_out()) return 0;
  if (!player_model_rebuild_settled()) return 0;
  set_model_rendering(1);
  for (MatchPlayer& p : g_match_players.slots)
    if (motion_player_of(p)) motion_player_of(p)->model_visible = 1;
  request_net_reset();
  match_output().match_sound_cue(kMatchCueArmRestart);
  // Runs before the players are marked below, so they are sent off only after a replaced taker has
  // led to new places.
  repick_restart_taker();
  reset_parked_players();
  // The value 2 makes restart_step_for handle each player once as freshly placed: it sends most of
  // them to the walk to their restart place and then lowers the value to 1.
  for (int i = 1; i <= 22; ++i) g_match_players.slots[i].restart_ready = 2;
  RestartWaitState& w = g_restart_wait;
  w.state = 255;
  // stopped_taker_state and the throw-in case of restart_step_for read this flag; until it is set
  // they stop players who would otherwise be left in their state.
  w.placing_done = 1;
  w.frames = 0;
  return 1;
}

// The restart step that stops for a player down, a returning player or an
// injury: the stoppage resumes it when it ends.
namespace {
// Must run before set_game_state puts in the new situation, because it reads the situation and
// step still in force.
void note_restart_stopped() {
  g_injury_stoppage.return_situation = situation();
  g_injury_stoppage.return_step = get_game_state(2);
}
}  // namespace

// Returns 1 when the restart may go on. A 0 means either that the fade is still running or that
// the situation has just been changed and the restart is interrupted.
int check_players_down() {
  if (players_down_mask() == 0) return 1;
  if (!faded_out()) return 0;
  // Read again by restart_is_direct_kick and restart_is_free_kick to tell which kick an injury
  // stoppage interrupted.
  g_match_players.state.injury_pending = 1;
  note_restart_stopped();
  set_game_state(1, kSituationPlayersDown);
  return 0;
}

namespace {
// The computer managers answer a place left empty and commit their plans
// before the queue is looked at.
bool substitution_pending() {
  managers_at_stoppage();
  const SubstitutionState& st = g_substitution_state;
  return st.subs_pending[0] != 0 || st.subs_pending[1] != 0;
}
}  // namespace

// Returns 1 when there is nothing to do, 0 while fading or once the substitution scene takes over,
// and 2 when the changes were made on the spot.
int check_pending_substitution() {
  const bool pending = substitution_pending();
  if (!pending && !g_substitution_state.models_stale) return 1;
  // At a kick-off with the period's time not yet elapsed, pending changes are left in the queue,
  // although the managers have already been asked.
  if (situation() == kSituationKickOff && !g_match_clock.time_elapsed) return 1;
  if (!faded_out()) return 0;
  // Recorded before the changes are made, so that repick_restart_taker can later see whether the
  // taker's place has passed to another man.
  if (const MatchPlayer* t = restart_taker_or_null()) g_set_piece_frame.taker_entry = t->squad_slot;
  // Substitutions worth a scene stop the restart for it when the scene's
  // handler is installed; the others, and all of them without a handler (the
  // stoppage would never end), are applied here and the models reloaded.
  if (pending && phase_handler_stand_in(kSituationSubstitution) == nullptr && build_substitution_summary() == 1) {
    set_game_state(1, kSituationSubstitution);
    return 0;
  }
  process_substitutions();
  return 2;
}

int check_injury_stoppage() {
  const std::uint8_t s = situation();
  if (s == kSituationKickOff || s == 2 || s == 24) return 1;
  // The search also writes the injured player's record, which the injury situation then finds
  // filled in.
  if (!find_injured_player()) return 1;
  if (!faded_out()) return 0;
  note_restart_stopped();
  g_injury_stoppage.restart_setup = 1;
  set_game_state(1, kSituationInjury);
  return 0;
}

// The search it calls also parks players who are off the sheet, so this check moves players even
// when nobody returns.
int check_returning_player() {
  if (situation() == kSituationKickOff) return 1;
  if (!injured_player_can_return()) return 1;
  if (!faded_out()) return 0;
  note_restart_stopped();
  set_game_state(1, kSituationReturning);
  return 0;
}

int restart_shortage_kind() {
  if (g_match_settings.play_mode == kPlayModeDrills) return 0;
  return side_player_shortage();
}

namespace {
// Lifetime: the session; the match set-up installs it.
ShortageHookFn g_shortage_hook = nullptr;
}  // namespace

void install_shortage_hook(ShortageHookFn hook) { g_shortage_hook = hook; }
int run_shortage_hook() { return g_shortage_hook ? g_shortage_hook() : 1; }

// A true result tells the caller to leave its set-up at once: either the match has been ended, or
// its step has been moved to the one given for the shortage hook.
bool stop_set_up_for_short_side(std::uint8_t shortage_hook_step) {
  const int shortage = restart_shortage_kind();
  if (shortage == 1) {
    end_match_short_side();
    return true;
  }
  if (shortage == 2) {
    set_game_state(2, shortage_hook_step);
    return true;
  }
  return false;
}

MatchPlayer* restart_taker_or_null() {
  const std::uint8_t t = g_match_flow.restart_taker;
  return is_player_id(t) ? &player_by_id(t) : nullptr;
}

void end_match_short_side() {
  for (int i = 1; i <= 22; ++i) {
    MatchPlayer& p = g_match_players.slots[i];
    if (motion_player_of(p)) motion_player_of(p)->model_visible = squad_player_of(p).on_sheet;
  }
  // Team 0 is asked first and the loop stops at the first match, so when both sides are too short
  // the match is abandoned for team 0.
  for (int team = 0; team < 2; ++team)
    if (team_player_shortage(team) == 1) {
      abandon_match_for_short_team(team);
      break;
    }
  g_match_clock.time_elapsed = 1;
  g_match_clock.added_time_running = 0;
  set_game_state(1, kSituationPeriodEnd);
}

bool any_player_in_scripted_state() {
  for (int i = 1; i <= 22; ++i)
    if (g_match_players.slots[i].action_state == kActScripted) return true;
  return false;
}

// Looks for the first player whose injury is old enough, but not too old, to stop play, and stores
// his id, team and squad slot. Finding nobody clears the stored id to 0, which the restart tests
// read as no injured player.
bool find_injured_player() {
  MatchStateRecord& r = g_match_players.state;
  const std::int32_t fps = g_sim_rate.sim_fps;
  const std::int32_t now = period_end_frame(g_match_frame.period, g_match_clock.frames_left);
  for (int i = 1; i <= 22; ++i) {
    MatchPlayer& p = g_match_players.slots[i];
    SquadPlayer& sp = g_team_data.squads[p.team & 1][p.squad_slot % kSquadSize];
    if (!sp.injury_flag || !sp.on_sheet) continue;
    const std::int32_t since = now - sp.injury_frame;
    // Both limits are inclusive. At 30 frames a second the injury must be 1350 to 4050 frames old;
    // one of 1349 frames has to wait for a later check.
    if (since < kInjuryStopMin * fps || since > kInjuryStopMax * fps) continue;
    int on_sheet = 0;
    // A side's players lie together in the slot array: team 0 starts at slot 1, team 1 at slot 1 +
    // kLineupSize.
    for (int k = 0; k < kLineupSize; ++k)
      if (squad_player_of(g_match_players.slots[1 + (p.team & 1) * kLineupSize + k]).on_sheet) on_sheet += 1;
    if (on_sheet <= kShortOfPlayers && injury_class_initial(sp) == 2) continue;
    sp.injury_recovery = 0;
    r.injured_player = p.id;
    r.injured_team = p.team;
    r.injured_slot = p.squad_slot;
    // An injured keeper of class 2 is also marked for replacement, which is not done for outfield
    // players.
    if (p.role == 0 && sp.injury_class == 2) sp.keeper_replacement = 1;
    return true;
  }
  r.injured_player = 0;
  return false;
}

// Works in two passes: first it hides and parks players who are off the sheet for good, then it
// looks for a treated player who may come back. Only the first one found is reported, so others
// wait for a later call.
bool injured_player_can_return() {
  MatchStateRecord& r = g_match_players.state;
  for (int i = 1; i <= 22; ++i) {
    MatchPlayer& p = g_match_players.slots[i];
    const SquadPlayer& sp = squad_player_of(p);
    // Blocked players are skipped here because the second pass may still bring them back.
    if (sp.on_sheet || sp.blocked) continue;
    if (motion_player_of(p)) motion_player_of(p)->model_visible = 0;
    p.x = kOffPitchX;
    p.y = 0.0f;
    p.z = kOffPitchZ;
    p.speed = p.move_speed = p.run_speed = 0;
    p.run_byte = 0;
  }
  // Cleared before the early return below, so a false result never leaves an old id behind.
  r.returning_player = kNoPlayer;
  // Only looked at: the substitution check that follows makes the changes
  // and sends the restart through the model reload, which deals the places
  // again for the men now on the pitch.
  if (substitution_pending()) return false;
  // A player off for treatment may come back at a restart once the
  // treatment he still has to sit out (seconds of play, counted down beside
  // the pitch) is within the return delay of his injury.
  for (int i = 1; i <= 22; ++i) {
    const MatchPlayer& p = g_match_players.slots[i];
    const SquadPlayer& sp = squad_player_of(p);
    if (!sp.blocked || sp.injury_class > 1) continue;
    // Equal values let him return: with a delay of 20 he stays off at 21 seconds left and may come
    // back at 20.
    if (injury_return_delay(sp.injury_class) < g_injury_stoppage.treatment_seconds[p.id % kMatchPlayerSlots]) continue;
    r.returning_player = p.id;
    return true;
  }
  return false;
}

bool restart_is_corner() {
  if (!in_match()) return false;
  const std::uint8_t s = situation();
  // The corner has a different number in each record: situation 4, replay byte 3 and restart kind
  // 2.
  return s == 4 || deferred_restart_of(4) || replay_followed_by(3, 4) ||
         (holds_restart_kind(s) && g_match_flow.restart_kind == 2);
}

bool restart_is_goal_kick() {
  if (!in_match()) return false;
  const std::uint8_t s = situation();
  // The same pattern as the corner, with situation 9, replay byte 2 and restart kind 5.
  return s == 9 || deferred_restart_of(9) || replay_followed_by(2, 9) ||
         (holds_restart_kind(s) && g_match_flow.restart_kind == 5);
}

bool restart_is_direct_kick() {
  if (!in_match()) return false;
  const std::uint8_t s = situation();
  const MatchStateRecord& r = g_match_players.state;
  const std::uint8_t kind = g_match_flow.restart_kind;
  if (s == 2 || s == 24) return true;
  // A foul with a deferred restart is left to the tests for that restart; without one it counts as
  // a direct kick.
  if (s == 6 && !r.foul.deferred.pending) return true;
  if (replay_followed_by(4, 2)) return true;
  if ((s == 15 || s == 17) && (kind == 0 || kind == 3)) return true;
  if (s == kSituationInjury)
    return (kind == 8 && r.injury_pending == 1) || (r.injured_player == 0 && r.injury_pending == 0 && kind != 10);
  return s == kSituationPlayersDown && kind == 8;
}

bool restart_is_throw_in() {
  if (!in_match()) return false;
  const std::uint8_t s = situation();
  const MatchStateRecord& r = g_match_players.state;
  // The throw-in has no replay byte of its own here, so a replay counts only through byte 11 and
  // the stored situation.
  return s == 3 || deferred_restart_of(3) || (s == 11 && r.replay_bytes[0] == 11 && r.replay_resume.situation == 3) ||
         (holds_restart_kind(s) && g_match_flow.restart_kind == 1);
}

bool offside_restart_walk() {
  if (!in_match() || situation() != 12 || get_game_state(2) > 1) return false;
  const std::uint8_t state = player_by_id(g_match_flow.restart_taker).action_state;
  return state == 71 || state == kActWalkToRestart;
}

// Not the opposite of restart_is_direct_kick: situation 2 makes both true, so code that asks both
// must choose its order with care.
bool restart_is_free_kick() {
  if (!in_match()) return false;
  const std::uint8_t s = situation();
  const MatchStateRecord& r = g_match_players.state;
  const std::uint8_t kind = g_match_flow.restart_kind;
  if (s == 2 || s == 12 || s == 27) return true;
  if (deferred_restart_of(2) || replay_followed_by(1, 2)) return true;
  if ((s == 15 || s == 17 || s == 26 || s == kSituationPlayersDown) && kind == 0) return true;
  // For kind 0 this complements the injury case of restart_is_direct_kick: a recorded injured
  // player or a pending flag of 1 gives a free kick, neither of them a direct kick.
  return s == kSituationInjury && kind == 0 && (r.injured_player != 0 || r.injury_pending == 1);
}

namespace {
constexpr std::uint16_t kGetUpMotion = 1161;
constexpr std::uint8_t kStateNone = 255;
constexpr std::uint32_t kTurnedAway = 32;
constexpr std::int32_t kTurnWalkSpeed = 1024;
constexpr float kParkedX = 13721.0f;
constexpr float kParkedZ = kTouchLineZ;
constexpr std::int32_t kPreparedFrames = 10;
// The idle kind of each draw of choose_restart_wait_motion.
constexpr int kIdleKinds[6] = {46, 44, 43, 45, 52, 53};

bool is_walk_motion(const MatchPlayer& p) {
  return motion_player_of(p) && motion_player_of(p)->motion_id >= kFirstWalkMotion && motion_player_of(p)->motion_id <= kLastWalkMotion;
}

// Taker states and the situation each belongs to.
bool stopped_taker_state(const MatchPlayer& p, std::uint8_t s) {
  switch (p.action_state) {
    case kActKickOffWait: return s != kSituationKickOff;
    case kActThrowIn: return s != 3;
    case kActGoalKick: return s != 9;
    case kActCorner: return s != 4;
    case kActFreeKick: return s != 2;
    case kActPenaltyBystander:
    // The penalty states are cut short only in drills.
    case kActPenaltyKick: return s != 24 && g_match_settings.play_mode == kPlayModeDrills;
    // A man in the wall who is off the ground is left until he has landed, so a jump is not broken
    // off in the air.
    case kActWall: return s != 2 && p.y == 0.0f;
    case kActMoveToTarget: return p.sub_state == sub_code(MoveToTargetStep::kStandWatching) && is_walk_motion(p) && !g_restart_wait.placing_done;
    default: return false;
  }
}

// Leaves motion and speed to the new state, where stop_player_for_restart forces a stand.
void end_walk(MatchPlayer& p, std::uint8_t state) {
  p.action_state = state;
  p.sub_state = kSubEntry;
  p.restart_ready = 1;
}

// The turn checks: turn first, keep running turns, end the walk when the
// player may stop.
void turn_checks(MatchPlayer& p, bool taker, bool& w) {
  const std::uint32_t g = angle_gap(p.facing, p.move_angle);
  // A player facing well away from his direction of movement first eases off. With a gap of 40 a
  // free player is sent to ease off here; if he is already easing off, the next test holds him
  // there while his speed is above 1024.
  if (g >= kTurnedAway && !player_is_busy(&p) && p.action_state != kActEaseOff) {
    p.action_state = kActEaseOff;
    p.sub_state = kSubEntry;
    return;
  }
  if (g > kTurnedAway && p.speed > kTurnWalkSpeed) return;
  // Players coming out of these two scene states skip the test below for being free.
  if (p.action_state == kActSceneSlot50 || p.action_state == kActSceneRunWithBall) w = true;
  // Nothing is changed while one of these two motions is still on; the check is simply repeated on
  // the next call.
  if (motion_player_of(p) && (motion_player_of(p)->motion_id == 362 || motion_player_of(p)->motion_id == 709)) return;
  const bool keeper_waiting = keeper_waiting_for_ball(&p);
  if (!player_free_for_scene(&p) && !keeper_waiting && !w) return;
  const std::uint8_t s = situation();
  // At a free kick everyone walks to his place; before a throw-in, a corner,
  // a goal kick and the offside's free kick the others react first.
  if (s == 2) end_walk(p, kActWalkToRestart);
  else if (s == kSituationThrowIn || s == kSituationCorner || s == kSituationGoalKick || s == 12)
    end_walk(p, kActStoppage);
  else if (taker && (p.role != 0 || !keeper_waiting)) end_walk(p, kActWalkToRestart);
  else end_walk(p, kActStoppage);
}

// Runs one player's wind-down for one frame, steered by restart_ready: 2 is freshly placed, 1 is
// settled, and other values mean he is still finishing what he did in play. In the switch, return
// leaves him to carry on and break passes him to turn_checks. Taker states of another situation
// are stopped before anything else.
void restart_step_for(MatchPlayer& p, std::uint8_t taker_id) {
  const std::uint8_t s = situation();
  const bool taker = p.id == taker_id;
  const bool referee = p.id == 0;
  bool w = false;
  if (stopped_taker_state(p, s)) {
    stop_player_for_restart(&p);
    return;
  }
  const std::uint8_t state = p.action_state;
  if (p.restart_ready == 1) {
    // A settled player who has slipped back into one of these states is sent walking again.
    if (state == 1 || state == 50 || state == 72) end_walk(p, kActWalkToRestart);
    else if (taker && !(state == 7 || state == 44 || state == 45 || state == 47 || state == 48 || state == 71 ||
                        state == kActWalkToRestart))
      end_walk(p, kActWalkToRestart);
    return;
  }
  if (p.restart_ready == 2) {
    p.restart_ready = 1;
    if (referee) {
      referee_restart_setup(0);
    } else if (state == kActWalkToRestart || !player_squad_ok(&p)) {
    } else if (taker) {
      // A taker already in one of these states keeps it; sending him to walk would undo his
      // preparation.
      if (!(state == 44 || state == 45 || state == 47 || state == 48)) p.action_state = kActWalkToRestart;
    } else if (state != kStateNone) {
      p.action_state = kActWalkToRestart;
    }
    return;
  }
  if (referee) {
    if (s == 3 || s == 4 || s == 9) {
      p.action_state = kActRestartScene;
      p.sub_state = kSubEntry;
    }
    p.restart_ready = 1;
    return;
  }
  switch (state) {
    case 17:
    case 20: return;
    case 16: {
      // Only these three steps of the contact reaction lead to getting up here; in its other steps
      // the reaction carries on.
      if (!(p.sub_state == sub_code(ContactReactionStep::kStumbleOn) || p.sub_state == sub_code(ContactReactionStep::kFall) || p.sub_state == sub_code(ContactReactionStep::kBallHit))) return;
      // Waits for the last two frames of the motion: with a length of 40 he gets up from frame 38
      // on.
      if (!motion_player_of(p) || motion_player_of(p)->frame < static_cast<float>(motion_length(motion_player_of(p)->motion_id) - 2)) return;
      set_motion(motion_player_of(p), kGetUpMotion, 0);
      end_walk(p, kActStoppage);
      break;
    }
    case 4:
      if (reaction_motion_at_frame(&p)) p.action_state = kActStoppage;
      [[fallthrough]];
    case 9:
    case 10:
    case 65:
      // Once more than 10 frames have passed, a player inside these bounds may finish his state
      // undisturbed. Earlier, or outside them, he goes on to the turn checks.
      if (g_restart_wait.frames > kPreparedFrames && std::abs(p.x) < kParkedX && std::abs(p.z) < kParkedZ) return;
      break;
    case 47: {
      if (!taker) {
        stop_player_for_restart(&p);
        return;
      }
      float x = 0.0f, z = 0.0f;
      restart_position(x, z, p.id);
      // A taker on the other side of the pitch from the restart cannot go on from here. Standing
      // at z = -8000 for a restart at z = 8700, he is stopped and sent to walk.
      if ((p.z < 0.0f) != (z < 0.0f) || !g_restart_wait.placing_done) {
        stop_player_for_restart(&p);
        return;
      }
      break;
    }
    case 44:
    case 45:
    case 48:
      if (!taker) {
        stop_player_for_restart(&p);
        return;
      }
      break;
    case 53:
      if (p.y == 0.0f) {
        stop_player_for_restart(&p);
        return;
      }
      break;
    case kStateNone:
      // This taker need not be free for a scene: the flag lets him pass that test in turn_checks.
      if (taker && (s == 3 || s == 4 || s == 9)) w = true;
      break;
    default: break;
  }
  turn_checks(p, taker, w);
}
}  // namespace

bool player_squad_ok(const MatchPlayer* p) {
  const SquadPlayer& sp = squad_player_of(*p);
  return sp.on_sheet && !sp.blocked;
}

// The states are settled first, so that update_all_players already works with them in the same
// frame. The ball and the marking follow once the players have been updated.
void wind_down_players() {
  const std::uint8_t taker = g_match_flow.restart_taker;
  MatchPlayer& ref = g_match_players.slots[0];
  // The referee is stepped only while his motion is active; the 22 players are stepped in any
  // case.
  if (motion_player_of(ref) && motion_player_of(ref)->active) restart_step_for(ref, taker);
  for (int i = 1; i <= 22; ++i) restart_step_for(g_match_players.slots[i], taker);
  update_all_players();
  update_ball();
  restart_marking_setups();
}

bool restart_wait_set_loaded() {
  const int key = extra_motion_key();
  return situation() == 9 && (key == 97 || key == 98) && extra_motion_bank_ready();
}

// Alternates between standing and an idle motion: a standing player gets a random idle, anyone
// else goes back to standing. The counter stored at the end holds the length of the wait.
void choose_restart_wait_motion(MatchPlayer* p, int blend) {
  MotionPlayer* mp = motion_player_of(*p);
  if (!mp) return;
  const std::int32_t fps = g_sim_rate.sim_fps;
  // At 30 frames a second this gives 100 to 159.
  std::int32_t wait = 100 + match_random_below(2 * fps);
  if (mp->motion_id == kStandMotion) {
    const int kinds = situation() == 9 ? 4 : 6;
    // The draws 0 to 9 do not spread evenly. Over six kinds the first four come up twice as often
    // as the last two; at a goal kick only the first four are used, and the first two of those are
    // a little more likely.
    const int kind = kIdleKinds[match_random_below(10) % kinds];
    const std::uint16_t id = motion_for_kind(kind);
    // With no motion for the kind the player keeps standing, and his wait counter is left
    // unchanged.
    if (id == 0xffff) return;
    const std::int32_t start = motion_window_start(id);
    const std::int32_t span = motion_window_span(id);
    std::int32_t frame = start;
    // Kinds 44 and 46 start at the beginning of their window; the others start at a random point,
    // so that players do not move in step. The span test avoids a draw from an empty range.
    if (kind != 44 && kind != 46 && span > 0) frame = start + match_random_below(span);
    set_motion(mp, id, static_cast<std::uint8_t>(frame));
    if (kind == 52) {
      // This kind is held for three or four spans of its window: with a span of 50, 150 or 200.
      wait = (3 + match_random_below(2)) * span;
    } else {
      mp->rate = 0.5f;
      // The motion runs at half rate, so the wait is doubled to match: 100 to 159 becomes 200 to
      // 318.
      wait *= 2;
    }
    mp->blend_frames = blend ? 24 : 0;
  } else {
    // Kept before set_motion replaces the id, because the blend back to standing takes 30 frames
    // from kind 53 and 24 from the others.
    const std::uint16_t from = mp->motion_id;
    const std::int32_t span = motion_window_span(kStandMotion);
    set_motion(mp, kStandMotion, static_cast<std::uint8_t>(span > 0 ? match_random_below(span) : 0));
    mp->blend_frames = blend ? (from == motion_for_kind(53) ? 30 : 24) : 0;
  }
  if (!blend) end_motion_blend(mp);
  p->restart_wait_counter = static_cast<std::uint16_t>(wait);
}
