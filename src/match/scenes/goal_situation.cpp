#include "match/scenes/goal_situation.h"

#include <cmath>

#include "core/fade.h"
#include "filesys/load_queue.h"
#include "filesys/resource_slots.h"
#include "graphics/characters/motion_banks.h"
#include "match/actions/shared/all_players.h"
#include "match/actions/shared/player_predicates.h"
#include "match/ai/tactics/match_injuries.h"
#include "match/core/action_codes.h"
#include "match/core/ball.h"
#include "match/core/match_flow.h"
#include "match/core/match_frame.h"
#include "match/core/match_output.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/match_shorthands.h"
#include "match/core/pitch.h"
#include "match/core/player_match_records.h"
#include "match/core/team_data.h"
#include "match/motion/motion_player.h"
#include "match/motion/motion_packs.h"
#include "match/motion/motion_table.h"
#include "match/scenes/celebration.h"
#include "match/scenes/celebration_records.h"
#include "match/scenes/phase_handlers.h"
#include "match/scenes/player_down.h"
#include "match/scenes/player_table.h"
#include "match/scenes/scene_fields.h"
#include "match/scenes/scene_functions.h"
#include "match/scenes/scene_props_celebration.h"
#include "match/scenes/shootout_scenes.h"
#include "match/setpieces/restart_places.h"
#include "match/setpieces/restarts.h"

using match_shorthands::fps;
using namespace scene_fields;

