/*
 * Runs the stoppage after a called foul as a chain of steps, one per call of situation_6_update,
 * with the step kept in level 2 of the game state. The players first react on the spot while a
 * scene kind is drawn from the card, the injury and some random rolls; then that kind's motion
 * bank is loaded, the figures are placed, and the scene plays for a fixed length. The last step
 * hands over to a replay, the injury stoppage, a free kick or a penalty. The steps share
 * g_stoppage_scene, and the kind and its flags must be settled before loading, because the bank
 * and the length are derived from them.
 */
#include "match/scenes/foul_situation.h"

#include <cmath>

#include "core/fade.h"
#include "filesys/load_queue.h"
#include "filesys/resource_slots.h"
#include "graphics/characters/motion_banks.h"
#include "match/actions/shared/all_players.h"
#include "match/actions/shared/player_predicates.h"
#include "match/actions/contest/foul_queries.h"
#include "match/ai/tactics/match_injuries.h"
#include "match/ai/tactics/team_positions.h"
#include "match/core/action_codes.h"
#include "match/core/ball.h"
#include "match/core/fouls.h"
#include "match/core/match_flow.h"
#include "match/core/match_frame.h"
#include "match/core/match_output.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/match_rules.h"
#include "match/core/match_scores.h"
#include "match/core/match_shorthands.h"
#include "match/core/match_state.h"
#include "match/core/pitch.h"
#include "match/core/team_data.h"
#include "match/motion/motion_geometry.h"
#include "match/motion/motion_player.h"
#include "match/motion/motion_table.h"
#include "match/scenes/foul_scene_states.h"
#include "match/scenes/injury_stoppage.h"
#include "match/scenes/player_down.h"
#include "match/scenes/scene_fields.h"
#include "match/scenes/scene_functions.h"
#include "match/scenes/shootout_scenes.h"
#include "match/setpieces/restart_places.h"

using match_shorthands::a16;
using match_shorthands::fps;
using namespace scene_fields;

// An alias into g_match_state, not a separate object, so assigning a fresh StoppageScene clears
// the match state's own record in place.
StoppageScene& g_stoppage_scene = g_match_state.stoppage_scene;
void reset_stoppage_scene() { g_stoppage_scene = StoppageScene{}; }

