/*
 * Plays two scripted interruptions around a player who is down, and the per-frame behaviour of the
 * figures in them. Each situation steps through level 2 of the game state: it sends the others
 * walking, loads the motions, stages two attendants and the referee, shows the picture and hands
 * over to the injury situation. Both situations use the same counters and load step in
 * g_injury_stoppage, so each step must leave them ready for the next. The figures run through
 * care_step in states 77 and 78, and find the attendants through restart_taker and restart_second.
 */
#include "match/scenes/player_down_scenes.h"

#include <algorithm>
#include <cstdint>

#include "core/fade.h"
#include "filesys/load_queue.h"
#include "filesys/resource_slots.h"
#include "graphics/characters/character_model.h"
#include "graphics/characters/motion_banks.h"
#include "match/actions/off_ball/walking.h"
#include "match/actions/shared/all_players.h"
#include "match/actions/shared/player_geometry.h"
#include "match/actions/shared/player_predicates.h"
#include "match/ai/tactics/match_injuries.h"
#include "match/core/action_codes.h"
#include "match/core/ball.h"
#include "match/core/figure_motion.h"
#include "match/core/injury_stoppage_records.h"
#include "match/core/match_flow.h"
#include "match/core/match_frame.h"
#include "match/core/match_output.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/match_shorthands.h"
#include "match/core/team_data.h"
#include "match/motion/head_look.h"
#include "match/motion/motion_geometry.h"
#include "match/motion/motion_player.h"
#include "match/motion/motion_step.h"
#include "match/motion/motion_table.h"
#include "match/motion/motion_variants.h"
#include "match/scenes/injury_stoppage.h"
#include "match/motion/scripted_requests.h"
#include "match/scenes/foul_situation.h"
#include "match/scenes/phase_handlers.h"
#include "match/scenes/player_down.h"
#include "match/scenes/scene_fields.h"
#include "match/scenes/scene_functions.h"
#include "match/scenes/shootout_scenes.h"

using match_shorthands::a16;
using match_shorthands::fps;
using namespace scene_fields;