namespace {

// Level-2 steps.
enum : std::uint8_t { kSetUp, kWhistle, kScene, kFadeOut, kEnd };
constexpr int kGoalCamera = 19;
constexpr int kPlayCamera = 0;
constexpr int kSceneBankSlot = 5;
// The goal scene's camera file, read into resource slot 5 as the cut-scene
// camera's path bank for the length of the scene.
constexpr int kGoalSceneFile = 140;
constexpr int kSceneResourceSlot = 5;
// Every wait of the goal (a bank, a fade, the loads) gives up after two
// seconds.
constexpr int kWaitSeconds = 2;
constexpr int kFadeStep = 960;
// The scene ends once the scorer is back this near the halfway line.
constexpr float kHalfwayReach = 768.0f;
constexpr float kNearGoalX = 12441.0f;
constexpr std::uint8_t kScriptedJob = 55;
constexpr std::uint16_t kNetMotion = 362;
constexpr std::uint8_t kReplayKindGoal = 0;
// Draws of the celebration kind before the last draw stands (a group whose
// kinds all fail their checks would draw for ever).
constexpr int kMaxDraws = 32;
// The ball-window test of the composite motions reads their pack kind 60.
constexpr std::uint16_t kBallWindowPackKind = 60;
constexpr float kBeyondLinePostZ = 672.0f;
// A ball still going in: its predicted z between the posts, moving on
// toward the line fast enough or coming to rest short of the net's back.
constexpr float kGoalMouthZ = 683.0f;
constexpr std::int32_t kGoingInSpeed = 0x4000;
constexpr float kNetBackX = 13849.0f;
constexpr float kOnTheLineZ = 939.0f;
constexpr int kGoingInLookAhead = 10;
// The scorer's caption fades over its last 16 frames.
constexpr std::uint16_t kCaptionFadeFrames = 16;

// The two personal celebration codes are not part of the squad record this
// game keeps: both read as 0, no personal celebration.
int squad_celebration_code(const MatchPlayer& /*player*/, int /*which*/) { return 0; }

MatchPlayer& fig(std::uint8_t id) { return g_match_players.slots[player_slot(id)]; }
MatchPlayer* scorer() { return is_player_id(g_match_flow.restart_taker) ? &fig(g_match_flow.restart_taker) : nullptr; }

bool waited_too_long() { return ++g_celebration_memory.wait_frames >= kWaitSeconds * fps(); }

bool fade_done() {
  if (request_screen_fade(kFadeKindOut, kFadeStep / fps()) || waited_too_long()) {
    g_celebration_memory.wait_frames = 0;
    return true;
  }
  return false;
}

// The kick-off set-up gives the kick-off to the side of this player.
void name_kick_off_side() {
  g_ball_play.ball_owner = static_cast<std::uint8_t>(first_id_of_side(kick_off_side_after_goal()) + 1);
}

// The named step where the goal asks for its instant replay. The replay
// hands on to the kick-off when it has played, so the kick-off side is
// named first; with no replay to show the kick-off follows at once.
bool ask_for_goal_replay() {
  name_kick_off_side();
  return match_output().goal_replay();
}

void go_to_kick_off() {
  name_kick_off_side();
  set_game_state(1, kSituationKickOff);
}

// The bank of the kind into motion bank slot 5; with none on file the
// scene goes on without one.
void load_celebration_bank() {
  EventSceneState& s = g_event_scene;
  if (s.scene_bank >= kNoSceneBank) return;
  const FileId file = motion_key(static_cast<int>(s.scene_bank));
  if (file == 0) {
    s.scene_bank = kNoSceneBank;
    return;
  }
  if (motion_bank_loaded(kSceneBankSlot) && motion_bank_file(kSceneBankSlot) == file) return;
  set_motion_bank_file(kSceneBankSlot, file);
  if (!load_motion_bank(kSceneBankSlot)) s.scene_bank = kNoSceneBank;
}

// A bank that has not arrived two seconds into the scene is dropped.
void watch_celebration_bank() {
  EventSceneState& s = g_event_scene;
  if (s.scene_bank >= kNoSceneBank || scene_bank_ready()) return;
  if (g_scene_flags.scene_frames >= static_cast<std::uint32_t>(kWaitSeconds * fps())) s.scene_bank = kNoSceneBank;
}

int sign_of(float v) { return v >= 0.0f ? 1 : -1; }

int draw_from(const std::uint8_t* set, int n) { return set[match_random_below(n)]; }

int draw_kind(int group, bool ability_bit) {
  switch (group) {
    case 0: {
      constexpr std::uint8_t k[] = {10, 43, 14, 15, 61, 41, 3, 1, 24, 25};
      return draw_from(k, ability_bit ? 10 : 8);
    }
    case 1: {
      constexpr std::uint8_t k[] = {10, 43, 61, 41, 3, 1};
      return draw_from(k, 6);
    }
    case 2: return 67;
    case 3: {
      constexpr std::uint8_t k[] = {7, 10, 43, 8, 61, 9, 106, 107, 108, 109};
      return draw_from(k, 10);
    }
    case 4: {
      constexpr std::uint8_t k[] = {7, 78, 8, 9, 106, 107, 108, 109};
      return draw_from(k, 8);
    }
    case 6: return 68;
    case 7: {
      constexpr std::uint8_t k[] = {29, 14, 15, 31, 68};
      return draw_from(k, 5);
    }
    default: {
      constexpr std::uint8_t k[] = {67, 11, 13, 20, 41, 77, 3, 24, 25};
      return draw_from(k, ability_bit ? 9 : 7);
    }
  }
}

bool figure_free_for_scene(MatchPlayer& p) {
  if (p.action_state == kActScripted) return false;
  return player_free_for_scene(&p);
}

}  // namespace

int kick_off_side_after_goal() {
  const std::uint8_t scoring = g_match_flow.scoring_team;
  for (int id = 1; id <= 22; ++id) {
    const MatchPlayer& p = g_match_players.slots[id];
    if (scoring != kNoPlayer && (p.team & 1) == (scoring & 1)) return (p.side & 1) ^ 1;
  }
  return 0;
}

int player_stat_10(const MatchPlayer* p) {
  const PlayerMatchRecord* r = p ? match_record_of(*p) : nullptr;
  if (!r) return 0;
  int goals = 0;
  for (const std::uint8_t g : r->goals) goals += g;
  return goals;
}

std::uint8_t personal_celebration_kind(int code, int draw) {
  // Kinds by code 1..73 (codes 2 and 45 draw among several).
  constexpr std::uint8_t kByCode[] = {
      110, 72, 62, 53, 32, 33, 36, 44, 39, 30, 63, 58, 57, 48, 49, 75, 55, 56, 47, 54, 64, 52, 50, 46, 40,
      59,  65, 74, 21, 76, 66, 45, 73, 28, 42, 34, 38, 60, 79, 37, 51, 23, 35, 12, 16, 17, 71, 70, 82, 91,
      83,  93, 90, 94, 87, 85, 88, 92, 86, 80, 81, 84, 89, 95, 96, 97, 98, 99, 100, 102, 104, 105, 103, 101};
  if (code == 2) return draw == 0 ? 62 : draw == 1 ? 26 : 27;
  if (code == 45) return draw == 0 ? 17 : draw == 1 ? 18 : 19;
  if (code < 1 || code > 73) return kNoCelebration;
  return kByCode[code];
}