namespace {

// Level-2 steps.
enum : std::uint8_t { kStart, kReact, kLoad, kStage, kRun, kFadeOut, kEnd };
constexpr int kSceneFile = 151;
constexpr int kSceneResourceSlot = 5;
constexpr int kSceneBankSlot = 5;
// The camera kind of open play, which the scene hands the camera back to.
constexpr int kPlayCamera = 0;
// Every wait of the stoppage (a load, a fade) gives up after two seconds.
constexpr int kWaitSeconds = 2;
constexpr float kRestartInsetX = 256.0f, kRestartInsetZ = 256.0f;
constexpr std::uint8_t kCardHandOverCode = 4;
constexpr int kRefereeSignalSubstate = 13;
constexpr std::uint8_t kStateWalkToRestart = 253;
constexpr std::uint8_t kStateRefereeWalk = 224;
constexpr std::uint16_t kStanding = 447;
constexpr std::uint16_t kFirstComposite = 1434;
constexpr int kScriptedJob = 55;
// Players whose reaction has got past its first steps may be hidden.
constexpr std::uint16_t kLastReactionSubstate = 9;
constexpr int kStoppageJob = 2;
constexpr float kSentOffZ = kTouchLineZ;
constexpr float kPitchX = kGoalLineX, kPitchZ = kTouchLineZ;

// Indexes the slots without checking the id, so callers holding an id that may be unset pass it
// through valid_or_first or test is_player_id first.
MatchPlayer& figure(std::uint8_t id) { return g_match_players.slots[player_slot(id)]; }
// An unset id falls back to player 1, which keeps the lookup in range but means the result may be
// a player who had no part in the foul.
std::uint8_t valid_or_first(std::uint8_t id) { return is_player_id(id) ? id : 1; }

bool injury_pending() { return g_match_players.state.injury_pending != 0; }
bool victim_is_injured_player() { return g_match_players.state.injured_player == foul_victim(); }

// The fade step grows as the frame rate drops, so a fade lasts about as long either way: 32 a
// frame at 60 fps, 64 at 30 fps. The division is whole, so 50 fps also gives 32.
int fade_speed() { return (60 / fps()) * 32; }

// A fade polled once a frame, done when it reports done or has waited two
// seconds (a screen with no fade drawing never reports).
bool fade_done(int kind) {
  StoppageScene& s = g_stoppage_scene;
  // wait_frames is shared with the load waits, so it must be 0 when a fade starts; it is cleared
  // here on success so that the next wait starts fresh. At 60 fps the fade gives up on the 120th
  // unfinished poll.
  if (request_screen_fade(kind, fade_speed()) || ++s.wait_frames >= kWaitSeconds * fps()) {
    s.wait_frames = 0;
    return true;
  }
  return false;
}

// Counts one frame per call and, unlike fade_done, leaves the counter standing, so the caller has
// to clear wait_frames before the next wait.
bool waited_too_long() { return ++g_stoppage_scene.wait_frames >= kWaitSeconds * fps(); }

const SquadPlayer& squad_of(const MatchPlayer& p) { return squad_player_of(p); }
// The goal difference seen from the given team: a side that is 1-2 down gets -1. The masks accept
// any team number and use its lowest bit.
int team_lead(int team) { return team_score(team & 1, 0) - team_score((team & 1) ^ 1, 0); }

// Judged by the motion being played, not by the action state, so the answer changes as soon as the
// victim's motion moves on.
bool victim_down() {
  const MotionPlayer* mp = motion_player_of(figure(valid_or_first(foul_victim())));
  return mp && (mp->motion_id == 1105 || mp->motion_id == 901);
}

// Needs the pending injury to belong to the victim and its level to be non-zero; an injured
// bystander does not count. After apply_pending_injury_now has settled an injury this turns false.
bool injured_victim() {
  if (!victim_is_injured_player() || !injury_pending()) return false;
  return g_stoppage_scene.injury_level != 0;
}

// Only the offender gets state 50. Everybody else gets kActSceneRunWithBall, whether or not he is
// near the ball.
void send_into_stoppage(MatchPlayer& p) {
  p.job = kScriptedJob;
  p.action_state = p.id == foul_offender() ? kActSceneSlot50 : kActSceneRunWithBall;
  p.sub_state = kSubEntry;
}

// Not yet in a stoppage state, and free to be taken over by the scene.
bool free_for_scene(MatchPlayer& p) {
  const int state = p.action_state;
  if (state == kActSceneSlot50 || state == kActSceneRunWithBall || state == kActSceneSlot225 || state == kActPlayerDown)
    return false;
  return player_free_for_scene(&p);
}

// --- step 0 ---

void foul_scene_start() {
  StoppageScene& s = g_stoppage_scene;
  match_output().hud_show(0);
  match_output().referee_cue(kCallWhistle);
  // Taken from the foul watch into a local, since the scene record is wiped further down and the
  // level is written back into it only after that.
  const std::uint8_t level = g_foul_watch.called.card_level;
  const std::uint8_t kind = 14;
  match_output().camera_kind(kind);
  update_all_players();
  update_ball();
  s = StoppageScene{};
  s.card_level = level;
  for (int i = 1; i <= 22; ++i) g_match_players.slots[i].job = kStoppageJob;
  take_over_marked_injury();
  s.red_card = level == kCardRed ? 1 : 0;
  const MatchPlayer& v = figure(valid_or_first(foul_victim()));
  const MatchPlayer& o = figure(valid_or_first(foul_offender()));
  // Angles are 16-bit turns, with 0 along +x and 0xc000 along +z. A value of 0x8000 or more
  // therefore puts the offender on the +z side of the victim.
  s.offender_side = angle_to_point(v.x, v.z, o.x, o.z) >= 0x8000 ? 1 : 0;
  roll_foul_scene_extras();
  set_game_state(2, kReact);
}

// --- step 1 ---

int react_frames() {
  const StoppageScene& s = g_stoppage_scene;
  if (injury_pending()) return fps() * 3;
  if (s.flags & stoppage_flag::kCameraCutIn) return fps() * 35 / 10;
  return fps() * 24 / 10;
}

// A pending injury whose player is on his feet stands now, with his
// abilities following it; one who lies down after a fall keeps it pending
// for the injury stoppage.
void apply_pending_injury_now() {
  MatchStateRecord& r = g_match_players.state;
  if (!injury_pending() || !is_player_id(r.injured_player)) return;
  const MatchPlayer& p = figure(r.injured_player);
  if (p.action_state == kActPlayerDown) return;
  confirm_marked_injury();
  reapply_injury_abilities(p);
  r.injury_pending = 0;
  g_stoppage_scene.injury_level = 0;
  g_stoppage_scene.injury_level_drawn = 0;
}

void foul_players_react() {
  StoppageScene& s = g_stoppage_scene;
  update_all_players();
  update_ball();
  s.scene_frames += 1;
  s.step_frames += 1;
  for (int id = 0; id <= 22; ++id) {
    MatchPlayer& p = g_match_players.slots[id];
    const MotionPlayer* mp = motion_player_of(p);
    // Figures without an active motion player are left as they are.
    if (!mp || !mp->active) continue;
    // The referee in slot 0 enters his scene state at the signal sub-state, not the entry one, and
    // only once; afterwards his own state drives him.
    if (id == 0 && p.action_state != kActSceneSlot225) {
      p.action_state = kActSceneSlot225;
      p.sub_state = kRefereeSignalSubstate;
      continue;
    }
    if (id == 0) continue;
    // A player whose facing is more than a quarter turn away from his movement is left to finish,
    // and is looked at again next frame. A keeper in his positioning state is taken over
    // regardless.
    const bool free = free_for_scene(p) && angle_distance(p.facing, p.move_angle) <= 0x4000;
    if (free || p.action_state == kActKeeperPosition) send_into_stoppage(p);
  }
  if (s.step_frames < react_frames()) return;
  // The fade is polled on each frame after the reaction time, so the players and the ball keep
  // moving under it until the screen is dark.
  if (!fade_done(kFadeKindOut)) return;
  // The replay ring keeps the foul and the players' reactions (step_frames
  // of them since the call); the scene that follows is not recorded.
  g_match_frame.replay_record = 0;
  s.scene_frames = 0;
  match_output().hud_show(0);
  // Must come before the choice of scene: it may clear the pending injury and its level, and the
  // choice reads both to pick the injured-victim kinds.
  apply_pending_injury_now();
  choose_foul_scene_kind();
  set_game_state(2, kLoad);
}

// --- step 2 ---

void foul_scene_load() {
  StoppageScene& s = g_stoppage_scene;
  // A small state machine inside the step. A return waits for the next frame, a fallthrough or
  // break goes on at once, and load_step 6 is the common exit to the set-up.
  switch (s.load_step) {
    case 0:
      // With no scene chosen nothing is loaded: the step jumps to the exit and loaded stays 0 from
      // the reset.
      s.load_step = s.scene_kind != kSceneNone ? 1 : 6;
      s.wait_frames = 0;
      if (s.load_step == 6) break;
      [[fallthrough]];
    case 1:
      if (!loads_idle() && !waited_too_long()) return;
      // Set ahead of the bank load and taken back by each way that load can fail, so from here on
      // loaded means the scene's motions can be played.
      s.loaded = 1;
      s.load_step = 2;
      [[fallthrough]];
    case 2: {
      // A kind without a bank is turned into the first-yellow scene itself, not merely given its
      // bank, so the staging and the length follow the same kind.
      if (foul_scene_bank_key(s.scene_kind) == 0) s.scene_kind = kSceneFirstYellow;
      const int key = foul_scene_bank_key(s.scene_kind);
      s.bank_key = static_cast<std::uint8_t>(key);
      s.wait_frames = 0;
      const FileId file = motion_key(key);
      // When the slot still holds the wanted bank the load is skipped and only the scene file
      // remains.
      if (motion_bank_loaded(kSceneBankSlot) && motion_bank_file(kSceneBankSlot) == file) {
        s.load_step = 4;
        break;
      }
      if (file == 0) {
        s.loaded = 0;
        s.load_step = 6;
        break;
      }
      set_motion_bank_file(kSceneBankSlot, file);
      if (!load_motion_bank(kSceneBankSlot)) {
        s.loaded = 0;  // no bank: the scene is dropped at the set-up
        s.load_step = 6;
        break;
      }
      s.load_step = 3;
      return;
    }
    case 3:
      if (loads_idle() && motion_bank_loaded(kSceneBankSlot)) {
        s.load_step = 4;
        s.wait_frames = 0;
        break;
      }
      // Loads idle without the bank being present means the load failed, so there is no point in
      // waiting out the two seconds. The return leaves the exit to the next call.
      if (loads_idle() || waited_too_long()) {
        s.loaded = 0;
        s.load_step = 6;
      }
      return;
    default: break;
  }
  if (s.load_step == 4) {
    const FileId file = scene_file_id(kSceneFile);
    // The scene file is not essential: if it is missing, refused or too slow the step still ends
    // with loaded at 1 and the scene plays.
    s.load_step = file && resource_slot_load(file, kSceneResourceSlot) ? 5 : 6;
    s.wait_frames = 0;
  }
  if (s.load_step == 5) {
    if (!resource_slot_loaded(kSceneResourceSlot) && !waited_too_long()) return;
    s.load_step = 6;
  }
  if (s.load_step == 6) {
    s.wait_frames = 0;
    set_game_state(2, kStage);
  }
}

// --- step 3 ---

// Players other than the actors standing between the referee and the
// offender (or on the way to the penalty spot) are hidden.
void hide_bystanders() {
  const StoppageScene& s = g_stoppage_scene;
  const MatchPlayer& r = g_match_players.slots[0];
  const MatchPlayer& o = figure(valid_or_first(foul_offender()));
  float x0, x1, z0, z1;
  const bool penalty = s.scene_kind == kScenePenalty;
  if (penalty) {
    const float spot = o.x > 0.0f ? 10649.0f : -10649.0f;
    // The box reaches 1280 past the referee and 1024 past the spot, whichever side he stands on.
    // With the referee at x 9000 and the spot at 10649 it runs from 7720 to 11673. The z pair does
    // the same around 0.
    const float lo_w = r.x <= spot ? 1280.0f : 1024.0f, hi_w = r.x <= spot ? 1024.0f : 1280.0f;
    x0 = std::fmin(r.x, spot) - lo_w;
    x1 = std::fmax(r.x, spot) + hi_w;
    z0 = std::fmin(r.z, 0.0f) - (r.z <= 0.0f ? 1280.0f : 1024.0f);
    z1 = std::fmax(r.z, 0.0f) + (r.z <= 0.0f ? 1024.0f : 1280.0f);
  } else {
    x0 = std::fmin(r.x, o.x) - 1792.0f;
    x1 = std::fmax(r.x, o.x) + 1792.0f;
    z0 = std::fmin(r.z, o.z) - 1792.0f;
    z1 = std::fmax(r.z, o.z) + 1792.0f;
  }
  for (int id = 1; id <= 22; ++id) {
    MatchPlayer& p = g_match_players.slots[id];
    // The offender, the victim and players still in their early reaction sub-states are never
    // hidden, even inside the box.
    if (p.id == foul_offender() || p.id == foul_victim() || p.sub_state <= kLastReactionSubstate) continue;
    if (penalty && p.role == 0) continue;
    if (!(p.x > x0 && p.x < x1 && p.z > z0 && p.z < z1)) continue;
    if (MotionPlayer* mp = motion_player_of(p)) {
      // Clearing active as well as the model takes the figure out of the scene; foul_scene_end
      // brings back those who still belong on the pitch.
      mp->model_visible = 0;
      mp->active = 0;
    }
  }
}

void foul_scene_setup() {
  StoppageScene& s = g_stoppage_scene;
  s.scene_frames = 0;
  if (s.loaded && s.scene_kind != kSceneNone) {
    stage_foul_scene();
    place_foul_scene_players();
    // The order matters: the box is built from the positions the referee and the offender were
    // just given, and the others are tested where they were placed.
    hide_bystanders();
    set_game_state(2, kRun);
    return;
  }
  if (!s.loaded && s.scene_kind != kSceneNone) {
    // A scene whose bank did not load is dropped whole. Clearing the kind sends foul_scene_end
    // down its no-scene path, which restores no props, camera or resources.
    s.card_level = kCardNone;
    s.scene_kind = kSceneNone;
  }
  set_game_state(2, kEnd);
}

// --- step 4 ---

void foul_scene_run() {
  StoppageScene& s = g_stoppage_scene;
  // Worked out again each frame from tenths of a second: a first yellow of 60 tenths lasts 360
  // frames at 60 fps, and the short second of the two injured variants follows its flag.
  const int length = fps() * foul_scene_length_tenths() / 10;
  // The fade in starts only after a tenth of a second, so the placed figures have had several
  // updates before they can be seen. It is asked for every frame until the end.
  if (s.scene_frames > fps() / 10 && s.scene_frames < length) request_screen_fade(kFadeKindIn, fade_speed());
  update_all_players();
  // While the offender holds the ball the ordinary ball update must not run; the fade-out step
  // keeps the same rule.
  if (!(s.flags & stoppage_flag::kOffenderHoldsBall)) update_ball();
  const bool was_skippable = s.flags & stoppage_flag::kSkippable;
  // The flag is only ever set here, never cleared, so a scene that has become skippable stays so.
  // Penalty, injured and victim-down scenes are skippable from the first frame; the warning and
  // rare-reaction scenes wait for the referee to finish.
  if (((s.flags2 & stoppage_flag2::kCardRaised) && !was_skippable) || s.scene_kind == kScenePenalty ||
      s.scene_kind == kSceneVictimInjured || s.scene_kind == kSceneVictimDown ||
      ((s.scene_kind == kSceneCardLevel2 || s.scene_kind == kSceneRareReaction) && (s.flags & stoppage_flag::kRefereeDone)))
    s.flags |= stoppage_flag::kSkippable;
  // Once skippable, a skip button on the offender's own pads ends the scene.
  if (s.flags & stoppage_flag::kSkippable) {
    scene_skip_pads_for_player(foul_offender());
    // Jumping to the last frame is enough: the increment below takes the count past the length, so
    // the fade-out starts in this same frame.
    if (scene_skip_pressed() & kSceneSkipButtons) s.scene_frames = static_cast<std::uint32_t>(length);
  }
  s.scene_frames += 1;
  if (s.scene_frames > length) {
    s.wait_frames = 0;
    set_game_state(2, kFadeOut);
    return;
  }
  if (s.card_level == kCardNone) return;
  if ((s.flags2 & stoppage_flag2::kCardRaised) && !(s.flags & stoppage_flag::kCaptionPosted)) {
    // The caption follows the raised card by half a second, 30 frames at 60 fps. The counter is
    // then cleared and counts the frames since the caption went up.
    if (++s.caption_frames >= fps() / 2) {
      s.caption_frames = 0;
      s.flags |= stoppage_flag::kCaptionPosted;
      // The offender's card caption.
      match_output().hud_player_caption(player_slot(foul_offender()));
    }
  } else if (s.flags & stoppage_flag::kCaptionPosted) {
    s.caption_frames += 1;
  }
}

// --- step 5 ---

void foul_scene_fade_out() {
  update_all_players();
  if (!(g_stoppage_scene.flags & stoppage_flag::kOffenderHoldsBall)) update_ball();
  if (fade_done(kFadeKindOut)) set_game_state(2, kEnd);
}

// --- step 6 ---

void set_standing(MatchPlayer& p) {
  if (MotionPlayer* mp = motion_player_of(p)) {
    set_motion(mp, kStanding, 0);
    mp->motion_changed = 0;
  }
}

void show_figure(MatchPlayer& p) {
  if (MotionPlayer* mp = motion_player_of(p)) {
    mp->active = 1;
    mp->model_visible = 1;
  }
}

// The restart that follows: the free kick, or the penalty, at the foul
// point kept inside the lines.
void go_to_restart(bool penalty) {
  // Clamps the stored restart point itself, 256 units inside each line. Whether it is a penalty
  // must be decided by the caller beforehand, from the point as it was.
  MatchFlowValues& f = g_match_flow;
  f.restart_x = clamp_inside(f.restart_x, kGoalLineX - kRestartInsetX);
  f.restart_z = clamp_inside(f.restart_z, kTouchLineZ - kRestartInsetZ);
  f.restart_y = 0.0f;
  set_game_state(1, penalty ? kSituationPenalty : kSituationFreeKick);
}

// A booked foul or a penalty is replayed before its restart; the replay
// hands back by the return code (go_to_foul_restart). With nothing recorded
// to replay the restart follows at once.
void hand_over_for_replay(bool penalty) {
  // Written before the replay is asked for, since the replay uses this code to find its way back.
  g_match_players.state.replay_bytes[0] = kCardHandOverCode;
  if (match_output().foul_replay()) return;
  go_to_restart(penalty);
}

void foul_scene_end() {
  StoppageScene& s = g_stoppage_scene;
  const bool scene = s.scene_kind != kSceneNone;
  if (scene) {
    MatchPlayer& r = g_match_players.slots[0];
    match_output().hud_show(0);
    match_output().hud_caption_off();
    // Cards, notebook and pencil away.
    const PlayerTableEntry re = player_entry(&r);
    for (int kind = 0; kind <= 3; ++kind) show_model_part_by_kind(re, kind, 0);
    show_model_part_9(re, 0);
    show_model_part_10(re, 0);
    r.action_state = kStateRefereeWalk;
    r.sub_state = kSubEntry;
    set_standing(r);
    match_output().camera_kind(kPlayCamera);
    resource_slot_release(kSceneResourceSlot);
    for (int id = 1; id <= 22; ++id) {
      MatchPlayer& p = g_match_players.slots[id];
      const SquadPlayer& q = squad_of(p);
      MotionPlayer* mp = motion_player_of(p);
      const bool injured_one = injury_pending() && p.id == g_match_players.state.injured_player;
      // The victim and blocked players keep an ordinary motion and are reset to standing only from
      // a composite one. An injured player who is not the victim keeps even that, so he does not
      // jump to his feet.
      if (p.id == foul_victim() || q.blocked) {
        if (mp && mp->motion_id >= kFirstComposite) set_motion(mp, kStanding, 0);
      } else if (!injured_one) {
        set_standing(p);
      }
      if (mp) mp->motion_changed = 0;
      if (q.on_sheet) {
        show_figure(p);
        // With an injury pending, the victim and the injured player keep their states for the
        // injury stoppage; the others on the sheet walk to their restart places.
        if (!(injury_pending() && (p.id == foul_victim() || injured_one))) {
          p.action_state = kStateWalkToRestart;
          p.sub_state = kSubEntry;
        }
      } else if (q.blocked) {
        show_figure(p);
        if (mp) set_motion(mp, 1334, 0);
      } else if (mp) {
        mp->active = 0;
        mp->model_visible = 0;
      }
    }
    // The variant flags end with the scene. The card level is kept, as the replay decision further
    // down still reads it.
    s.flags2 = 0;
  } else {
    if (injury_pending()) {
      // An injured bystander lying down waits in the players-down stoppage;
      // otherwise the injury stoppage follows.
      const std::uint8_t hurt = g_match_players.state.injured_player;
      if (hurt != foul_victim() && is_player_id(hurt) && player_lying_injured(&figure(hurt))) {
        g_match_flow.restart_kind = kRestartKindTaken;
        set_game_state(1, kSituationPlayersDown);
        return;
      }
      set_game_state(1, kSituationInjury);
      return;
    }
    for (int id = 1; id <= 22; ++id) {
      MatchPlayer& p = g_match_players.slots[id];
      const SquadPlayer& q = squad_of(p);
      if (!q.on_sheet || q.blocked) continue;
      set_standing(p);
      p.action_state = kStateWalkToRestart;
      p.sub_state = kSubEntry;
    }
    MatchPlayer& r = g_match_players.slots[0];
    // The referee is released only if he is still in his scene state; another state he has entered
    // is not cut short.
    if (r.action_state == kActSceneSlot225) {
      r.action_state = kStateRefereeWalk;
      r.sub_state = kSubEntry;
    }
  }
  // Tested ahead of the injury and the penalty when a scene was shown. While a deferred foul is
  // pending foul_gives_penalty answers 0, so the decision below would not hold for it.
  if (g_foul_watch.deferred.pending) {
    // The held foul's kept moment is replayed first; the replay resumes the
    // held restart when it ends.
    if (!match_output().held_foul_replay(foul_offender())) resume_deferred_restart();
    return;
  }
  if (scene && injury_pending()) {
    set_game_state(1, kSituationInjury);
    return;
  }
  const bool penalty = foul_gives_penalty() != 0;
  // The replay shows the offender once more; with no replay a sent-off
  // offender stays off the pitch.
  MatchPlayer& o = figure(valid_or_first(foul_offender()));
  // Only a yellow or red whose scene was really shown, or a penalty, earns the replay. A warning
  // or a plain foul goes straight to the free kick.
  if ((scene && s.card_level != kCardNone && s.card_level != kCardWarning) || penalty) {
    if (squad_of(o).on_sheet) show_figure(o);
    hand_over_for_replay(penalty);
    return;
  }
  go_to_restart(false);
}

}  // namespace

