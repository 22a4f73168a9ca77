#include "match/scenes/restart_scene.h"

#include "match/scenes/restart_reactions.h"

#include "core/fade.h"
#include "graphics/characters/motion_banks.h"
#include "match/actions/shared/all_players.h"
#include "match/core/action_codes.h"
#include "match/core/ball.h"
#include "match/core/match_flow.h"
#include "match/core/match_frame.h"
#include "match/core/match_output.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/match_shorthands.h"
#include "match/core/match_state.h"
#include "match/core/team_data.h"
#include "match/motion/motion_player.h"
#include "match/motion/motion_table.h"
#include "match/scenes/scene_fields.h"
#include "match/scenes/scene_functions.h"
#include "match/scenes/scene_hook.h"
#include "match/setpieces/restarts.h"

using namespace match_shorthands;
using namespace scene_fields;

void reset_restart_scene() { g_restart_scene = RestartScene{}; }

bool placing_scene_fits(std::uint32_t foot_bit, float x, float z) {
  const bool same_sign = (x > 0.0f && z > 0.0f) || (x < 0.0f && z < 0.0f);
  return same_sign ? (foot_bit & 1) == 0 : (foot_bit & 1) != 0;
}

int corner_quadrant(float x, float z) {
  if (x < 0.0f) return z < 0.0f ? 0 : 1;
  return z < 0.0f ? 2 : 3;
}