std::uint8_t personal_celebration() {
  const MatchPlayer* s = scorer();
  if (!s) return kNoCelebration;
  if (player_stat_10(s) != 3 && match_random_below(100) > 44) return kNoCelebration;
  const int which = match_random_below(100) < 65 ? 0 : 1;
  const int code = squad_celebration_code(*s, which);
  const int draw = code == 2 || code == 45 ? match_random_below(3) : 0;
  return personal_celebration_kind(code, draw);
}

std::uint32_t celebration_bank(int kind) {
  switch (kind) {
    case 1: return 107;
    case 3: return 108;
    case 7: return 123;
    case 8: return 111;
    case 9: return 112;
    case 10: return 127;
    case 11: return 109;
    case 16: case 29: case 54: case 63: case 79: return 106;
    case 17: case 18: case 19: return 116;
    case 21: case 55: case 56: case 57: case 58: return 113;
    case 23: case 65: case 66: case 69: case 73: return 115;
    case 28: case 59: case 71: case 74: case 75: return 117;
    case 30: case 32: case 33: case 34: case 64: return 118;
    case 35: case 36: case 37: case 39: case 40: return 120;
    case 38: case 77: return 119;
    case 41: case 42: case 43: case 44: case 70: return 121;
    case 45: case 46: case 47: case 52: case 72: return 122;
    case 48: case 49: case 60: case 78: return 126;
    case 53: case 103: return 110;
    case 61: return 114;
    case 62: return 124;
    case 67: return 128;
    case 68: return 129;
    case 76: case 82: case 83: case 91: return 130;
    case 80: case 81: case 86: case 88: case 92: return 132;
    case 84: case 89: case 95: case 96: case 97: return 133;
    case 85: case 87: case 90: case 93: case 94: return 131;
    case 98: case 99: case 100: case 102: case 104: return 138;
    case 101: return 134;
    case 105: return 140;
    case 106: return 135;
    case 107: return 136;
    case 108: return 139;
    case 109: return 137;
    default: return kNoSceneBank;
  }
}

int celebration_prop_set_of(int kind, int /*group*/) {
  switch (kind) {
    // Kind 69 reads the run-time body table, which nothing fills here: no
    // prop.
    case 69: return 5;
    case 78: return 4;
    case 79: return 2;
    default: break;
  }
  // The team prop set needs the scoring team's crowd-effect byte of the
  // match environment, which this game does not keep: it reads as not 3,
  // so no team props.
  return 5;
}

void choose_goal_celebration() {
  EventSceneState& s = g_event_scene;
  CelebrationMemory& mem = g_celebration_memory;
  const MatchPlayer* sc = scorer();
  int kind = kNoCelebration;
  int group = 9;
  if (g_match_flow.goal_credit_own) {
    kind = kOwnGoalCelebration;
  } else {
    const int lead = focus_side_lead();
    if (!(lead < 0 || g_golden_goal.flag || trailing_by_one_late())) {
      kind = personal_celebration();
      if (kind < kNoCelebration) group = 8;
    }
    if (kind >= kNoCelebration) {
      const bool keeper = sc && sc->role == 0;
      const bool eligible = !keeper && false;  // the run-time body table is not filled here
      const bool near = sc && std::fabs(sc->x) < kNearGoalX;
      const int period = g_match_frame.period;
      if (g_golden_goal.flag || leading_by_one_late()) group = 4;
      else if (trailing_by_one_late()) group = 6;
      else if (lead < 0) group = 7;
      else if (last_touch_roll()) group = 2;
      else if (first_goal_of_match() && period == 0) group = 0;
      else if (first_goal_of_match() && period == 1) group = 1;
      else if ((lead == 1) || (lead == 0 && period != 0) || scorer_stat_is_three()) group = 3;
      else group = 5;
      const bool ability_bit = sc && ((squad_player_of(*sc).ability[0] >> 20) & 1u);
      for (int draws = 0; draws < kMaxDraws; ++draws) {
        kind = draw_kind(group, ability_bit);
        if (kind == 67 || kind == 68) mem.last_celebration = kNoCelebration;
        if (kind == 11 && sc && model_height(sc) > 190) continue;
        if (kind == 67 && !near) kind = 31;
        if (kind == 69 && !eligible) continue;
        if (kind == 78) continue;  // the stadium effect of kind 78 is not available
        if (kind >= kNoCelebration || kind == mem.last_celebration) continue;
        break;
      }
      // Every draw failed its checks: a kind of the widest group, never
      // the one played last.
      if (kind == mem.last_celebration) kind = kind == 3 ? 41 : 3;
    }
  }
  mem.last_celebration = static_cast<std::uint8_t>(kind);
  s.scene_kind = static_cast<std::uint8_t>(kind);
  s.scene_bank = celebration_bank(kind);
  const int prop_set = celebration_prop_set_of(kind, group);
  g_scene_flags.celebration_prop_set = static_cast<std::uint32_t>(prop_set);
  load_celebration_bank();
  if (prop_set < kNoCelebrationPropSet) load_celebration_props(prop_set);
}