void go_to_foul_restart() { go_to_restart(foul_gives_penalty() != 0); }

std::uint8_t foul_offender() { return g_match_flow.restart_taker; }
std::uint8_t foul_victim() { return g_match_flow.restart_second; }

// The box test gives a sign for the end of the pitch, and it is flipped for side 1 so that
// negative means the offender's own box. A side 1 offender with box 1 gets -1 and so a penalty;
// side 0 with box 1 does not.
int foul_gives_penalty() {
  if (g_foul_watch.deferred.pending) return 0;
  const std::uint8_t o = foul_offender();
  if (!is_player_id(o)) return 0;
  int box = penalty_box_side_of_point(g_match_flow.restart_x, g_match_flow.restart_z);
  if (figure(o).side & 1) box = -box;
  return box < 0 ? 1 : 0;
}

void set_foul_restart_place(PlayerTableEntry e) {
  MatchPlayer* p = e.player;
  // The offender goes back to his formation place instead of lining up for the restart.
  if (p->id == foul_offender()) {
    float x = 0.0f, z = 0.0f;
    formation_home_point(e, x, z);
    p->target_x = x;
    p->target_z = z;
    return;
  }
  const std::uint8_t v = valid_or_first(foul_victim());
  // The restart counts as the victim's side's. The place comes back through the shared
  // g_restart_target_point, so it has to be read before another player is handled.
  restart_position_for_player(p, figure(v).side);
  p->target_x = clamp_inside(g_restart_target_point.x, kPitchX);
  p->target_z = clamp_inside(g_restart_target_point.z, kPitchZ);
}