namespace {
constexpr std::uint16_t kCornerLead = 1165, kGoalKickLead = 1187;
constexpr int kSceneBankSlot = 5;
constexpr int kPairBankKey = 143, kPlacingBankKey = 144;
constexpr std::uint16_t kStand = 447;
constexpr std::uint16_t kPlacingLong = 1456, kPlacingShort = 1457;
constexpr int kCameraFixed = 15;
// Every wait on a fade or a load gives up after this many seconds.
constexpr int kWaitSeconds = 2;

// The steps of the corner and the goal kick the scene hands back to.
constexpr std::uint8_t kCornerAfterPair = 2, kCornerAfterPlacing = 13, kGoalKickAfterScene = 4;

bool waited_too_long() { return ++g_restart_scene.wait_frames >= kWaitSeconds * fps(); }

MatchPlayer* last_ball_player() {
  const std::uint8_t id = g_ball_play.touch_ids[0];
  return is_player_id(id) ? &player_by_id(id) : nullptr;
}
MatchPlayer* taker() {
  const std::uint8_t id = g_match_flow.restart_taker;
  return is_player_id(id) ? &player_by_id(id) : nullptr;
}
std::uint16_t motion_of(const MatchPlayer* p) {
  const MotionPlayer* mp = p ? motion_player_of(*p) : nullptr;
  return mp ? mp->motion_id : 0;
}
std::uint32_t foot_bit(const MatchPlayer& p) { return squad_ability_word(squad_player_of(p), 0) & 1; }

void hand_back() {
  const std::uint8_t kind = g_restart_scene.kind;
  if (kind == kRestartSceneGoalKick) {
    set_game_state(1, kSituationGoalKick);
    set_game_state(2, kGoalKickAfterScene);
  } else {
    set_game_state(1, kSituationCorner);
    set_game_state(2, kind == kRestartSceneCornerPair ? kCornerAfterPair : kCornerAfterPlacing);
  }
}

void restart_scene_begin() {
  RestartScene& s = g_restart_scene;
  const std::uint16_t lead = motion_of(last_ball_player());
  if (lead == kCornerLead) {
    s.kind = kRestartSceneCornerPair;
  } else if (lead == kGoalKickLead) {
    s.kind = kRestartSceneGoalKick;
  } else {
    s.kind = kRestartScenePlacing;
    const MatchPlayer* k = taker();
    if (!k || !placing_scene_fits(foot_bit(*k), g_match_flow.restart_x, g_match_flow.restart_z)) {
      set_game_state(1, kSituationCorner);
      set_game_state(2, kCornerAfterPlacing);
      return;
    }
  }
  s.load_step = 0;
  s.frames = 0;
  s.wait_frames = 0;
  call_scene_hook(true);
  match_output().hud_show(0);
  set_game_state(2, 1);
}

void start_scene_camera() { match_output().camera_kind(kCameraFixed); }

void stage_goal_kick_scene(MatchPlayer& m) {
  if (MotionPlayer* mp = motion_player_of(m)) set_motion(mp, kGoalKickLead, 126);
  reaction_countdown(&m) = 1;
  collision_class(&m) = kCollisionStaged;
  m.action_state = kActStoppage;
  m.sub_state = kReactSceneGoalKick;
  const std::uint8_t t = m.near_ids[m.side & 1][0];
  if (is_player_id(t) && t != m.id) {
    MatchPlayer& mate = player_by_id(t);
    collision_class(&mate) = kCollisionStaged;
    MotionPlayer* tp = motion_player_of(mate);
    const MotionPlayer* mp = motion_player_of(m);
    if (tp && mp) tp->mirror = mp->mirror;
    place_relative_to_player(player_entry(&mate), &m, -0.351f, -11.651f, 0.0f, 0);
    if (tp) set_motion(tp, 1438, 0);
    mate.action_state = kActStoppage;
    mate.sub_state = kReactSceneGoalKick;
  }
  start_scene_camera();
}

void stage_corner_pair_scene(MatchPlayer& m) {
  if (MotionPlayer* mp = motion_player_of(m))
    if (mp->motion_id != kCornerLead) set_motion(mp, kCornerLead, 80);
  collision_class(&m) = kCollisionStaged;
  m.action_state = kActStoppage;
  m.sub_state = kReactScenePair;
  struct Mate {
    float a, b, turn;
    std::uint16_t queued;
  };
  constexpr Mate kMates[2] = {{6.082f, 2.167f, -105.0f, 1435}, {11.573f, 6.207f, -115.0f, 1436}};
  for (int k = 0; k < 2; ++k) {
    const std::uint8_t id = m.near_ids[m.side & 1][k];
    if (!is_player_id(id) || id == m.id) continue;
    MatchPlayer& mate = player_by_id(id);
    collision_class(&mate) = kCollisionStaged;
    player_entry(&mate).control->scene_motion = kMates[k].queued;
    mate.speed = 4352;
    place_relative_to_player(player_entry(&mate), &m, kMates[k].a, kMates[k].b, kMates[k].turn, 0);
    if (MotionPlayer* tp = motion_player_of(mate)) {
      if (const MotionPlayer* mp = motion_player_of(m)) tp->mirror = mp->mirror;
      set_motion(tp, 1036, 10);
    }
    mate.action_state = kActStoppage;
    mate.sub_state = kReactScenePair;
  }
  start_scene_camera();
}

void stage_corner_placing_scene(MatchPlayer& k) {
  float x = g_match_flow.restart_x, z = g_match_flow.restart_z;
  restart_position(x, z, k.id);
  g_ball.m.x = x;
  g_ball.m.z = z;
  k.x = x;
  k.z = z;
  k.speed = 0;
  MotionPlayer* mp = motion_player_of(k);
  if (mp) mp->mirror = static_cast<std::uint8_t>(foot_bit(k));
  const float sx = k.x < 0.0f ? -1.0f : 1.0f, sz = k.z < 0.0f ? -1.0f : 1.0f;
  if (match_random_below(2)) {
    if (mp) set_motion(mp, kPlacingShort, 84);
    k.x -= sx * 60.18359f;
    k.z += sz * 168.5576f;
  } else {
    if (mp) set_motion(mp, kPlacingLong, 100);
    k.x -= sx * 9.360352f;
    k.z += sz * 185.1113f;
  }
  k.facing = k.move_angle = angle_to_point(k.x, k.z, k.x, 0.0f);
  if (mp) end_motion_blend(mp);
  k.action_state = kActStoppage;
  k.sub_state = kReactScenePlacing;
  match_output().camera_kind(kCameraFixed);
}

void restart_scene_load() {
  RestartScene& s = g_restart_scene;
  if (s.kind != kRestartScenePlacing) {
    update_all_players();
    update_ball();
  }
  switch (s.load_step) {
    case 0: s.load_step = 1; return;
    case 1:
      set_motion_bank_file(kSceneBankSlot, motion_key(s.kind == kRestartScenePlacing ? kPlacingBankKey : kPairBankKey));
      load_motion_bank(kSceneBankSlot);
      s.wait_frames = 0;
      s.load_step = 2;
      return;
    case 2:
      if (!motion_bank_loaded(kSceneBankSlot) && !waited_too_long()) return;
      s.load_step = 3;
      return;
    default: {
      MatchPlayer* m = s.kind == kRestartScenePlacing ? taker() : last_ball_player();
      if (m) {
        if (s.kind == kRestartSceneGoalKick) stage_goal_kick_scene(*m);
        else if (s.kind == kRestartSceneCornerPair) stage_corner_pair_scene(*m);
        else stage_corner_placing_scene(*m);
      }
      s.wait_frames = 0;
      set_game_state(2, 2);
      return;
    }
  }
}

void restart_scene_play() {
  RestartScene& s = g_restart_scene;
  update_all_players();
  if (s.kind != kRestartScenePlacing) update_ball();
  const std::uint32_t limit = static_cast<std::uint32_t>((s.kind == kRestartScenePlacing ? 3 : 4) * fps());
  const bool faded_in = request_screen_fade(kFadeKindIn, (60 / fps()) * 8) || waited_too_long();
  if (faded_in && pad_skip_requested()) s.frames = limit;
  s.frames += 1;
  if (s.frames < limit) return;
  s.wait_frames = 0;
  set_game_state(2, 3);
}

void restart_scene_end() {
  RestartScene& s = g_restart_scene;
  update_all_players();
  if (s.kind != kRestartScenePlacing) update_ball();
  if (!request_screen_fade(kFadeKindOut, (60 / fps()) * 16) && !waited_too_long()) return;
  s.load_step = 0;
  s.frames = 0;
  s.wait_frames = 0;
  match_output().camera_kind(0);
  match_output().hud_show(1);
  call_scene_hook(false);
  for (int id = 1; id <= 22; ++id) {
    MatchPlayer& p = g_match_players.slots[id];
    if (p.action_state == kActWalkToRestart || !player_squad_ok(&p)) continue;
    if (MotionPlayer* mp = motion_player_of(p)) set_motion(mp, kStand, 0);
    p.action_state = kActWalkToRestart;
    p.sub_state = kSubEntry;
  }
  hand_back();
}
}  // namespace

void situation_26_update() {
  switch (get_game_state(2)) {
    case 0: restart_scene_begin(); return;
    case 1: restart_scene_load(); return;
    case 2: restart_scene_play(); return;
    case 3: restart_scene_end(); return;
    default: return;
  }
}