void choose_celebration_target() {
  EventSceneState& s = g_event_scene;
  const MatchPlayer* p = scorer();
  if (!p) return;
  const float x = p->x, z = p->z, ax = std::fabs(x);
  const float sx = static_cast<float>(sign_of(x));
  const float zf = z < 0.0f ? -1.0f : 1.0f;  // "z flipped": negated when the scorer's z is below 0
  const int k = s.scene_kind;
  const bool near = ax < 10649.0f;
  float tx = 0.0f, tz = 0.0f;
  auto near_or_wide = [&] {
    tx = near ? 12953.0f * sx : 12697.0f * sx;
    tz = near ? 2344.0f + static_cast<float>(match_random_below(3584)) : 7449.0f;
  };
  auto any_of = [k](std::initializer_list<int> l) {
    for (const int v : l)
      if (v == k) return true;
    return false;
  };
  if (k >= kNoCelebration || any_of({0, 5, 6, 22})) {
    tx = x >= 0.0f ? -8192.0f : 8192.0f;
    tz = 0.0f;
  } else if (any_of({1, 61, 77})) {
    tx = 12697.0f * sx;
    tz = z > 0.0f ? -7449.0f : 7449.0f;
  } else if (any_of({2, 4, 7, 9})) {
    tx = x;
    tz = (6169.0f + 128.0f * static_cast<float>(match_random_below(5))) * zf;
  } else if (k == 3) {
    tx = x;
    tz = ax > 10649.0f ? (z > 0.0f ? -kTouchLineZ : kTouchLineZ) : kTouchLineZ * zf;
  } else if (any_of({8, 10})) {
    tx = x;
    tz = (6937.0f + 128.0f * static_cast<float>(match_random_below(3))) * zf;
  } else if (k == 11) {
    tx = kGoalLineX * sx;
    tz = kTouchLineZ * zf;
  } else if (any_of({12, 31})) {
    tx = 6732.5f * sx;
    tz = kTouchLineZ * zf;
  } else if (any_of({13, 14, 15, 20, 24, 25, 26, 27, 29, 32, 33, 34, 35, 36, 37, 39, 42, 44, 54, 56, 60, 64, 70, 72,
                     76, 87, 92, 94, 96, 98, 102})) {
    tx = (12953.0f - static_cast<float>(match_random_below(2048))) * sx;
    tz = 7449.0f * zf;
  } else if (any_of({16, 17, 18, 19, 41, 48, 49, 52})) {
    tx = (p->side & 1) == 0 ? 12185.0f : -12185.0f;
    tz = 7449.0f * zf;
  } else if (any_of({21, 50})) {
    float hx = 0.0f, hz = 0.0f;
    formation_home_point(player_entry(const_cast<MatchPlayer*>(p)), hx, hz);
    const std::uint16_t a = angle_to_point(x, z, hx, hz);
    tx = x + static_cast<float>(dir_step_x(a, 3840));
    tz = z + static_cast<float>(dir_step_z(a, 3840));
  } else if (k == 28 || any_of({65, 66, 82, 86})) {
    near_or_wide();
    const bool foot = squad_player_of(*p).foot & 1;
    const bool negate = k == 28 ? ((!foot && x > 0.0f) || (foot && x < 0.0f)) : ((foot && x > 0.0f) || (!foot && x < 0.0f));
    tx = 12953.0f * sx;
    if (negate) tz = -tz;
  } else if (k == 30) {
    tx = 12185.0f * sx;
    tz = 6937.0f * zf;
  } else if (any_of({51, 67})) {
    tx = x + static_cast<float>(dir_step_x(p->facing, 1280));
    tz = z + static_cast<float>(dir_step_z(p->facing, 1280));
  } else if (k == 62) {
    tx = (ax - 1536.0f) * sx;
    const bool bit21 = (squad_player_of(*p).ability[9] >> 21) & 1u;
    tz = (!bit21 && x > 0.0f) || (bit21 && x < 0.0f) ? -7449.0f : 7449.0f;
  } else if (k == 68) {
    tx = g_ball.m.x;
    tz = g_ball.m.z;
  } else if (k == 78) {
    tx = 15129.0f * sx;
    tz = (std::fabs(z) < 2344.0f ? 2344.0f : std::fabs(z) + 256.0f) * zf;
  } else if (k == 79) {
    tx = 10098.75f * sx;
    tz = 8985.0f * zf;
  } else if (k >= 106 && k <= 109) {
    tx = (12953.0f - static_cast<float>(match_random_below(1280))) * sx;
    tz = (8217.0f - static_cast<float>(match_random_below(1280))) * zf;
  } else {
    near_or_wide();
    tz *= zf;
  }
  s.scene_target_x = tx;
  s.scene_target_z = tz;
  s.meeting_x = tx;
  s.meeting_z = tz;
}

