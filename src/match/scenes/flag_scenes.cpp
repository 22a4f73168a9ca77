/*
 * Plays two cut scenes for an offside, in which an assistant flags on the touch line, and also
 * drives the players during the longer scene and the referee's signal at a restart. Both scenes
 * borrow the referee's figure, which is hidden, given the assistant's looks, placed and shown, and
 * at the end turned back into the referee. Each scene is a step machine whose step sits in game
 * state 2, while its waits and frame counts sit in g_flag_scene. The players run state machines of
 * their own on sub_state, and the focus player's sub-state and the scene variant tie them to the
 * scene and to one another. A scene must reach its last step, because that is where the referee,
 * the motions, the camera and the resource slot are put back before the replay or the stoppage
 * takes over.
 */
#include "match/scenes/flag_scenes.h"

#include <algorithm>
#include <cmath>

#include "core/fade.h"
#include "filesys/load_queue.h"
#include "filesys/resource_slots.h"
#include "graphics/characters/character_caches.h"
#include "graphics/characters/character_model.h"
#include "graphics/characters/motion_banks.h"
#include "graphics/characters/player_appearance.h"
#include "match/actions/off_ball/walking.h"
#include "match/actions/shared/all_players.h"
#include "match/actions/shared/player_predicates.h"
#include "match/actions/shared/stopping.h"
#include "match/ai/tactics/match_officials.h"
#include "match/core/action_codes.h"
#include "match/core/ball.h"
#include "match/core/match_flow.h"
#include "match/core/match_frame.h"
#include "match/core/match_output.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/match_shorthands.h"
#include "match/core/match_state.h"
#include "match/core/pitch.h"
#include "match/motion/head_look.h"
#include "match/motion/motion_player.h"
#include "match/motion/motion_step.h"
#include "match/motion/motion_table.h"
#include "match/motion/scripted_requests.h"
#include "match/scenes/celebration_records.h"
#include "match/scenes/behaviour_handlers.h"
#include "match/scenes/gait_requests.h"
#include "match/scenes/restart_reactions.h"
#include "match/scenes/restart_scene.h"
#include "match/scenes/scene_fields.h"
#include "match/scenes/scene_functions.h"
#include "match/scenes/shootout_scenes.h"
#include "match/setpieces/offside_situation.h"
#include "match/setpieces/restarts.h"

using namespace match_shorthands;
using namespace scene_fields;

void reset_flag_scene() { g_flag_scene = FlagScene{}; }

// Holds the scene variant, 0 to 4 in this scene, which picks the corner run and the closing
// motion. It is stored unsigned, so both casts are needed for a negative value to come back
// negative.
void set_goal_scene_flag(std::int8_t value) { g_match_flow.goal_scene_flag = static_cast<std::uint8_t>(value); }
std::int8_t goal_scene_flag() { return static_cast<std::int8_t>(g_match_flow.goal_scene_flag); }