// Turns a walking direction that would leave the pitch back inside once the player is within m of
// a line. Near the +x line a heading of 0x1000 becomes 0x8000, straight back; a heading that
// already leads inward is kept.
std::uint16_t clamp_direction_into_pitch(PlayerTableEntry e, std::uint32_t angle, float m) {
  const MatchPlayer* p = e.player;
  std::uint32_t a = angle & 0xffffu;
  const bool px = p->x >= kPitchX - m, nx = p->x <= m - kPitchX;
  const bool pz = p->z >= kPitchZ - m, nz = p->z <= m - kPitchZ;
  if (px) {
    if (a <= 0x4000 || a >= 0xc000) a = 0x8000;
  } else if (nx) {
    if (a >= 0x4000 && a <= 0xc000) a = 0;
  }
  if (pz) {
    if (a >= 0x8000) a = 0x4000;
  } else if (nz) {
    if (a <= 0x8000) a = 0xc000;
  }
  // In a corner the two single-line corrections could undo each other, so the original angle is
  // judged again: it is kept if it lies in the one quadrant leading inward, and otherwise replaced
  // by the direction away from the z line.
  const std::uint32_t o = angle & 0xffffu;
  if (px && pz) return a16(o > 0x4000 && o < 0x8000 ? o : 0x4000);
  if (px && nz) return a16(o > 0x8000 && o < 0xc000 ? o : 0xc000);
  if (nx && pz) return a16(o < 0x4000 ? o : 0x4000);
  if (nx && nz) return a16(o > 0xc000 ? o : 0xc000);
  return a16(a);
}