namespace {

// Slots of the situation handler table (see MatchPhaseHandlers).
constexpr int kPlayerDownSceneSlot = 16;
constexpr int kPlayersDownSlot = 18;

// Steps of situation 30 and of situation 32 at level 2.
enum : std::uint8_t { k30Start, k30Gather, k30Load, k30Stage, k30Show, k30End };
enum : std::uint8_t { k32Start, k32Load, k32Stage, k32Show, k32End };

// The scene's motion set and its scene file.
constexpr int kSceneMotionKey = 79;
constexpr int kSceneFile = 151;
constexpr int kSceneSlot = 5;
// Motion-set modes: the first attendant, the second attendant's motion once
// the first is far enough in, and the referee standing by.
constexpr int kFirstAttendantMode = 155;
constexpr int kSecondAttendantMode = 156;
constexpr int kRefereeMode = 116;

constexpr int kGatherCameraKind = 34;
constexpr int kWaitingCameraKind = 35;
constexpr int kPlayCamera = 0;
constexpr int kScriptedJob = 55;
constexpr std::uint8_t kStateWalkToRestart = 253;
constexpr std::uint8_t kStateRefereeWalk = 224;
constexpr std::uint16_t kStanding = 447, kStandStill = 1161;
constexpr std::uint16_t kSceneWalk = 1166, kSlowWalk = 908, kRun = 1034, kRunTurn = 701;
constexpr std::uint16_t kTurnIdle = 1163, kTurnWatch = 1090, kTurnReact = 1117;
constexpr std::uint16_t kTurnAwayNear = 1118, kTurnAwayFar = 1120;
// The down player's falls that lie him a little nearer his attendant.
constexpr std::uint16_t kDownNearA = 1103, kDownNearB = 1153, kDownNearC = 1154;
constexpr std::uint16_t kSecondWalkFrame = 48;
constexpr std::int32_t kSecondWalkSpeed = 1664;
// The first attendant's frame after which the second stops walking in.
constexpr float kSecondCueFrame = 152.0f;
// Frames (at the motion's rate) of the second attendant's walk-in.
constexpr double kSecondWalkInFrames = 152.0;
constexpr int kBlend = 8;
constexpr std::int32_t kSpeedStep = 512;

// Applied to x and z separately, so the cleared area is a square reaching 1280 units each way from
// the down player, not a circle.
constexpr float kHideRange = 1280.0f;
// The limits ending in Sq are squared distances, which saves a root. 0x400000 is 2048 squared; the
// limits with one added make the strict comparison include the exact distance, so 0x400001 accepts
// 2048 units, 0x90001 accepts 768 and 0x40001 accepts 512.
constexpr float kRefereeNearSq = 0x400000;
constexpr float kAttendedSq = 0x400001;
constexpr float kArrivedSq = 0x90001;
constexpr float kAtTargetSq = 0x40001;
constexpr float kAhead = 1280.0f;
// Angles count 65536 to the full turn. Compared with a strict less-than, 12289 lets through gaps
// up to 12288, which is 67.5 degrees to either side.
constexpr std::uint32_t kFacesHimGap = 12289;
constexpr std::uint32_t kQuarterTurn = 0x4000;
constexpr std::uint32_t kGatherGap = 16385;
constexpr int kIdleChance = 5;

// Reaction codes of a walker.
constexpr std::uint8_t kCodeIdle = 1, kCodeWatch = 2, kCodeTurnAway = 3, kCodeWaiting = 8;
constexpr int kGatherTenths = 25;
constexpr int kShowSeconds = 5;
constexpr int kFixedFadeStep = 16;
// Every load or fade of the scene gives up after two seconds.
constexpr int kWaitSeconds = 2;

// Walker sub-states of state 78; state 77 shifts those from 5 on by two.
enum : std::uint16_t {
  kSubFirst = 0, kSubSecond = 1, kSubReferee = 2, kSubWalk = 3, kSubWait = 4, kSubTurnStart = 5,
  kSubTurn = 6, kSubTurnAwayStart = 7, kSubTurnAway = 8,
};
// State 77 only: the referee's walk to the down player.
constexpr std::uint16_t kSubRefereeNear = 5, kSubRefereeFar = 6;
constexpr std::uint16_t kShift77 = 2;

InjuryStoppage& scene() { return g_injury_stoppage; }
MatchPlayer& figure(std::uint8_t id) { return g_match_players.slots[player_slot(id)]; }
MatchPlayer& referee() { return g_match_players.slots[0]; }
PlayerControl& control(MatchPlayer* p) { return *player_entry(p).control; }
MotionPlayer* mp_of(MatchPlayer* p) { return motion_player_of(*p); }
std::uint16_t motion_of(const MatchPlayer* p) { return figure_motion_id(*p); }
const SquadPlayer& squad_of(const MatchPlayer& p) { return squad_player_of(p); }
bool playing(const SquadPlayer& q) { return q.on_sheet && !q.blocked; }

std::uint8_t down_id() { return g_match_players.state.injured_player; }
bool down_valid() { return is_player_id(down_id()); }
MatchPlayer* down_player() { return down_valid() ? &figure(down_id()) : nullptr; }

float dist_sq(const MatchPlayer* a, float x, float z) {
  const float dx = x - a->x, dz = z - a->z;
  return dx * dx + dz * dz;
}
float dist_sq(const MatchPlayer* a, const MatchPlayer* b) { return dist_sq(a, b->x, b->z); }
std::uint16_t toward(const MatchPlayer* a, float x, float z) { return angle_to_point(a->x, a->z, x, z); }

// The state the walkers and actors of the running scene take.
std::uint8_t scene_state() {
  // Level 1 of the game state holds the situation, so this is right only while one of the two
  // scenes runs; once care_end has changed the situation, the answer would be state 78.
  return get_game_state(1) == kSituationPlayerDownScene ? kActInjuryHelper : kActInjuryAttendant;
}
// A walker sub-state of state 78 as the player's own state numbers it.
std::uint16_t own_sub(const MatchPlayer* p, std::uint16_t sub78) {
  // Sub-states 0 to 4 are the same in both states. From 5 on, state 77 adds two: turn-away start
  // is 7 in state 78 and 9 in state 77.
  return p->action_state == kActInjuryHelper && sub78 >= kSubTurnStart ? sub78 + kShift77 : sub78;
}

// Makes the fade advance by about 1920 a second at different frame rates: 32 a frame at 60 frames
// a second, 64 at 30.
int fade_step() { return 1920 / fps(); }

// Counts as well as tests, so it may be called only once a frame. Loads and fades share the
// counter, which has to be zero when a new wait begins. At 60 frames a second it gives up on the
// 120th call.
bool waited_too_long() { return ++scene().scene_wait_frames >= kWaitSeconds * fps(); }

// A fade polled once a frame, done when it reports done or has been waited
// for two seconds (a screen that draws no fade never reports).
bool fade_done(int kind, int step) {
  // The wait counter moves only on frames where the fade has not reported done, and is cleared on
  // success so that the next wait starts from zero.
  if (request_screen_fade(kind, step) || waited_too_long()) {
    scene().scene_wait_frames = 0;
    return true;
  }
  return false;
}

void show(MatchPlayer& p, bool on) {
  if (MotionPlayer* mp = mp_of(&p)) {
    mp->active = on ? 1 : 0;
    mp->model_visible = on ? 1 : 0;
  }
}

void lock_detail(std::uint8_t id, int on) { charmodel_set_lod_lock(charmodel_of(id), on); }

void start_motion(MatchPlayer* p, std::uint16_t motion, int frame) {
  if (MotionPlayer* mp = mp_of(p); mp && motion != kNoMotionVariant && motion != 0)
    set_motion(mp, motion, static_cast<std::uint8_t>(frame));
}
void blend_into(MatchPlayer* p, std::uint16_t motion) {
  if (MotionPlayer* mp = mp_of(p); mp && motion != kNoMotionVariant && motion != 0)
    start_motion_blend(mp, motion, 0, kBlend);
}
void set_mirror(MatchPlayer* p, int mirror) {
  if (MotionPlayer* mp = mp_of(p)) mp->mirror = static_cast<std::uint8_t>(mirror ? 1 : 0);
}
int mirror_of(MatchPlayer* p) {
  const MotionPlayer* mp = mp_of(p);
  return mp ? mp->mirror : 0;
}

// Sends a player on the sheet to his restart place on a gait-1 walk.
void send_walking(MatchPlayer& p, std::uint8_t state) {
  // The restart place has to be set first, because the facing is worked out from the target it
  // leaves in target_x and target_z.
  PlayerTableEntry e = player_entry(&p);
  set_foul_restart_place(e);
  target_facing(&p) = toward(&p, p.target_x, p.target_z);
  reset_and_request_motion(e, 1);
  p.job = kScriptedJob;
  p.action_state = state;
  p.sub_state = kSubWalk;
}

void hud_off() {
  match_output().hud_show(0);
  match_output().hud_elements(0);
}

// --- the load (both situations) ---

// Motion set key 79 into bank slot 5, then scene file 151 into resource
// slot 5. True once done: the scene is staged when its motions came (the
// scene file only serves the camera, which does without it).
bool care_load() {
  // Call once a frame. True means that the loading is over, not that it worked: scene_loaded tells
  // whether the motions came, and the callers choose between show and end by it.
  InjuryStoppage& s = scene();
  switch (s.scene_load_step) {
    case 0: {
      s.scene_wait_frames = 0;
      s.scene_loaded = 0;
      const FileId file = motion_key(kSceneMotionKey);
      if (file == 0) return true;
      // care_end does not release the motion bank, so a later scene can find the file still in its
      // slot and go straight to the scene file.
      if (motion_bank_loaded(kSceneSlot) && motion_bank_file(kSceneSlot) == file) {
        s.scene_loaded = 1;
        s.scene_load_step = 2;
        return false;
      }
      set_motion_bank_file(kSceneSlot, file);
      if (!load_motion_bank(kSceneSlot)) return true;
      s.scene_load_step = 1;
      return false;
    }
    case 1:
      if (loads_idle() && motion_bank_loaded(kSceneSlot)) {
        s.scene_wait_frames = 0;
        s.scene_loaded = 1;
        s.scene_load_step = 2;
        return false;
      }
      // Reached while the bank is not ready. If the queue is idle, nothing is left that could fill
      // it, so the load ends at once with scene_loaded still 0; otherwise it waits out the limit.
      return loads_idle() || waited_too_long();
    case 2: {
      const FileId file = scene_file_id(kSceneFile);
      // Giving up here keeps scene_loaded at 1, so the picture is still staged without the scene
      // file.
      if (!file || !resource_slot_load(file, kSceneSlot)) return true;
      s.scene_wait_frames = 0;
      s.scene_load_step = 3;
      return false;
    }
    default: return resource_slot_loaded(kSceneSlot) || waited_too_long();
  }
}

// --- the staged picture (both situations) ---

void place_first_attendant(MatchPlayer* a, MatchPlayer* down) {
  show(*a, true);
  start_motion(a, pick_motion_variant(kFirstAttendantMode), 0);
  collision_class(a) = kCollisionStaged;
  // The whole picture is mirrored when he lies on the negative x side. The other figures copy the
  // first attendant's mirror, so it has to be set before they are placed.
  const int mirror = down->x < 0.0f ? 1 : 0;
  set_mirror(a, mirror);
  // The subtraction goes below zero and a16 wraps it into the 16-bit circle: with a spread of 0,
  // -8206 becomes 57330 and the mirrored -22766 becomes 42770.
  a->facing = a16(match_random_spread(2048) - (mirror ? 22766 : 8206));
  a->move_angle = a->facing;
  // Position, facing and mirror are all set before the relative placing below, which works from
  // the pair of figures.
  a->x = down->x;
  a->z = down->z;
  set_mirror(down, mirror);
  const std::uint16_t m = motion_of(down);
  if (m == kDownNearA || m == kDownNearB || m == kDownNearC)
    place_relative_to_player(player_entry(down), a, 1.305f, 5.191f, 30.0f, 0);
  else
    place_relative_to_player(player_entry(down), a, 1.37f, 5.518f, 50.0f, 0);
  a->action_state = scene_state();
  a->sub_state = kSubFirst;
}

void place_second_attendant(MatchPlayer* b, MatchPlayer* first) {
  show(*b, true);
  start_motion(b, kSceneWalk, kSecondWalkFrame);
  collision_class(b) = kCollisionStaged;
  b->speed = kSecondWalkSpeed;
  set_mirror(b, mirror_of(first));
  // Drawn now but only kept: care_second_attendant blends into it later, when the first attendant
  // reaches the cue frame.
  control(b).scene_motion = pick_motion_variant(kSecondAttendantMode);
  place_relative_to_player(player_entry(b), first, 3.136f, -0.777f, -16.0f, 0);
  // He is put at his final place first and then moved back by 152 frames of walking, matching the
  // cue at frame 152 of the first attendant's motion. The speed is set before this call.
  back_off_along_move(player_entry(b), kSecondWalkInFrames);
  b->action_state = scene_state();
  b->sub_state = kSubSecond;
}

void place_referee_by_player(MatchPlayer* r, MatchPlayer* first) {
  show(*r, true);
  start_motion(r, pick_motion_variant(kRefereeMode), 0);
  set_mirror(r, mirror_of(first));
  r->speed = 0;
  place_relative_to_player(player_entry(r), first, -3.304f, 10.536f, 135.0f, 0);
  r->action_state = scene_state();
  r->sub_state = kSubReferee;
}

// An attendant of a side drawn at even chance (the down player's own or the
// other): the nearest free figure of that side, its keeper when none.
std::uint8_t draw_attendant(MatchPlayer* down) {
  // Each call draws the side afresh, so the two attendants may come from the same team or from
  // different ones.
  const int side = match_random_below(2) == 0 ? down->side : down->side ^ 1;
  return pick_side_player_for_scene(player_entry(down), side & 1);
}

void care_stage() {
  MatchPlayer* down = down_player();
  // Without the motions nobody is hidden or moved, and restart_taker and restart_second keep their
  // values.
  if (!down || !scene().scene_loaded) return;
  update_player_ball_geometry(down, 0);
  // The players standing round him make room for the picture.
  for (int id = 1; id <= 22; ++id) {
    // This hiding comes before the attendants are drawn, since one of them may be among the
    // hidden; placing him shows him again.
    MatchPlayer& p = g_match_players.slots[id];
    if (&p == down || !player_is_active(&p)) continue;
    if (std::abs(p.x - down->x) < kHideRange && std::abs(p.z - down->z) < kHideRange) show(p, false);
  }
  MatchFlowValues& f = g_match_flow;
  const std::uint8_t first = draw_attendant(down);
  f.restart_taker = first;
  MatchPlayer* a = &figure(first);
  lock_detail(first, 1);
  place_first_attendant(a, down);
  // Drawn only after the first attendant has been placed, because his new state is what keeps him
  // from counting as free a second time.
  const std::uint8_t second = draw_attendant(down);
  // Only a side's keeper can be drawn twice (the fallback of an empty side).
  if (second != first) {
    f.restart_second = second;
    lock_detail(second, 1);
    place_second_attendant(&figure(second), a);
  }
  lock_detail(0, 1);
  place_referee_by_player(&referee(), a);
}

// --- the show and the end (both situations) ---

// The staged picture runs five seconds; a skip on the down player's pads
// ends it. True at its end.
bool care_show(int fade_in_step) {
  // Players and ball keep moving during the fade-in too, so the attendants' motions are already
  // under way when the five seconds begin.
  update_all_players();
  update_ball();
  InjuryStoppage& s = scene();
  // 0xffff marks the fade-in as finished. Until then the field is the fade's wait counter, so it
  // must be 0 on entry; afterwards it stays put and only frames counts.
  if (s.scene_wait_frames != 0xffff && fade_done(kFadeKindIn, fade_in_step)) s.scene_wait_frames = 0xffff;
  if (s.scene_wait_frames != 0xffff) return false;
  const std::uint16_t length = static_cast<std::uint16_t>(kShowSeconds * fps());
  scene_skip_pads_for_player(down_id());
  // Setting the count to the full length makes the test below succeed in this same frame. Skips
  // are read only once the fade-in is over.
  if (scene_skip_pressed() & kSceneSkipButtons) s.frames = length;
  s.frames = static_cast<std::uint16_t>(s.frames + 1);
  if (s.frames < length) return false;
  s.scene_wait_frames = 0;
  return true;
}

void set_standing(MatchPlayer& p) {
  if (MotionPlayer* mp = mp_of(&p)) {
    set_motion(mp, kStanding, 0);
    mp->motion_changed = 0;
  }
}

// Undoes the staging for all 23 figures and passes on to the injury situation. restart_setup is 0
// from situation 30 and 1 from situation 32.
void care_end(std::uint8_t restart_setup) {
  MatchPlayer* down = down_player();
  for (int id = 0; id <= 22; ++id) {
    MatchPlayer& p = g_match_players.slots[id];
    lock_detail(static_cast<std::uint8_t>(id), 0);
    const bool is_down = &p == down;
    if (id == 0) {
      show(p, true);
      // A figure still in a composite motion is put back to plain standing before its walking
      // state takes over.
      if (motion_of(&p) >= kFirstCompositeMotion) set_standing(p);
      p.action_state = kStateRefereeWalk;
      p.sub_state = kSubEntry;
      continue;
    }
    const SquadPlayer& q = squad_of(p);
    if (!q.on_sheet) {
      // Someone off the sheet gets no new state and stays visible only if he is marked blocked.
      show(p, q.blocked != 0);
      continue;
    }
    show(p, true);
    // The down player is shown again but keeps his motion and state, so he goes on lying there for
    // the injury situation.
    if (is_down) continue;
    if (motion_of(&p) >= kFirstCompositeMotion) set_standing(p);
    p.action_state = kStateWalkToRestart;
    p.sub_state = kSubEntry;
  }
  MatchStateRecord& r = g_match_players.state;
  if (down) {
    // His down mark goes: the substitutions no longer pass him over.
    g_team_data.squads[down->team & 1][down->squad_slot % kSquadSize].treatment_pending = 0;
  }
  InjuryStoppage& s = scene();
  // Cleared for the next scene, which counts on the load step and the counters starting at zero.
  s.scene_load_step = 0;
  s.scene_loaded = 0;
  s.scene_wait_frames = 0;
  s.collapsing_player = 0;
  s.restart_setup = restart_setup;
  // The level of the pending injury, unless the foul that stopped play
  // for him drew it already.
  if (!g_stoppage_scene.injury_level_drawn) {
    g_stoppage_scene.injury_level = 0;
    if (r.injury_pending && g_match_settings.injuries && down) draw_injury_level(*down);
    // Set even when no level was drawn, so that level 0 also counts as decided.
    g_stoppage_scene.injury_level_drawn = 1;
  }
  match_output().camera_kind(kPlayCamera);
  // Frees the scene file only; the motion bank stays filled.
  resource_slot_release(kSceneSlot);
  s.frames = 0;
  set_game_state(1, kSituationInjury);
}

// --- states 77 and 78 ---

std::uint16_t code_sub(const MatchPlayer* p, std::uint8_t code) {
  // Codes 0 to 2 lead to the turn and code 3 to the turn away. Any other code, such as 8, leaves
  // the sub-state alone.
  if (code <= kCodeWatch) return own_sub(p, kSubTurnStart);
  if (code == kCodeTurnAway) return own_sub(p, kSubTurnAwayStart);
  return p->sub_state;
}
void set_code(MatchPlayer* p, std::uint8_t code) {
  control(p).reaction_code = code;
  p->sub_state = code_sub(p, code);
}

// The figures a walker reacts to: the attendants and the referee.
MatchPlayer* attending(int k) {
  // Index 0 is the first attendant, 1 the second and 2 the referee. The result can be null when no
  // valid attendant is recorded, and it can be the asking player himself, so callers check for
  // both.
  if (k == 2) return &referee();
  const std::uint8_t id = k == 0 ? g_match_flow.restart_taker : g_match_flow.restart_second;
  return is_player_id(id) ? &figure(id) : nullptr;
}

// True only in the show step, which is 4 in situation 30 and 3 in situation 32. Before staging,
// restart_taker and restart_second do not yet name attendants.
bool display_step() {
  const int show = get_game_state(1) == kSituationPlayerDownScene ? int{k30Show} : int{k32Show};
  return get_game_state(2) == show;
}

// Sets facing and target together, the target 1280 units away in that direction, so that code
// reading either one agrees.
void point_ahead(MatchPlayer* p, std::uint16_t facing) {
  target_facing(p) = facing;
  p->target_x = p->x + static_cast<float>(dir_step_x(facing, static_cast<std::int32_t>(kAhead)));
  p->target_z = p->z + static_cast<float>(dir_step_z(facing, static_cast<std::int32_t>(kAhead)));
}

// Walks on until someone attending is within 2048 units and inside his forward view, or until the
// target is within 768 units.
void care_walk(MatchPlayer* p) {
  PlayerTableEntry e = player_entry(p);
  scripted_walk_step(e, p->target_x, p->target_z);
  bool react = false;
  if (display_step()) {
    for (int k = 0; k < 3 && !react; ++k) {
      const MatchPlayer* o = attending(k);
      if (!o || o == p) continue;
      react = dist_sq(p, o) < kAttendedSq && angle_distance(p->facing, toward(p, o->x, o->z)) < kFacesHimGap;
    }
  }
  if (!react) react = dist_sq(p, p->target_x, p->target_z) < kArrivedSq;
  // The walk is left only at a key point of its motion; until then the conditions are tested anew
  // each frame.
  if (!react || !motion_at_key_point(e, kCodeWatch)) return;
  // With the target facing equal to his own, mirror_toward_target leaves the mirror as it is, so
  // the turn carries on from the walk's side.
  target_facing(p) = p->facing;
  set_code(p, kCodeWatch);
}

// Two kinds of wait share the countdown byte: a finite one counted in frames, and an endless one
// left by chance. In state 78 both end only in code 8 with the sub-state unchanged, so the figure
// stays waiting; state 77 goes on to a turn.
void care_wait(MatchPlayer* p) {
  if (p->speed > 0) p->speed = 0;
  std::uint8_t& c = reaction_countdown(p);
  const bool state77 = p->action_state == kActInjuryHelper;
  if (c != kCountdownEndless) {
    if (c != 0) {
      c = static_cast<std::uint8_t>(c - 1);
      return;
    }
    point_ahead(p, a16(p->facing + kQuarterTurn));
    if (state77) set_code(p, kCodeTurnAway);
    else control(p).reaction_code = kCodeWaiting;
    return;
  }
  // Draws 0 to 5 get past this test, six in a hundred each frame.
  if (match_random_below(100) > kIdleChance) return;
  if (state77) set_code(p, kCodeIdle);
  else control(p).reaction_code = kCodeWaiting;
}

void mirror_toward_target(MatchPlayer* p) {
  if (p->facing == target_facing(p)) return;
  // The wrapped difference tells the shorter way round. Facing 0x5000 with target 0x1000 gives
  // 0x4000 and mirrors; facing 0x1000 with target 0x5000 gives 0xC000 and does not. An exact half
  // turn mirrors.
  set_mirror(p, a16(p->facing - target_facing(p)) <= 0x8000 ? 1 : 0);
}

void care_turn_start(MatchPlayer* p) {
  mirror_toward_target(p);
  const std::uint8_t c = control(p).reaction_code;
  // Code 0 plays motion 1163, code 1 plays 1090 and all others 1117, so a walker who stops with
  // code 2 gets 1117.
  blend_into(p, c == 0 ? kTurnIdle : c == kCodeIdle ? kTurnWatch : kTurnReact);
  p->sub_state = own_sub(p, kSubTurn);
}

void care_turnaway_start(MatchPlayer* p) {
  mirror_toward_target(p);
  if (control(p).reaction_code == kCodeTurnAway)
    blend_into(p, facing_near_target(player_entry(p)) ? kTurnAwayNear : kTurnAwayFar);
  // Advances even when nothing was blended in; the next sub-state then plays out whatever motion
  // is current.
  p->sub_state = own_sub(p, kSubTurnAway);
}

// The motion's own travel, the speed kept within 512 of the frame before.
void play_limited(MatchPlayer* p) {
  // Read before the update, which may change the speed at once. If a motion asks for 1664 from a
  // standstill, the figure goes through 512, 1024 and 1536 and reaches it in the fourth frame.
  const std::int32_t before = p->speed;
  player_motion_update(p);
  p->speed = std::clamp(p->speed, before - kSpeedStep, before + kSpeedStep);
}

// Picks what follows a finished turn from the motion the figure has settled into: moving motions
// resume the walk, standing ones wait or turn away.
void care_decide(MatchPlayer* p) {
  PlayerTableEntry e = player_entry(p);
  const std::uint16_t m = motion_of(p);
  if (m == kSceneWalk || m == kSlowWalk || m == kRun || m == kRunTurn) {
    // The two walking motions continue at gait 1, the two running ones at gait 3.
    reset_and_request_motion(e, m == kSceneWalk || m == kSlowWalk ? 1 : 3);
    p->sub_state = kSubWalk;
    return;
  }
  // Any other motion leaves the sub-state as it is, so the turn keeps playing and the choice is
  // made again when a motion next finishes.
  if (m != kStanding && m != kStandStill) return;
  if (dist_sq(p, p->target_x, p->target_z) < kAtTargetSq) {
    reaction_countdown(p) = kCountdownEndless;
    p->sub_state = kSubWait;
    return;
  }
  for (int k = 0; k < 3; ++k) {
    const MatchPlayer* o = attending(k);
    if (!o || o == p) continue;
    // He turns away from a figure within 2048 units only if their facings differ by a quarter turn
    // or more; the new direction is taken from the other's facing, not from his own.
    if (dist_sq(p, o) < kAttendedSq && angle_distance(p->facing, o->facing) >= kQuarterTurn) {
      point_ahead(p, a16(o->facing + 0x3000));
      set_code(p, kCodeTurnAway);
      return;
    }
  }
  // One or two seconds: 60 or 120 at 60 frames a second. The countdown is a byte, so the product
  // has to stay below its endless value.
  reaction_countdown(p) = static_cast<std::uint8_t>((match_random_below(2) + 1) * fps());
  p->sub_state = kSubWait;
}

void care_turn_play(MatchPlayer* p, bool turning_away) {
  play_limited(p);
  MotionPlayer* mp = mp_of(p);
  if (!mp) return;
  std::uint8_t& c = reaction_countdown(p);
  // Here the countdown counts passes through the motion's loop window, not frames as in care_wait.
  // At zero the motion runs on to its end. A turn away never loops.
  if (!turning_away && c != 0) {
    const MotionRecord* r = motion_record(mp->motion_id);
    // The window is stored in half frames' numbers, so a stored 20 means frame 40. The hi > lo
    // test below leaves motions without a window alone.
    const float lo = 2.0f * record_window_start_half(r), hi = 2.0f * record_window_end_half(r);
    if (hi > lo && mp->frame >= hi) {
      mp->frame = lo;
      c = static_cast<std::uint8_t>(c - 1);
    }
  }
  if (!motion_finished(mp)) return;
  // Settling comes first because care_decide reads the motion afresh and only knows the plain
  // walking, running and standing ones.
  settle_scene_motion(player_entry(p));
  care_decide(p);
}

void care_second_attendant(MatchPlayer* p) {
  player_motion_update(p);
  const std::uint16_t wanted = control(p).scene_motion;
  const std::uint8_t first = g_match_flow.restart_taker;
  // Once the wanted motion is current there is nothing left to start; without this test the blend
  // would begin again every frame. With no motion drawn he just keeps his walk-in motion.
  if (!is_player_id(first) || wanted == kNoMotionVariant || wanted == 0 || motion_of(p) == wanted) return;
  if (figure_motion_frame(figure(first)) >= kSecondCueFrame) blend_into(p, wanted);
}

// The sub-state machine the two states share (walker sub-states as state
// 78 numbers them).
void care_step(MatchPlayer* p, std::uint16_t sub78) {
  // Takes state 78's numbering; the caller for state 77 has to shift its numbers down first.
  switch (sub78) {
    case kSubFirst:
    case kSubReferee: player_motion_update(p); return;
    case kSubSecond: care_second_attendant(p); return;
    case kSubWalk: care_walk(p); return;
    case kSubWait: care_wait(p); return;
    case kSubTurnStart: care_turn_start(p); return;
    case kSubTurn: care_turn_play(p, false); return;
    case kSubTurnAwayStart: care_turnaway_start(p); return;
    case kSubTurnAway: care_turn_play(p, true); return;
    default: return;
  }
}

// Repeats the loop window without counting, so the referee's walk lasts until something else
// changes his state.
void keep_in_loop(MatchPlayer* p) {
  MotionPlayer* mp = mp_of(p);
  if (!mp) return;
  const MotionRecord* r = motion_record(mp->motion_id);
  const float lo = 2.0f * record_window_start_half(r), hi = 2.0f * record_window_end_half(r);
  if (hi > lo && mp->frame >= hi) mp->frame = lo;
}

// --- situation 30 ---

void care30_start() {
  InjuryStoppage& s = scene();
  s.scene_load_step = 0;
  s.scene_loaded = 0;
  s.scene_wait_frames = 0;
  s.frames = 0;
  match_output().referee_cue(kRefereeCueFoul);
  g_match_flow.restart_kind = kRestartKindPlayerDown;
  MatchPlayer& r = referee();
  // With no valid player down the referee keeps his current state, and the situation still runs
  // on.
  if (MatchPlayer* down = down_player()) {
    target_facing(&r) = toward(&r, down->x, down->z);
    r.action_state = kActInjuryHelper;
    // These two sub-states exist only in state 77 and are set directly, without own_sub. Under
    // 2048 units he takes the near walk.
    r.sub_state = dist_sq(&r, down) < kRefereeNearSq ? kSubRefereeNear : kSubRefereeFar;
  }
  hud_off();
  match_output().camera_kind(kGatherCameraKind);
  set_game_state(2, k30Gather);
}

void care30_gather() {
  update_all_players();
  update_ball();
  InjuryStoppage& s = scene();
  s.frames = static_cast<std::uint16_t>(s.frames + 1);
  for (int id = 1; id <= 22; ++id) {
    MatchPlayer& p = g_match_players.slots[id];
    // Runs every frame, so a player who is busy now is sent off as soon as he is free. State 77
    // marks those already sent.
    if (p.id == down_id() || p.action_state == kActInjuryHelper) continue;
    if (!playing(squad_of(p)) || !player_free_for_scene(&p)) continue;
    // A player moving more than a quarter turn away from his facing is left until the two agree
    // better.
    if (angle_distance(p.facing, p.move_angle) >= kGatherGap) continue;
    send_walking(p, kActInjuryHelper);
  }
  // 25 tenths of a second make 150 frames at 60 a second. The fade starts only after that, while
  // the walkers keep moving.
  if (s.frames < kGatherTenths * fps() / 10) return;
  if (!fade_done(kFadeKindOut, fade_step())) return;
  // The show counts its five seconds in the same field and needs it at zero.
  s.frames = 0;
  set_game_state(2, k30Load);
}

// --- situation 32 ---

// The player down is the one the record names, else the first lying
// injured.
void find_down_player() {
  MatchStateRecord& r = g_match_players.state;
  // A named player counts only while he really lies injured; otherwise the lowest id lying injured
  // replaces him, and with none the record stays at 0.
  if (is_player_id(r.injured_player) && player_lying_injured(&figure(r.injured_player))) return;
  r.injured_player = 0;
  for (int id = 1; id <= 22; ++id) {
    const MatchPlayer& p = g_match_players.slots[id];
    if (!player_lying_injured(&p)) continue;
    r.injured_player = p.id;
    r.injured_team = p.team;
    r.injured_slot = p.squad_slot;
    return;
  }
}

void care32_start() {
  InjuryStoppage& s = scene();
  s.scene_load_step = 0;
  s.scene_loaded = 0;
  s.scene_wait_frames = 0;
  s.frames = 0;
  // Must come before the loop, which leaves out the player found here and sends all others on the
  // sheet walking.
  find_down_player();
  for (int id = 1; id <= 22; ++id) {
    MatchPlayer& p = g_match_players.slots[id];
    if (p.id == down_id() || !playing(squad_of(p))) continue;
    send_walking(p, kActInjuryAttendant);
  }
  // care_stage writes the attendants over these two, and the restart still needs its own players,
  // so care32_end puts them back.
  s.saved_taker = g_match_flow.restart_taker;
  s.saved_second = g_match_flow.restart_second;
  hud_off();
  match_output().camera_kind(kWaitingCameraKind);
  set_game_state(2, k32Load);
}

void care32_end() {
  // Both names are restored only after the fade-out, since the walkers look up the attendants
  // through them while the picture shows.
  if (!fade_done(kFadeKindOut, fade_step())) return;
  InjuryStoppage& s = scene();
  g_match_flow.restart_taker = s.saved_taker;
  g_match_flow.restart_second = s.saved_second;
  s.saved_taker = s.saved_second = kNoPlayer;
  care_end(1);
}

}  // namespace