namespace {
// The assistant stands this far beyond the touch line (8729).
constexpr float kAssistantZ = 8985.0f;
constexpr std::uint16_t kFlagMotion = 1434;
// official_flag_done: the flag is down at this frame of the flag motion.
constexpr float kFlagDoneFrame = 140.0f;
constexpr int kSceneFile = 154;
// The scene file and the motion bank both use this slot number, each in its own loader.
constexpr int kSceneSlot = 5;
constexpr int kFlagBankKey = 142;
constexpr int kCameraScene = 19, kCameraAssistant = 21, kCameraShortScene = 30, kCameraPlay = 0;
constexpr std::uint8_t kSceneJob = 55;
constexpr std::uint8_t kStateRefereeWalk = 224;
constexpr std::uint16_t kAssistantSubstate = 16, kShortAssistantSubstate = 12;
// Every wait on a fade or a load gives up after this many seconds.
constexpr int kWaitSeconds = 2;

MatchPlayer& referee() { return g_match_players.slots[0]; }
// Null when the restart taker is not a player id, so callers need a path without a focus player.
MatchPlayer* focus_player() {
  const std::uint8_t id = g_match_flow.restart_taker;
  return is_player_id(id) ? &player_by_id(id) : nullptr;
}

// Scales the fade to the frame rate so that it lasts about as long at any rate: 16 a frame at 60
// fps, 32 at 30 fps. The division drops the fraction, so 50 fps gives 19.
int fade_step() { return 960 / fps(); }

// Counts on every call, so it belongs at most once in a frame's wait; at 60 fps the 120th call
// gives up. Callers put it last in the condition, so frames on which the awaited thing is ready
// are not counted, and they zero wait_frames afterwards because all waits share that counter.
bool waited_too_long() { return ++g_flag_scene.wait_frames >= kWaitSeconds * fps(); }

// A new press of a skip button on the focus player's pads (set as the
// scene starts).
bool skip_pressed() { return scene_skip_pressed() != 0; }

// A fade polled once a frame: done when it reports done or has waited its
// bound (a screen with no fade drawing never reports).
bool fade_done(int kind) {
  // The fade is requested first, so it is driven on the last waiting frame too. Clearing the
  // counter here lets the next wait start from zero.
  if (request_screen_fade(kind, fade_step()) || waited_too_long()) {
    g_flag_scene.wait_frames = 0;
    return true;
  }
  return false;
}

bool queue_idle() { return loads_idle() != 0; }

void start_bank_load() {
  // The key goes in before the load, which is told the slot and nothing else.
  set_motion_bank_file(kSceneSlot, motion_key(kFlagBankKey));
  load_motion_bank(kSceneSlot);
}

void start_scene_file_load() {
  // A zero file id starts no load. The steps that wait for the slot then move on through their
  // time limit.
  if (const FileId file = scene_file_id(kSceneFile)) resource_slot_load(file, kSceneSlot);
}

// The official's appearance (0 the referee, 1 and 2 the assistants) on the
// referee's figure; the model is built again once the loads are idle.
void official_appearance(int official) {
  CharacterModel* m = charmodel_of(referee().motion_slot);
  if (!m) return;
  // The appearance has to be set first, since the calls after it are given the model alone.
  charmodel_set_appearance(m, match_official_body(official));
  charmodel_apply_body_shape(m);
  charmodel_bind_face_textures(m);
  charmodel_bind_head_model(m);
}

void hide_figure(MatchPlayer& p) {
  if (MotionPlayer* mp = motion_player_of(p)) {
    mp->active = 0;
    mp->model_visible = 0;
  }
}

void show_figure(MatchPlayer& p) {
  if (MotionPlayer* mp = motion_player_of(p)) {
    mp->active = 1;
    mp->model_visible = 1;
  }
}

void official_look_on() {
  // The figure is hidden before its looks change and stays so until place_assistant shows it.
  // Assistant 1 is used with the ball at x above zero, assistant 2 at zero or below.
  hide_figure(referee());
  official_appearance(g_ball.m.x > 0.0f ? 1 : 2);
}

void official_look_off() {
  MatchPlayer& r = referee();
  // Takes away model part 5, which official_place turned on, and gives the figure the referee's
  // looks again. It stays hidden until official_rebuild.
  show_model_part(player_entry(&r), 5, 0);
  hide_figure(r);
  official_appearance(0);
}

void place_assistant(MatchPlayer& r) {
  const AssistantSpot spot = assistant_spot(g_match_flow.restart_x);
  show_figure(r);
  r.x = spot.x;
  r.y = 0.0f;
  r.z = spot.z;
  r.speed = 0;
  r.facing = r.move_angle = spot.facing;
  if (MotionPlayer* mp = motion_player_of(r)) {
    mp->mirror = 0;
    set_motion(mp, kFlagMotion, 0);
  }
  set_head_look_mode(&r, 0);
  r.job = kSceneJob;
}

// The assistant on the touch line with his flag; 0 while the load queue is
// busy.
int official_place() {
  // On 0 nothing has been changed and the figure is still hidden; the scene then goes to step 7
  // and does without the flag motion.
  if (!queue_idle()) return 0;
  MatchPlayer& r = referee();
  place_assistant(r);
  r.action_state = kActOffsideFlagScene;
  r.sub_state = kAssistantSubstate;
  show_model_part(player_entry(&r), 5, 1);
  return 1;
}

// The assistant stands while his flag motion plays; 1 once it has reached
// the frame the flag is down on (or played out, for a shorter motion).
int official_flag_done() {
  MatchPlayer& r = referee();
  MotionPlayer* mp = motion_player_of(r);
  if (!mp) return 1;
  // The position is saved and put back around the update, so any travel in the motion cannot move
  // him off his spot. A figure without a motion player counts as done, which keeps step 6 from
  // waiting on it.
  const float x = r.x, z = r.z;
  player_motion_update(&r);
  r.x = x;
  r.z = z;
  r.speed = 0;
  return mp->frame >= kFlagDoneFrame || motion_finished(mp) ? 1 : 0;
}

void official_rebuild() {
  MatchPlayer& r = referee();
  show_figure(r);
  if (MotionPlayer* mp = motion_player_of(r)) {
    // The changed mark is cleared after set_motion, so nothing that call leaves in it survives.
    set_motion(mp, 0, 0);
    mp->motion_changed = 0;
  }
}

// Slot 0, the referee, is never blocked, so loops from 0 to 22 include him without a squad check.
bool squad_entry_blocked(MatchPlayer& p) { return p.id != 0 && !player_squad_ok(&p); }

void flag_scene_reset() {
  // Puts the referee back to his walk and the others to standing, all at their entry sub-state, so
  // that no one is left in the scene's state after it ends.
  for (int id = 0; id <= 22; ++id) {
    MatchPlayer& p = g_match_players.slots[id];
    if (squad_entry_blocked(p)) continue;
    if (MotionPlayer* mp = motion_player_of(p)) {
      set_motion(mp, 0, 0);
      mp->motion_changed = 0;
    }
    p.sub_state = kSubEntry;
    p.action_state = id == 0 ? kStateRefereeWalk : static_cast<std::uint8_t>(kActStand);
    p.speed = 0;
  }
}

void flag_cut_scene_end() {
  match_output().camera_kind(kCameraPlay);
  resource_slot_release(kSceneSlot);
}

// Both scenes end with the offside's replay, which comes back to the
// offside stoppage; without a replay the stoppage goes on at once.
void hand_on_to_replay() {
  match_output().hud_show(0);
  // The return mark is raised before the replay is asked for and taken down again if none starts.
  // In that case the game states are set here directly.
  g_match_players.state.offside_replay_return = 1;
  if (match_output().offside_replay()) return;
  g_match_players.state.offside_replay_return = 0;
  set_game_state(1, kSituationOffside);
  set_game_state(2, kOffsideStepHeldFoul);
}

// --- situation 23 ---

void flag_scene_setup() {
  set_goal_scene_flag(0);
  g_flag_scene.scene_frames = 0;
  g_flag_scene.wait_frames = 0;
  clear_scene_group();
  scene_skip_pads_for_player(g_match_flow.restart_taker);
  const MatchPlayer* f = focus_player();
  for (int id = 0; id <= 22; ++id) {
    MatchPlayer& p = g_match_players.slots[id];
    collision_class(&p) = kCollisionReacting;
    // Marks the focus player 1 and his team mates 2. Opponents keep their value, and so does
    // everyone when there is no focus player.
    if (f && id != 0 && p.side == f->side) player_entry(&p).control->scene_part = id == f->id ? 1 : 2;
  }
  // The product is positive when x and z have the same sign: (3000, 2000) draws variant 0 or 1,
  // while (3000, -2000) gives variant 4. A zero coordinate or a missing focus player gives 4 as
  // well. Variant 4 is the one in which a team mate joins the focus player, hence the group of one
  // below.
  if (f && f->x * f->z > 0.0f) {
    set_goal_scene_flag(static_cast<std::int8_t>(match_random_below(2)));
  } else {
    set_goal_scene_flag(4);
    SceneGroup& g = g_scene_group;
    g.group_size = 1;
    g.slot_offset_x[0] = 2.809f;
    g.slot_offset_z[0] = -0.373f;
    g.slot_param_a[0] = 0.0f;
    g.slot_param_b[0] = 16.0f;
    // Equal to 65536 - 4734, the same angle as kJoinTurn turned the other way.
    g.slot_facing[0] = 60802;
  }
  update_all_players();
  update_ball();
}

// Every free figure joins the scene; 1 once the players' scene may end.
int flag_scene_players() {
  for (int id = 1; id <= 22; ++id) {
    MatchPlayer& p = g_match_players.slots[id];
    const MotionPlayer* mp = motion_player_of(p);
    // This runs every frame, so a player who is busy at first joins as soon as he is free. Those
    // already in the state are passed over, or their sub-state would be thrown back to the entry.
    if (!mp || !mp->active || p.action_state == kActOffsideFlagScene || !player_free_for_scene(&p)) continue;
    p.action_state = kActOffsideFlagScene;
    p.sub_state = kSubEntry;
    p.job = kSceneJob;
  }
  update_all_players();
  update_ball();
  const MatchPlayer* f = focus_player();
  const int sub = f ? f->sub_state : 0;
  // The numbers tested here are values of Sub81, declared further down, and must change with it.
  // In 3, the closing motion, the scene may end once past half of the motion, with a chance of one
  // in 180 a frame at 60 fps. In 13 to 15 he is already walking back or standing.
  if (sub == 3) {
    const MotionPlayer* mp = motion_player_of(*f);
    return mp && motion_progress(mp) > 5000 && match_random_below(static_cast<std::uint32_t>(3 * fps())) == 0 ? 1 : 0;
  }
  if (sub == 13 || sub == 14 || sub == 15) return 1;
  // Ends the players' scene after 7 seconds, 420 frames at 60 fps, if the focus player never gets
  // to his closing motion. Frames spent in that motion return earlier and are not counted. Without
  // a focus player this limit is what ends it.
  if (g_flag_scene.scene_frames >= 7 * fps()) return 1;
  g_flag_scene.scene_frames += 1;
  return 0;
}

// The scene camera stands ready once the scene's file and motions are in
// (or their wait has run out).
bool cut_scene_ready() {
  if (resource_slot_loaded(kSceneSlot) && motion_bank_loaded(kSceneSlot)) return true;
  return waited_too_long();
}

// Runs the step and tells whether the next one follows in the same frame.
bool situation_23_step(std::uint8_t step) {
  // The usual path is 0 set up, 1 wait for the loads, 2 the players, 5 place the assistant, 6 his
  // flag, 8 fade out, 9 restore. Steps 3 and 4 replace 5 with a fade when the player skips the
  // wait or loads are still running after step 2, and 7 replaces 6 when the assistant could not be
  // placed.
  switch (step) {
    case 0:
      flag_scene_setup();
      start_scene_file_load();
      start_bank_load();
      match_output().hud_elements(0);
      match_output().hud_show(0);
      match_output().camera_kind(kCameraScene);
      g_flag_scene.wait_frames = 0;
      set_game_state(2, 1);
      return false;
    case 1: {
      flag_scene_players();
      const bool skip = skip_pressed();
      // A skip leaves without waiting for the files. The assistant's looks are still put on,
      // because step 4 will place him.
      if (!skip && !cut_scene_ready()) return false;
      g_flag_scene.wait_frames = 0;
      official_look_on();
      if (skip) {
        set_game_state(2, 3);
      } else {
        match_output().camera_kind(kCameraAssistant);
        set_game_state(2, 2);
      }
      return false;
    }
    case 2:
      if (!flag_scene_players() && !skip_pressed()) return false;
      // With loads still running the assistant cannot be placed yet, so the scene goes through the
      // fade instead of cutting straight to him.
      set_game_state(2, queue_idle() ? 5 : 3);
      return false;
    case 3:
      request_screen_fade(kFadeKindOut, fade_step());
      set_game_state(2, 4);
      return true;
    case 4:
      if (!fade_done(kFadeKindOut)) {
        flag_scene_players();
        return false;
      }
      if (!queue_idle() && !waited_too_long()) return false;
      g_flag_scene.wait_frames = 0;
      // The camera moves and the assistant is placed while the screen is still dark from the fade
      // out.
      request_screen_fade(kFadeKindIn, fade_step());
      match_output().camera_kind(kCameraAssistant);
      set_game_state(2, official_place() ? 6 : 7);
      return true;
    case 5:
      set_game_state(2, official_place() ? 6 : 7);
      return true;
    case 6: {
      flag_scene_players();
      const bool skip = skip_pressed();
      // official_flag_done comes first in the test, so the flag motion advances on the frame of a
      // skip too.
      if (!official_flag_done() && !skip) return false;
      if (skip) g_celebration_memory.skipped = 1;
      g_flag_scene.wait_frames = 0;
      set_game_state(2, 8);
      return true;
    }
    case 7:
      g_flag_scene.wait_frames = 0;
      set_game_state(2, 8);
      return true;
    case 8:
      // The figure turns back into the referee only after the fade out, so the change is not seen.
      if (!fade_done(kFadeKindOut)) return false;
      official_look_off();
      set_game_state(2, 9);
      return false;
    case 9:
      // The looks changed in step 8, so loads get their chance to finish before the figure is
      // shown again. The hand-over comes last because it can set both game states and so leave
      // this scene.
      if (!queue_idle() && !waited_too_long()) return false;
      g_flag_scene.wait_frames = 0;
      official_rebuild();
      flag_scene_reset();
      flag_cut_scene_end();
      hand_on_to_replay();
      return false;
    default: return false;
  }
}

// --- situation 27 ---

// A ball held in the hands is let go along the holder's facing and drops to
// roll on the ground; the kick's touch leaves the ball's play state as it
// sets it.
void release_held_ball() {
  const std::uint8_t id = g_ball_play.ball_owner;
  // Runs each frame before update_ball and does nothing unless a player owns the ball with the
  // keeper flag set. The flight state is written after the kick so that it replaces whatever the
  // kick left there.
  if (!is_player_id(id) || !g_ball_play.keeper_ball_flag) return;
  MatchPlayer& h = player_by_id(id);
  kick_ball(&h, h.facing, h.speed + 8, 0);
  g_ball.m.flight_state = kBallRolling;
}

bool situation_27_step(std::uint8_t step) {
  FlagScene& s = g_flag_scene;
  // The short scene goes dark, loads, shows the assistant for two seconds and goes dark again to
  // restore. No step returns true, so it takes one step a frame. There is no run of the players
  // into state 81 here.
  switch (step) {
    case 0:
      s.step_frames = 0;
      s.sub_step = 0;
      s.wait_frames = 0;
      scene_skip_pads_for_player(g_match_flow.restart_taker);
      update_all_players();
      update_ball();
      match_output().hud_show(0);
      match_output().hud_elements(0);
      request_screen_fade(kFadeKindOut, fade_step());
      set_game_state(2, 1);
      return false;
    case 1:
      // The sub-steps run 0, 1, 3, 4: fade out, wait for the motion bank, start the scene file,
      // wait for it. The file is thus requested after the bank's wait is over, and the last wait
      // falls under default.
      switch (s.sub_step) {
        case 0:
          if (!fade_done(kFadeKindOut)) {
            set_head_look_mode(&referee(), 0);
            update_all_players();
            return false;
          }
          start_bank_load();
          official_look_on();
          s.sub_step = 1;
          return false;
        case 1:
          if (!queue_idle() && !waited_too_long()) return false;
          s.wait_frames = 0;
          s.sub_step = 3;
          return false;
        case 3:
          start_scene_file_load();
          s.sub_step = 4;
          return false;
        default:
          if (!resource_slot_loaded(kSceneSlot) && !waited_too_long()) return false;
          s.wait_frames = 0;
          set_game_state(2, 2);
          return false;
      }
    case 2: {
      MatchPlayer& r = referee();
      place_assistant(r);
      reaction_countdown(&r) = 1;
      // Ends the blend at once, so the flag motion does not start out mixed with the pose he had
      // before.
      if (MotionPlayer* mp = motion_player_of(r)) end_motion_blend(mp);
      r.action_state = kActStoppage;
      r.sub_state = kShortAssistantSubstate;
      request_screen_fade(kFadeKindIn, fade_step());
      match_output().camera_kind(kCameraShortScene);
      s.step_frames = 0;
      set_game_state(2, 3);
      return false;
    }
    case 3:
      update_all_players();
      release_held_ball();
      update_ball();
      s.step_frames += 1;
      // At 60 fps this is 120 frames. Unlike the longer scene, it goes by time and does not look
      // at the flag motion.
      if (s.step_frames < static_cast<std::uint32_t>(2 * fps()) && !skip_pressed()) return false;
      s.sub_step = 0;
      s.wait_frames = 0;
      set_game_state(2, 4);
      return false;
    case 4:
      update_all_players();
      release_held_ball();
      update_ball();
      // Sub-step 0 fades out, 1 waits for the loads after the looks have changed back, 2 restores.
      // The fade is polled in sub-step 0 alone, while players and ball go on moving through all
      // three.
      if (s.sub_step == 0 && !fade_done(kFadeKindOut)) return false;
      if (s.sub_step == 0) {
        official_look_off();
        s.sub_step = 1;
        return false;
      }
      if (s.sub_step == 1) {
        if (!queue_idle() && !waited_too_long()) return false;
        s.wait_frames = 0;
        s.sub_step = 2;
        return false;
      }
      official_rebuild();
      referee().action_state = kStateRefereeWalk;
      referee().sub_state = kSubEntry;
      // Only the motions are reset here. Unlike flag_scene_reset, this leaves the other players'
      // action states and speeds as they are.
      for (int id = 0; id <= 22; ++id) {
        MatchPlayer& p = g_match_players.slots[id];
        if (squad_entry_blocked(p)) continue;
        if (MotionPlayer* mp = motion_player_of(p)) {
          set_motion(mp, 0, 0);
          mp->motion_changed = 0;
        }
      }
      flag_cut_scene_end();
      hand_on_to_replay();
      return false;
    default: return false;
  }
}
}  // namespace