std::uint16_t foul_walk_direction(PlayerTableEntry e) {
  MatchPlayer* p = e.player;
  const StoppageScene& s = g_stoppage_scene;
  const bool offender = p->id == foul_offender();
  const std::uint8_t yellows = squad_of(*p).yellow_count;
  // yellow_count already includes the card being shown, so 2 with a yellow means a sending off.
  const bool sent_off = offender && (s.card_level == kCardRed || (s.card_level == kCardYellow && yellows >= 2));
  if (sent_off) {
    // A sent-off player aims for the nearest point of the +z touchline, keeping his own x.
    p->target_x = p->x;
    p->target_z = kSentOffZ;
  } else {
    set_foul_restart_place(e);
  }
  std::uint32_t d = angle_to_point(p->x, p->z, p->target_x, p->target_z);
  const MatchPlayer& r = g_match_players.slots[0];
  const std::uint16_t to_ref = angle_to_point(p->x, p->z, r.x, r.z);
  // Within 0x3800, about 79 degrees, of the referee the heading is turned a quarter turn, to the
  // side away from the centre direction. With centre 0x2000 and d 0x1000 the result is 0xd000.
  // Distance plays no part.
  if (angle_distance(a16(d), to_ref) < 0x3800) {
    const std::uint16_t centre = angle_to_point(r.x, r.z, 0.0f, 0.0f);
    d = a16(centre - d) <= 0x8000 ? a16(d - 0x4000) : a16(d + 0x4000);
  }
  // Turns the heading by 0x3000 away from a figure lying within 0x3800 of it: with d 0x1000 and
  // the figure at 0x2000 it becomes 0xe000. The calls build on each other, so the victim is tested
  // against the heading already bent for the offender.
  auto keep_off = [&](std::uint8_t id) {
    if (!is_player_id(id) || id == p->id) return;
    const MatchPlayer& o = figure(id);
    const std::uint16_t to = angle_to_point(p->x, p->z, o.x, o.z);
    if (angle_distance(a16(d), to) < 0x3800) d = a16(to - d) <= 0x8000 ? a16(d - 0x3000) : a16(d + 0x3000);
  };
  keep_off(foul_offender());
  keep_off(foul_victim());
  if (!sent_off && p->role != 0) return clamp_direction_into_pitch(e, d, 2048.0f);
  // A heading with no +z part would lead a sent-off player back across the pitch, so he is sent
  // straight for the touchline instead. He skips the clamp, which would keep him from leaving.
  if (sent_off && p->role != 0 && d <= 0x8000) return 0xc000;
  return a16(d);
}