// One step per frame, chosen by level 2 of the game state. Every step moves on by itself, and a
// failed load goes from stage straight to the end.
void situation_30_update() {
  switch (get_game_state(2)) {
    case k30Start: care30_start(); return;
    case k30Gather: care30_gather(); return;
    case k30Load:
      if (care_load()) set_game_state(2, k30Stage);
      return;
    case k30Stage:
      care_stage();
      // A load that gave up leaves its count behind, which would cut short the next fade's wait.
      scene().scene_wait_frames = 0;
      set_game_state(2, scene().scene_loaded ? k30Show : k30End);
      return;
    case k30Show:
      if (care_show(fade_step())) set_game_state(2, k30End);
      return;
    default:
      // The step is fixed at 16 here, half of what fade_step gives at 60 frames a second.
      if (fade_done(kFadeKindOut, kFixedFadeStep)) care_end(0);
      return;
  }
}

// Differs from situation 30 in having no gathering step, so the load begins on the frame after the
// start.
void situation_32_update() {
  switch (get_game_state(2)) {
    case k32Start: care32_start(); return;
    case k32Load:
      if (care_load()) set_game_state(2, k32Stage);
      return;
    case k32Stage:
      care_stage();
      scene().scene_wait_frames = 0;
      set_game_state(2, scene().scene_loaded ? k32Show : k32End);
      return;
    case k32Show:
      if (care_show(fade_step())) set_game_state(2, k32End);
      return;
    default: care32_end(); return;
  }
}

void player_state_77_update(MatchPlayer* p) {
  if (p->sub_state == kSubRefereeNear) {
    walk_toward_point(p, target_facing(p));
  } else if (p->sub_state == kSubRefereeFar) {
    walk_to_point_turn(p, target_facing(p), kRunTurn);
    keep_in_loop(p);
  } else {
    // Shifts 7 to 10 down to 5 to 8 and passes 0 to 4 unchanged; 5 and 6 were dealt with above.
    care_step(p, p->sub_state >= kSubTurnStart + kShift77 ? p->sub_state - kShift77 : p->sub_state);
  }
  set_head_look_mode(p, 0);
}

void player_state_78_update(MatchPlayer* p) {
  care_step(p, p->sub_state);
  set_head_look_mode(p, 0);
}

// Has to run before either situation is entered, as the handler table reaches the two update
// functions through these slots.
void install_player_down_scenes() {
  g_match_phase_handlers.slot[kPlayerDownSceneSlot] = situation_30_update;
  g_match_phase_handlers.slot[kPlayersDownSlot] = situation_32_update;
}