AssistantSpot assistant_spot(float offside_x) {
  AssistantSpot a;
  a.x = offside_x;
  // An offside at x 3000 puts him at z 8985, one at -3000 at z -8985, and zero counts as positive.
  // His facing aims at the same x on the opposite side, straight across the pitch.
  a.z = offside_x >= 0.0f ? kAssistantZ : -kAssistantZ;
  a.facing = angle_to_point(a.x, a.z, a.x, -a.z);
  return a;
}

void situation_23_update() {
  // The step is read anew on each pass, so 5, 7 and 8 can run in a single frame. A step that
  // returns true has moved to a later one, and 8 returns false, so the loop ends.
  while (situation_23_step(get_game_state(2))) {
  }
}

void situation_27_update() {
  while (situation_27_step(get_game_state(2))) {
  }
}

// --- the players of situation 23 (state 81) ---

namespace {
constexpr float kCornerRunX = 12185.0f, kCornerRunZ = 7449.0f;
constexpr std::uint32_t kCornerRunSpread = 2560;
// The focus player holds his run while he is below this z.
constexpr float kHoldBelowZ = kBoxHalfWidth;
// One less than 3072 squared, so a player counts as near within about 3072 units of his target.
constexpr std::uint32_t kNearTargetSq = 0x8fffff;
constexpr std::uint8_t kGaitWalkBack = 1, kGaitJoin = 2, kGaitRunOff = 3, kGaitJoinFast = 5;
// Within 110 degrees.
constexpr float kNearFacing = 20024.889f;
constexpr std::int32_t kSlowSpeed = 4096;
constexpr std::uint16_t kJoinTurn = 4734;

// The focus player goes 1, 2, 3. Team mates near him go 4, 5, 6, or 7, 8, 9 for the one who takes
// the slot beside him in variant 4. Opponents who appeal go 10, then 11 if slow, then 12. All of
// these end in 13, 14, 15.
enum Sub81 : std::uint16_t {
  kSetUp = 0, kRunOff = 1, kRunning = 2, kClosing = 3, kJoin = 4, kJoining = 5, kJoinGesture = 6,
  kJoinSlot = 7, kToSlot = 8, kInSlot = 9, kAppeal = 10, kAppealStop = 11, kAppealPlays = 12,
  kWalkBack = 13, kWalkingBack = 14, kStands = 15,
};

struct ClosingMotion {
  std::uint16_t motion;
  int point;
};
// By scene variant 0..4: the focus player's closing motion and the point of
// his run's motion (1/10000 of its loop) it starts at.
constexpr ClosingMotion kClosingMotions[5] = {{1335, 9500}, {1436, 0}, {1349, 3500}, {1435, 0}, {1437, 4500}};

PlayerControl& ctl(MatchPlayer* p) { return *player_entry(p).control; }

void walk(MatchPlayer* p) { scripted_walk_step(player_entry(p), p->target_x, p->target_z); }

void start_walk(MatchPlayer* p, std::uint8_t gait) { reset_and_request_motion(player_entry(p), gait); }

void mirror_toward(MatchPlayer* p, std::uint16_t target) {
  MotionPlayer* mp = motion_player_of(*p);
  // The difference wraps to 16 bits: facing 0x4000 with target 0x1000 gives 0x3000 and mirrors,
  // the reverse gives 0xd000 and does not. Equal angles and exact opposites mirror.
  if (mp) mp->mirror = a16(p->facing - target) <= 0x8000 ? 1 : 0;
}

void start_motion(MatchPlayer* p, std::uint16_t motion, int blend) {
  if (MotionPlayer* mp = motion_player_of(*p)) {
    set_motion(mp, motion, 0);
    if (blend) reblend_motion(mp, blend);
  }
}

bool finished(MatchPlayer* p) {
  const MotionPlayer* mp = motion_player_of(*p);
  // A missing motion player counts as finished, so states that wait on a motion still move on.
  return !mp || motion_finished(mp);
}

bool among_nearest(const MatchPlayer& f, int side, std::uint8_t id, int count) {
  int seen = 0;
  for (int k = 0; k < 11 && seen < count; ++k) {
    const std::uint8_t n = f.near_ids[side & 1][k];
    // Empty entries and the focus player himself do not use up the count. With focus 5, a list of
    // 5, 9, 2 and a count of 1, player 9 is found and player 2 is not.
    if (n == kNoPlayer || n == f.id) continue;
    if (n == id) return true;
    seen += 1;
  }
  return false;
}

bool nearest_mate(const MatchPlayer& f, std::uint8_t id) { return among_nearest(f, f.side, id, 1); }

void set_up_81(MatchPlayer* p) {
  reaction_countdown(p) = 0;
  hold_seconds(p) = 0;
  hold_frames(p) = 0;
  PlayerControl& c = ctl(p);
  c.scene_word = 0;
  c.reaction_code = 0;
  c.reaction_step = 0;
  const MatchPlayer* f = focus_player();
  // Roles go by the list of players near the focus player: up to four opponents, each appealing or
  // walking back on an even draw, and up to four team mates, who join him. Everyone else walks
  // back, as all do without a focus player.
  if (!f) {
    p->sub_state = kWalkBack;
  } else if (p->id == f->id) {
    p->sub_state = kRunOff;
  } else if (p->side != f->side && among_nearest(*f, p->side, p->id, 4)) {
    p->sub_state = match_random_below(2) ? kAppeal : kWalkBack;
  } else if (p->side == f->side && among_nearest(*f, f->side, p->id, 4)) {
    p->sub_state = nearest_mate(*f, p->id) && goal_scene_flag() == 4 ? kJoinSlot : kJoin;
  } else {
    p->sub_state = kWalkBack;
  }
}

void run_off(MatchPlayer* p) {
  const int flag = goal_scene_flag();
  // The target x lies from 9626 to 12185 in size, on the side of the pitch he is on. Variants 0
  // and 1 give z the same sign as x, the others the opposite sign.
  float tx = kCornerRunX - static_cast<float>(match_random_below(kCornerRunSpread));
  if (p->x < 0.0f) tx = -tx;
  float tz = kCornerRunZ;
  if ((flag >= 2 && tx > 0.0f) || (flag < 2 && tx < 0.0f)) tz = -tz;
  // The hold is one to just under two seconds, or two to just under four for variants 2 and up,
  // split so that it fits two bytes. At 60 fps, 120 plus a draw of 75 makes 195 frames, stored as
  // 3 seconds and 15 frames.
  const std::uint32_t c = static_cast<std::uint32_t>(flag >= 2 ? 2 * fps() : fps());
  const std::uint32_t d = match_random_below(c);
  hold_seconds(p) = static_cast<std::uint8_t>((c + d) / static_cast<std::uint32_t>(fps()));
  hold_frames(p) = static_cast<std::uint8_t>((c + d) % static_cast<std::uint32_t>(fps()));
  p->target_x = tx;
  p->target_z = tz;
  start_walk(p, kGaitRunOff);
  set_control_flag_bit(player_entry(p), 4, 1);
  set_control_flag_bit(player_entry(p), 5, 1);
  set_control_mirror(player_entry(p), 0);
  walk(p);
  p->sub_state = kRunning;
}

bool hold_running(MatchPlayer* p) {
  // Counts seconds and frames down as one number. At 60 fps, 1 second and 0 frames becomes 0 and
  // 59, so the hold lasts 60 frames in all.
  if (hold_seconds(p) == 0 && hold_frames(p) == 0) return false;
  if (hold_frames(p) > 0) {
    hold_frames(p) -= 1;
  } else {
    hold_seconds(p) -= 1;
    hold_frames(p) = static_cast<std::uint8_t>(fps() - 1);
  }
  return true;
}

void running(MatchPlayer* p) {
  walk(p);
  // The hold is tested second, so it does not run down while he is at or beyond that z.
  if (p->z < kHoldBelowZ && hold_running(p)) return;
  PlayerControl& c = ctl(p);
  if (c.request.control_flags & (1u << 5)) {
    set_control_flag_bit(player_entry(p), 5, 0);
    return;
  }
  if (c.request.request_phase != kPhaseAtSpeed) return;
  const int flag = goal_scene_flag();
  const bool joined = g_scene_group.pair_phase == 1;
  MotionPlayer* mp = motion_player_of(*p);
  // The closing motion needs the loads done and, in variant 4, the team mate in position, which
  // to_slot reports through pair_phase.
  if (queue_idle() && (flag != 4 || joined) && flag >= 0 && flag <= 4 && mp) {
    const ClosingMotion& m = kClosingMotions[flag];
    // If the stride is mirrored the other way, the matching point is half a loop on: 9500 becomes
    // 4500. He keeps running until the loop gets there, so the change of motion falls on the right
    // step.
    const int point = c.request.stride_mirror != mp->mirror ? (m.point + 5000) % 10000 : m.point;
    if (!motion_at_ratio(mp, point)) return;
    set_motion(mp, m.motion, 0);
    mp->mirror = c.request.stride_mirror;
    float hx = 0.0f, hz = 0.0f;
    formation_home_point(player_entry(p), hx, hz);
    p->target_x = hx;
    p->target_z = hz;
    target_facing(p) = angle_to_point(p->x, p->z, hx, hz);
    if (flag == 4) collision_class(p) = kCollisionStaged;
    p->sub_state = kClosing;
    return;
  }
  const float dx = p->target_x - p->x, dz = p->target_z - p->z;
  if (dx * dx + dz * dz > static_cast<float>(kNearTargetSq)) return;
  // He is near the end of his run and still has no closing motion. With the loads done this drops
  // the paired variant for 2 or 3. With loads running, 1 becomes 0, and 3 and 4 become 2. Leaving
  // variant 4 also sends the team mate from to_slot to joining.
  if (queue_idle()) set_goal_scene_flag(static_cast<std::int8_t>(match_random_below(2) ? 2 : 3));
  else if (flag == 1) set_goal_scene_flag(0);
  else if (flag == 3 || flag == 4) set_goal_scene_flag(2);
}

void motion_then_walk_back(MatchPlayer* p) {
  if (!finished(p)) return;
  // Undoes the staged collision class that the paired variant gives to the focus player and his
  // team mate.
  collision_class(p) = 0;
  if (MotionPlayer* mp = motion_player_of(*p)) play_next_motion(mp);
  p->sub_state = kWalkBack;
}

void join(MatchPlayer* p, std::uint8_t gait, std::uint16_t next, bool both_bits) {
  const MatchPlayer* f = focus_player();
  if (f) {
    p->target_x = f->x;
    p->target_z = f->z;
  }
  start_walk(p, gait);
  set_control_flag_bit(player_entry(p), 4, 1);
  if (both_bits) set_control_flag_bit(player_entry(p), 5, 1);
  walk(p);
  p->sub_state = next;
}

void joining(MatchPlayer* p) {
  const MatchPlayer* f = focus_player();
  if (f) {
    p->target_x = f->x;
    p->target_z = f->z;
  }
  walk(p);
  const PlayerControl& c = ctl(p);
  // He keeps his run up until the focus player has begun his closing motion, and only then may the
  // gesture follow.
  if (c.request.request_phase == kPhaseTransition && f && f->sub_state == kClosing)
    set_control_flag_bit(player_entry(p), 5, 0);
  if (c.request.request_phase != kPhaseAtSpeed) return;
  float hx = 0.0f, hz = 0.0f;
  formation_home_point(player_entry(p), hx, hz);
  target_facing(p) = angle_to_point(p->x, p->z, hx, hz);
  const bool near = static_cast<float>(angle_gap(p->facing, target_facing(p))) <= kNearFacing;
  std::uint16_t motion, follow;
  if (match_random_below(2) == 0) {
    motion = 1039;
    follow = near ? 1041 : 1040;
  } else {
    motion = 1088;
    follow = near ? 1092 : 1091;
  }
  // The follow-up is stored for join_gesture and depends on whether he already faces within 110
  // degrees of his home point.
  ctl(p).scene_motion = follow;
  start_motion(p, motion, 6);
  mirror_toward(p, target_facing(p));
  p->sub_state = kJoinGesture;
}

void join_gesture(MatchPlayer* p) {
  if (!finished(p)) return;
  PlayerControl& c = ctl(p);
  // Plays the chain one motion at a time: 1039 then 1040 or 1041, or 1088 then 1091 or 1092 and
  // then 1098. A stored zero ends the chain and he walks back.
  if (c.scene_motion) {
    const std::uint16_t m = c.scene_motion;
    start_motion(p, m, 0);
    c.scene_motion = m == 1091 || m == 1092 ? 1098 : 0;
    return;
  }
  if (MotionPlayer* mp = motion_player_of(*p)) play_next_motion(mp);
  p->sub_state = kWalkBack;
}

void to_slot(MatchPlayer* p) {
  MatchPlayer* f = focus_player();
  if (!f) {
    p->sub_state = kWalkBack;
    return;
  }
  p->target_x = f->x;
  p->target_z = f->z;
  walk(p);
  if (goal_scene_flag() != 4) {
    p->sub_state = kJoining;
    return;
  }
  // Cleared every frame and set again below only if he is in position on that frame, so an old
  // match cannot start the focus player's closing motion.
  g_scene_group.pair_phase = 0;
  if (f->action_state != kActOffsideFlagScene) return;
  const MotionPlayer* fm = motion_player_of(*f);
  if (f->sub_state == kClosing && fm) {
    MotionPlayer* mp = motion_player_of(*p);
    if (mp) mp->mirror = fm->mirror;
    // He takes the focus player's mirror and turns about 26 degrees from his facing, to the side
    // that the mirror picks.
    p->facing = a16(f->facing + (fm->mirror ? kJoinTurn : -kJoinTurn));
    collision_class(p) = kCollisionStaged;
    start_motion(p, 1438, 10);
    p->sub_state = kInSlot;
    return;
  }
  const float dx = p->target_x - p->x, dz = p->target_z - p->z;
  // In position means within 256 units, at speed, and facing within 22.5 degrees of the focus
  // player. Clearing the focus player's bit 5 here saves him the frame that running would spend on
  // it.
  if (dx * dx + dz * dz <= 256.0f * 256.0f && ctl(p).request.request_phase == kPhaseAtSpeed &&
      angle_gap(p->facing, f->facing) <= 4096) {
    g_scene_group.pair_phase = 1;
    set_control_flag_bit(player_entry(f), 5, 0);
  }
}

void appeal(MatchPlayer* p) {
  const AssistantSpot spot = assistant_spot(g_match_flow.restart_x);
  target_facing(p) = angle_to_point(p->x, p->z, spot.x, spot.z);
  // A slow player turns and stops before his one appeal motion, kept in scene_motion for
  // appeal_stop. A faster one blends straight into one of four.
  if (p->speed < kSlowSpeed) {
    ctl(p).scene_motion = 1099;
    turn_and_stop_motion(p, target_facing(p));
    p->sub_state = kAppealStop;
    return;
  }
  constexpr std::uint16_t kAppeals[4] = {1133, 1029, 1109, 1110};
  start_motion(p, kAppeals[match_random_below(4)], 6);
  mirror_toward(p, target_facing(p));
  p->sub_state = kAppealPlays;
}

void appeal_stop(MatchPlayer* p) {
  if (!stop_player_motion(p, 0)) return;
  PlayerControl& c = ctl(p);
  start_motion(p, c.scene_motion, 0);
  mirror_toward(p, target_facing(p));
  c.scene_motion = 0;
  p->sub_state = kAppealPlays;
}

void walk_back(MatchPlayer* p) {
  float hx = 0.0f, hz = 0.0f;
  formation_home_point(player_entry(p), hx, hz);
  p->target_x = hx;
  p->target_z = hz;
  start_walk(p, kGaitWalkBack);
  set_control_flag_bit(player_entry(p), 0, 1);
  walk(p);
  p->sub_state = kWalkingBack;
}

void walking_back(MatchPlayer* p) {
  walk(p);
  if (ctl(p).request.request_phase == kPhaseStopped) p->sub_state = kStands;
}
}  // namespace