void mark_scoring_team() {
  const std::uint8_t team = g_match_flow.scoring_team;
  for (int id = 1; id <= 22; ++id) {
    MatchPlayer& p = g_match_players.slots[id];
    collision_class(&p) = kCollisionReacting;
    if (team == kNoPlayer || (p.team & 1) != (team & 1)) continue;
    g_player_controls.controls[id].scene_part = p.id == g_match_flow.restart_taker ? 1 : 2;
  }
}

void goal_scene_setup() {
  reset_scene_flags();
  clear_event_scene_state();
  clear_scene_group();
  clear_scene_group_b();
  g_celebration_memory.wait_frames = 0;
  g_celebration_memory.skipped = 0;
  g_match_flow.goal_scene_flag = 0;
  scene_skip_pads_for_player(g_match_flow.restart_taker);
  choose_goal_celebration();
  setup_scene_formation();
  choose_celebration_target();
  mark_scoring_team();
}

bool motion_in_ball_window(const MatchPlayer* p) {
  const MotionPlayer* mp = motion_player_of(*p);
  if (!mp) return false;
  const std::uint16_t m = mp->motion_id;
  if (m >= kFirstCompositeMotion) return kind_for_motion(m) == kBallWindowPackKind && motion_at_frame(mp, 20);
  const auto in = [m](int lo, int hi) { return m >= lo && m <= hi; };
  const float frame = mp->frame;
  bool window = false;
  if ((in(316, 322) && m != 319) || in(618, 627) || m == 965 || in(984, 997))
    window = frame >= static_cast<float>(motion_length(m) - 4);
  else if (m == 628) window = motion_at_frame(mp, 34);
  else if (in(647, 649)) window = frame <= 4.0f;
  else if (in(660, 663)) window = frame <= 6.0f;
  else return false;
  // Beyond the goal line only a keeper inside the posts is at the ball.
  if (std::fabs(p->x) > kGoalLineX && std::fabs(p->z) >= kBeyondLinePostZ) return false;
  return window;
}

bool keeper_fetches_ball(const MatchPlayer* k) {
  if (k->y != 0.0f || !motion_in_ball_window(k)) return false;
  const std::uint16_t f = k->facing;
  return k->x >= 0.0f ? (f > 0x5000 && f < 0xb000) : (f < 0x3000 || f > 0xd000);
}