// Adds up yellow cards, not players: three men with one each and one with two give 5.
int booked_player_count() {
  int n = 0;
  for (int id = 1; id <= 22; ++id) n += squad_of(g_match_players.slots[id]).yellow_count;
  return n;
}

// A one-sided test: it is 0 only for a victim close to the -z side of the pitch, and the +z side
// always passes.
int victim_outside_near_third() {
  return figure(valid_or_first(foul_victim())).z > -2909.6667f ? 1 : 0;
}

void set_victim_quadrant_flag() {
  const MatchPlayer& v = figure(valid_or_first(foul_victim()));
  // 0 when x and z have the same sign and 1 when they differ, with zero counted as positive.
  // Opposite quadrants therefore share a value.
  const bool xs = v.x >= 0.0f, zs = v.z >= 0.0f;
  g_stoppage_scene.victim_quadrant = xs == zs ? 0 : 1;
}

void roll_foul_scene_extras() {
  StoppageScene& s = g_stoppage_scene;
  const MatchPlayer& o = figure(valid_or_first(foul_offender()));
  // Percent chances of a confrontation: c1 for a foul without a card, c2 for a booking or a red.
  int c1 = 0, c2 = 0;
  // The victim's squad mark raises the chances; no squad record carries it
  // yet, so it reads as clear.
  const bool marked = false;
  const int lead = team_lead(o.team);
  if (g_match_frame.period == 0) {
    c2 = 5;
    if (marked) {
      c1 = lead > 0 ? 5 : 0;
      c2 = 15;
    }
  } else {
    c2 = 10;
    // Outside period 0 a leading offender's side gives c1 5, and more than four yellows in the
    // match add 10, making 15; c2 goes from 10 to 20.
    c1 = lead > 0 ? 5 : 0;
    if (booked_player_count() > 4) {
      c1 += 10;
      c2 = 20;
    }
    if (marked) {
      if (lead <= 0) c1 += 5, c2 += 10;
      else if (lead == 1) c1 += 10, c2 += 15;
      else if (lead == 2) c1 += 15, c2 += 20;
      else c1 += 20, c2 += 25;
    }
  }
  // A penalty or a pending injury rules out both a confrontation and the rare reaction.
  const bool calm = !foul_gives_penalty() && !injury_pending();
  bool confrontation = false;
  switch (s.card_level) {
    case kCardNone:
      // The added 1 makes the chance exactly c1 percent, so a c1 of 0 can never hit. The rare
      // reaction is a second draw, 5 percent of what is left.
      if (calm && match_random_below(100) + 1 <= c1) s.flags |= stoppage_flag::kConfrontation;
      else if (calm && match_random_below(100) <= 4) s.flags |= stoppage_flag::kRareReaction;
      return;
    case kCardYellow:
      confrontation = calm && squad_of(o).yellow_count == 2 && match_random_below(100) <= c2;
      break;
    case kCardRed:
      // The random number is drawn before the other tests, so a red card always uses one up;
      // reordering the conditions would shift the draws that follow.
      confrontation = match_random_below(100) <= c2 && victim_outside_near_third() && calm;
      break;
    default: return;
  }
  if (confrontation && !g_foul_watch.deferred.pending) s.flags |= stoppage_flag::kConfrontation;
}