void player_state_81_update(MatchPlayer* p) {
  // The role is chosen before the switch, so its first step runs on the same frame.
  if (p->sub_state == kSetUp) set_up_81(p);
  switch (p->sub_state) {
    case kRunOff: run_off(p); break;
    case kRunning: running(p); break;
    case kClosing:
    case kInSlot: motion_then_walk_back(p); break;
    case kJoin: join(p, kGaitJoin, kJoining, true); break;
    case kJoining: joining(p); break;
    case kJoinGesture: join_gesture(p); break;
    case kJoinSlot: join(p, kGaitJoinFast, kToSlot, false); break;
    case kToSlot: to_slot(p); break;
    case kAppeal: appeal(p); break;
    case kAppealStop: appeal_stop(p); break;
    case kAppealPlays: motion_then_walk_back(p); break;
    case kWalkBack: walk_back(p); break;
    case kWalkingBack: walking_back(p); break;
    default: break;
  }
  // Comes after the state's step, so it works on the position that step has left.
  keep_player_off_goal_frame(p);
}

// --- the referee's restart signal (state 226) ---

namespace {
// The signal motions by code.
constexpr std::uint16_t kSignalMotions[6] = {1010, 1011, 1012, 1008, 1007, 1009};
constexpr std::int32_t kSignalSpeedStep = 512;
// Sub-states of state 226: 0 choose the signal, then start it, then play it.
enum SignalStep : std::uint16_t { kSignalChoose = 0, kSignalStart = 1, kSignalPlays = 2 };

struct Signal {
  std::uint8_t code;
  bool set_target;
  std::uint16_t target;
  int mirror;  // -1 unchanged
};

Signal choose_signal(std::int32_t speed, std::uint16_t f, int side) {
  // Only 0 against the rest matters below: standing, slow and backward movement all get the same
  // signal. The facing then falls in the sector around 0, the one around 0x8000, or the sides
  // between. With side 1, speed 3000 and facing 0x1000 the code is 4; for the other side it is 3
  // with a target of 0x8000.
  const int b = speed >= 2048 ? 0 : (speed >= 0 ? 1 : 2);
  Signal s{0, false, 0, -1};
  const bool along = side == 1 ? (f <= 0x3000 || f >= 0xc000) : (f <= 0x3000 || f >= 0xd000);
  const bool slanted = f < 0x5000 || f > 0xb000;
  if (along) {
    if (side == 1) {
      s.code = b ? 1 : 4;
    } else {
      s.set_target = true;
      s.target = 0x8000;
      s.code = b == 0 ? 3 : 0;
    }
  } else if (slanted) {
    const bool low = f < 0x5000;
    if (b == 0) {
      s.code = 5;
      s.mirror = side == 1 ? (!low ? 1 : 0) : (low ? 1 : 0);
    } else {
      s.code = 2;
      s.mirror = side == 1 ? (low ? 1 : 0) : (!low ? 1 : 0);
    }
  } else if (side == 1) {
    s.set_target = true;
    s.target = 0;
    s.code = b == 0 ? 3 : 0;
  } else {
    s.code = b ? 1 : 4;
  }
  return s;
}
}  // namespace