namespace {

// A ball the scorer put in is still on its way: a player near the line who
// can play it plays it (state 251), and the scene notes that the ball is
// still in play.
void play_ball_still_going_in() {
  SceneFlags& f = g_scene_flags;
  if (scene_flag(scene_flag_bit::kBallStillInPlay) || g_event_scene.scene_kind == 68 ||
      f.scene_frames >= static_cast<std::uint32_t>(fps()))
    return;
  const int ahead = prediction_frame(scaled_frames(kGoingInLookAhead));
  const float px = std::fabs(g_ball.prediction.x[ahead]);
  if (std::fabs(g_ball.prediction.z[ahead]) >= kGoalMouthZ) return;
  const float bx = std::fabs(g_ball.m.x);
  const bool going_in = bx < px ? g_ball.m.speed > kGoingInSpeed : px < kNetBackX;
  if (!going_in) return;
  for (int id = 1; id <= 22; ++id) {
    MatchPlayer& p = g_match_players.slots[id];
    if (p.id == g_match_flow.restart_taker || std::fabs(p.z) >= kOnTheLineZ) continue;
    if (claim_kick_as_nearest(&p)) set_scene_flag(scene_flag_bit::kBallStillInPlay, 1);
  }
}

void enter_celebration(MatchPlayer& p) {
  p.job = kScriptedJob;
  p.sub_state = kCelebrationEnter;
  p.action_state = kActScripted;
}

// The scorer lies injured from the shot: his injury stands, and he joins
// his own celebration.
bool injured_scorer_joins(MatchPlayer& p) {
  if (p.id != g_match_flow.restart_taker || !player_lying_injured(&p) || !injury_marked(p)) return false;
  confirm_marked_injury();
  g_match_players.state.injury_pending = 0;
  return true;
}

}  // namespace

void goal_scene_frame() {
  play_ball_still_going_in();
  for (int id = 1; id <= 22; ++id) {
    MatchPlayer& p = g_match_players.slots[id];
    const MotionPlayer* mp = motion_player_of(p);
    if (!mp || !mp->active || p.action_state == kActScripted) continue;
    if (figure_free_for_scene(p) || injured_scorer_joins(p)) {
      enter_celebration(p);
    } else if (is_keeper_id(p.id)) {
      if (keeper_fetches_ball(&p)) {
        p.sub_state = kCelebrationKeeperFetch;
        p.action_state = kActScripted;
      } else if (keeper_motion_nearly_done(&p)) {
        enter_celebration(p);
      }
    }
  }
  for (int id = 1; id <= 22; ++id) {
    MatchPlayer& p = g_match_players.slots[id];
    const MotionPlayer* mp = motion_player_of(p);
    if (mp && mp->motion_id == kNetMotion) collision_class(&p) = 0;
  }
  update_all_players();
  update_ball();
}

void goal_scene_cues() {
  SceneFlags& f = g_scene_flags;
  const MatchOutputs& out = match_output();
  const std::uint32_t b = static_cast<std::uint32_t>(fps()), c = f.scene_frames;
  // The score display: open at 3 s, the scoring team's score flashing
  // until 4.5 s, faded from 16 frames before 6 s and closed at 6 s.
  const std::uint8_t team = g_match_flow.scoring_team;
  if (c == 3 * b) out.score_display(kScoreDisplayOpenGoal, 0);
  if (c > 3 * b && 2 * c < 9 * b) out.score_display(kScoreDisplayFlash, team == kNoPlayer ? -1 : team & 1);
  if (2 * c == 9 * b) out.score_display(kScoreDisplayFlash, -1);
  if (c == 6 * b - 16) out.score_display(kScoreDisplayFade, 0);
  if (c == 6 * b) out.score_display(kScoreDisplayClose, 0);
  if (c == 6 * b + b / 3) f.caption_countdown = static_cast<std::uint16_t>(4 * b);
  if (g_match_flow.goal_credit_own || c <= 6 * b + b / 3) return;
  // Then the scorer's caption, while the cut-scene films him.
  const std::uint8_t scorer_id = g_match_flow.restart_taker;
  if (f.caption_countdown != 0 && is_player_id(scorer_id) && out.cut_scene_focus() == scorer_id) {
    if (!scene_flag(scene_flag_bit::kCaptionShown)) {
      out.hud_player_caption(player_slot(scorer_id));
      f.caption_countdown = static_cast<std::uint16_t>(4 * b);
      set_scene_flag(scene_flag_bit::kCaptionShown, 1);
    } else {
      f.caption_countdown = static_cast<std::uint16_t>(f.caption_countdown - 1);
      if (f.caption_countdown == kCaptionFadeFrames) out.hud_caption_fade();
    }
  } else {
    out.hud_caption_off();
    set_scene_flag(scene_flag_bit::kCaptionShown, 0);
  }
}