void choose_foul_scene_kind() {
  StoppageScene& s = g_stoppage_scene;
  const bool penalty = foul_gives_penalty() != 0;
  const MatchPlayer& o = figure(valid_or_first(foul_offender()));
  const MotionPlayer* omp = motion_player_of(o);
  const bool offender_1172 = omp && omp->motion_id == 1172 && o.role != 0;
  const std::uint8_t yellows = squad_of(o).yellow_count;
  // A break runs on to set_victim_quadrant_flag at the end, while a return skips it. A new case
  // has to pick the right one, as the victim-down kinds set the flag themselves.
  switch (s.card_level) {
    case kCardNone:
      if (penalty) {
        s.scene_kind = kScenePenalty;
        s.flags |= stoppage_flag::kSkippable;
        return;
      }
      if (injured_victim()) {
        s.scene_kind = kSceneVictimInjured;
        s.flags |= stoppage_flag::kSkippable;
      } else if (victim_down() && !(s.flags & stoppage_flag::kCameraCutIn) && match_random_below(10) < 2) {
        s.scene_kind = kSceneVictimDown;
        set_victim_quadrant_flag();
        // The shift picks one of three neighbouring flag bits with equal chance, so kDownA and the
        // two bits after it must stay consecutive.
        s.flags2 |= static_cast<std::uint16_t>(stoppage_flag2::kDownA << match_random_below(3));
      } else if (s.flags & stoppage_flag::kConfrontation) {
        s.scene_kind = kSceneConfrontation;
        s.flags |= stoppage_flag::kSkippable;
      } else if (s.flags & stoppage_flag::kRareReaction) {
        s.scene_kind = kSceneRareReaction;
      } else {
        s.scene_kind = kSceneNone;
        return;
      }
      break;
    case kCardWarning:
      if (penalty) {
        s.scene_kind = kScenePenalty;
        s.flags |= stoppage_flag::kSkippable;
        return;
      }
      if (injured_victim()) {
        s.scene_kind = kSceneVictimInjured;
        s.flags |= stoppage_flag::kSkippable;
      } else {
        s.scene_kind = kSceneCardLevel2;
        const int k = match_random_below(4);
        // One of four consecutive variant bits, which also decides the scene's length. Only the
        // first variant can be skipped from the start.
        s.flags2 |= static_cast<std::uint16_t>(stoppage_flag2::kLevel2A << k);
        if (k == 0) s.flags |= stoppage_flag::kSkippable;
      }
      break;
    case kCardYellow:
      if (yellows < 2) {
        if (penalty && offender_1172) {
          s.scene_kind = kScenePenalty;
          return;
        }
        if (injured_victim()) {
          s.scene_kind = kSceneYellowInjured;
          if (match_random_below(2) == 0) s.flags2 |= stoppage_flag2::kYellowInjuredShort;
          break;
        }
        if (victim_down() && !penalty && match_random_below(10) < 2) {
          s.scene_kind = kSceneVictimDown;
          set_victim_quadrant_flag();
          const int k = match_random_below(6);
          // Out of six, 0 to 2 pick the three shared variants at one sixth each, and 3 to 5 all
          // give kDownD, which therefore comes up half the time.
          s.flags2 |= k < 3 ? static_cast<std::uint16_t>(stoppage_flag2::kDownA << k) : stoppage_flag2::kDownD;
          return;
        }
        s.scene_kind = kSceneFirstYellow;
        return;
      }
      // From the second yellow on, an injured or fallen victim no longer affects the choice; it is
      // either a confrontation or a plain sending off.
      if (s.flags & stoppage_flag::kConfrontation) {
        s.scene_kind = kSceneConfrontation;
        s.flags2 |= stoppage_flag2::kSecondYellowConfrontation;
        break;
      }
      s.scene_kind = kSceneSendingOff;
      return;
    case kCardRed:
      if (penalty && offender_1172) {
        s.scene_kind = kScenePenalty;
      } else if (s.flags & stoppage_flag::kConfrontation) {
        s.scene_kind = kSceneConfrontation;
        s.flags2 |= stoppage_flag2::kRedConfrontation;
      } else {
        s.scene_kind = kSceneSendingOff;
      }
      return;
    default: return;
  }
  set_victim_quadrant_flag();
}