std::uint8_t referee_signal_code(std::int32_t speed, std::uint16_t facing, int last_ball_side, std::uint16_t& target,
                                 int& mirror) {
  const Signal s = choose_signal(speed, facing, last_ball_side);
  // The target is written only when the signal sets one, so the caller must pass in the current
  // value. A mirror of -1 means leave it as it is.
  if (s.set_target) target = s.target;
  mirror = s.mirror;
  return s.code;
}

void player_state_226_update(MatchPlayer* p) {
  MotionPlayer* mp = motion_player_of(*p);
  PlayerControl& c = ctl(p);
  switch (p->sub_state) {
    case kSignalChoose: {
      const std::uint8_t last = g_ball_play.touch_ids[0];
      // If the last touch was not by a player, side 0 is taken.
      const int side = is_player_id(last) ? side_of_id(last) : 0;
      std::uint16_t target = target_facing(p);
      int mirror = -1;
      c.reaction_code = referee_signal_code(p->speed, p->facing, side, target, mirror);
      target_facing(p) = target;
      if (mp && mirror >= 0) mp->mirror = static_cast<std::uint8_t>(mirror);
      p->sub_state = kSignalStart;
      break;
    }
    case kSignalStart: {
      // A code outside the table falls back to 0. Codes 2 and 5 come with their own mirror, which
      // must not be replaced by one worked out from the target.
      const std::uint8_t code = c.reaction_code < 6 ? c.reaction_code : 0;
      if (code != 2 && code != 5 && p->facing != target_facing(p)) mirror_toward(p, target_facing(p));
      start_motion(p, kSignalMotions[code], 8);
      p->sub_state = kSignalPlays;
      break;
    }
    default: {
      const std::int32_t before = p->speed;
      player_motion_update(p);
      // The motion may change his speed by at most 512 a frame: from 3000 towards 0, he is at 2488
      // after one frame.
      p->speed = std::clamp(p->speed, before - kSignalSpeedStep, before + kSignalSpeedStep);
      std::uint8_t& n = reaction_countdown(p);
      if (mp && n != 0) {
        const MotionRecord* r = motion_record(mp->motion_id);
        const float lo = 2.0f * record_window_start_half(r), hi = 2.0f * record_window_end_half(r);
        // Repeats the motion's window while the countdown lasts. With 2 left it jumps back twice
        // and then plays to its end; the endless value is never lowered. A record without a proper
        // window is not repeated.
        if (hi > lo && mp->frame >= hi) {
          mp->frame = lo;
          if (n != kCountdownEndless) n = static_cast<std::uint8_t>(n - 1);
        }
      }
      if (!finished(p)) break;
      settle_scene_motion(player_entry(p));
      p->action_state = kStateRefereeWalk;
      p->sub_state = kSubEntry;
      break;
    }
  }
}

// Has to run before these situations and states come up, as the tables are what leads to their
// handlers. Slot numbers differ from situation and state numbers: situation 23 sits in slot 10,
// state 81 in slot 8.
void install_offside_and_restart_scenes() {
  // Slots of the situation and behaviour handler tables (see
  // MatchPhaseHandlers and PlayerBehaviourHandlers).
  constexpr int kFlagSceneSlot = 10, kRestartSceneSlot = 13, kShortFlagSceneSlot = 14;
  constexpr int kReactionSlot = 7, kFlagScenePlayersSlot = 8, kRefereeSignalSlot = 12;
  g_match_phase_handlers.slot[kFlagSceneSlot] = situation_23_update;
  g_match_phase_handlers.slot[kRestartSceneSlot] = situation_26_update;
  g_match_phase_handlers.slot[kShortFlagSceneSlot] = situation_27_update;
  g_player_behaviour_handlers.slot[kReactionSlot] = player_state_71_update;
  g_player_behaviour_handlers.slot[kFlagScenePlayersSlot] = player_state_81_update;
  g_player_behaviour_handlers.slot[kRefereeSignalSlot] = player_state_226_update;
}