bool goal_scene_over() {
  const SceneFlags& f = g_scene_flags;
  if (scene_skip_pressed() != 0) {
    g_celebration_memory.skipped = 1;
    return true;
  }
  if (g_match_flow.goal_credit_own) return f.scene_frames >= f.scene_time_limit / 2;
  const MatchPlayer* s = scorer();
  if (s && std::fabs(s->x) < kHalfwayReach && f.scene_frames >= static_cast<std::uint32_t>(fps())) return true;
  return f.scene_frames >= f.scene_time_limit;
}

void goal_scene_reset() {
  for (int id = 1; id <= 22; ++id) {
    MatchPlayer& p = g_match_players.slots[id];
    if (squad_player_of(p).blocked) continue;
    collision_class(&p) = 0;
    if (MotionPlayer* mp = motion_player_of(p)) {
      set_motion(mp, 0, 0);
      mp->motion_changed = 0;
    }
    // Nobody stays in the celebration once the scene is over.
    if (p.action_state == kActScripted) {
      p.action_state = kActStand;
      p.sub_state = kSubEntry;
    }
  }
  g_match_flow.goal_scene_flag = 0;
  // Only a scene that loaded props gives back the resource slots (others
  // may hold a later scene's loads).
  if (g_scene_flags.celebration_prop_set < kNoCelebrationPropSet) release_celebration_props();
}

namespace {

// The goal's cut-scene: its camera file is read into slot 5 and the
// camera flies toward the goal; at the end the play camera comes back
// before the file goes, so no path of the file is still playing.
void open_goal_scene() {
  if (const FileId file = scene_file_id(kGoalSceneFile)) resource_slot_load(file, kSceneResourceSlot);
  match_output().camera_kind(kGoalCamera);
}

void close_goal_scene() {
  match_output().camera_kind(kPlayCamera);
  resource_slot_release(kSceneResourceSlot);
}

}  // namespace

void situation_7_update() {
  SceneFlags& f = g_scene_flags;
  switch (get_game_state(2)) {
    case kSetUp:
      goal_scene_setup();
      match_output().hud_fade_end();
      match_output().hud_elements(0);
      match_output().hud_show(0);
      open_goal_scene();
      match_output().referee_cue(kRefereeCueGoal);
      g_restart_wait.situation_frames = 0;
      set_game_state(2, kWhistle);
      [[fallthrough]];
    case kWhistle:
      goal_scene_frame();
      goal_scene_cues();
      match_output().match_sound_cue(kMatchCueGoalStream);
      if (f.scene_frames++ < static_cast<std::uint32_t>(fps() / 2)) return;
      g_restart_wait.situation_frames = 0;
      set_game_state(2, kScene);
      return;
    case kScene:
      goal_scene_frame();
      goal_scene_cues();
      watch_celebration_bank();
      f.scene_frames += 1;
      if (goal_scene_over()) {
        g_celebration_memory.wait_frames = 0;
        set_game_state(2, kFadeOut);
      }
      return;
    case kFadeOut:
      goal_scene_frame();
      f.scene_frames += 1;
      if (fade_done()) set_game_state(2, kEnd);
      return;
    default:
      f.scene_frames += 1;
      if (!loads_idle() && !waited_too_long()) return;
      g_celebration_memory.wait_frames = 0;
      close_goal_scene();
      goal_scene_reset();
      match_output().hud_caption_off();
      match_output().score_display(kScoreDisplayClose, 0);
      match_output().hud_show(0);
      match_output().hud_fade_end();
      g_match_players.state.replay_bytes[0] = kReplayKindGoal;
      if (ask_for_goal_replay()) return;
      go_to_kick_off();
      return;
  }
}