// Reads the card level and the red-confrontation flag as well as the kind, so it gives the right
// bank only after choose_foul_scene_kind. A result of 0 means the kind has no bank of its own.
int foul_scene_bank_key(int kind) {
  const StoppageScene& s = g_stoppage_scene;
  switch (kind) {
    case kSceneFirstYellow: return 74;
    case kSceneSendingOff: return 80;
    case kScenePenalty: return 81;
    case kSceneVictimInjured: return 78;
    case kSceneYellowInjured: return 75;
    case kSceneCardLevel2:
    case kSceneRareReaction: return 76;
    case kSceneVictimDown: return 73;
    case kSceneConfrontation:
      if (s.card_level == kCardNone) return 76;
      return (s.flags2 & stoppage_flag2::kRedConfrontation) ? 82 : 83;
    default: return 0;
  }
}

// In tenths of a second, independent of the frame rate. The fourth warning variant has no test of
// its own and falls through to 30.
int foul_scene_length_tenths() {
  const StoppageScene& s = g_stoppage_scene;
  switch (s.scene_kind) {
    case kSceneFirstYellow: return 60;
    case kSceneSendingOff: return 70;
    case kScenePenalty: return s.card_level == kCardNone ? 40 : 60;
    case kSceneVictimInjured: return 60;
    case kSceneYellowInjured: return (s.flags2 & stoppage_flag2::kYellowInjuredShort) ? 60 : 85;
    case kSceneCardLevel2:
      if (s.flags2 & stoppage_flag2::kLevel2A) return 35;
      if (s.flags2 & stoppage_flag2::kLevel2B) return 45;
      if (s.flags2 & stoppage_flag2::kLevel2C) return 55;
      return 30;
    case kSceneVictimDown: return 50;
    case kSceneConfrontation: return s.card_level == kCardNone ? 50 : 60;
    case kSceneRareReaction: return 50;
    default: return 0;
  }
}

void situation_6_update() {
  // The step is read once per call, so a step set by a handler runs on the next call. Values past
  // the fade-out all land in the end step.
  switch (get_game_state(2)) {
    case kStart: foul_scene_start(); break;
    case kReact: foul_players_react(); break;
    case kLoad: foul_scene_load(); break;
    case kStage: foul_scene_setup(); break;
    case kRun: foul_scene_run(); break;
    case kFadeOut: foul_scene_fade_out(); break;
    default: foul_scene_end(); break;
  }
}

int foul_scene_bit0() {
  return get_game_state(0) == 4 && get_game_state(1) == kSituationFoul &&
                 (g_stoppage_scene.flags & stoppage_flag::kSkippable)
             ? 1
             : 0;
}
int foul_scene_state_8() {
  // Stays 1 through the fade-out and the end step too, since the test takes every step from kRun
  // on.
  return get_game_state(1) == kSituationFoul && get_game_state(2) >= kRun &&
                 g_stoppage_scene.scene_kind == kSceneConfrontation
             ? 1
             : 0;
}
int foul_restart_in_own_box() { return get_game_state(1) == kSituationFoul ? foul_gives_penalty() : 0; }
int foul_scene_bit7() {
  // Not tied to a step: it holds from the choice of the scene until foul_scene_end clears flags2.
  return get_game_state(1) == kSituationFoul && (g_stoppage_scene.flags2 & stoppage_flag2::kRedConfrontation) ? 1 : 0;
}
