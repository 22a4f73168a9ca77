#include "match/scenes/restart_scene.h"

#include "match/scenes/restart_reactions.h"

#include "core/fade.h"
#include "graphics/characters/motion_banks.h"
#include "match/actions/shared/all_players.h"
#include "match/core/action_codes.h"
#include "match/core/ball.h"
#include "match/core/controlled_players.h"
#include "match/core/match_flow.h"
#include "match/core/match_frame.h"
#include "match/core/match_output.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/match_shorthands.h"
#include "match/core/match_state.h"
#include "match/core/sim_rate.h"
#include "match/core/team_data.h"
#include "match/motion/motion_geometry.h"
#include "match/motion/motion_player.h"
#include "match/motion/motion_step.h"
#include "match/motion/motion_table.h"
#include "match/motion/scripted_motion.h"
#include "match/scenes/scene_fields.h"
#include "match/scenes/scene_functions.h"
#include "match/scenes/scene_hook.h"
#include "match/scenes/shootout_scenes.h"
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
// The corner pair: the last player's lead goes on into the first motion of
// the scene set; his mates jog in and join with their own motions.
constexpr std::uint16_t kCornerLeadEnd = kFirstCompositeMotion;
constexpr std::uint16_t kPairMateJog = 1036, kPairMateFirst = 1435, kPairMateSecond = 1436;
constexpr std::int32_t kPairMateSpeed = 4352;
// The mates start their join motions once the lead's end motion reaches
// these frames.
constexpr int kPairMateFirstFrame = 8, kPairMateSecondFrame = 44;
// The goal kick: the last player's lead ends in 1437 at this frame, his
// mate plays 1438.
constexpr std::uint16_t kGoalKickEnd = 1437, kGoalKickMate = 1438;
constexpr int kGoalKickEndFrame = 134;
// The placing motions hold the ball up to these frames.
constexpr int kPlacingLongHold = 150, kPlacingShortHold = 130;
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
  match_output().hud_elements(0);
  set_game_state(2, 1);
}

// The k-th nearest team-mate of m (0 the nearest): his side's distance
// list starts with himself, whom it passes over.
std::uint8_t nearest_mate(const MatchPlayer& m, int k) {
  for (const std::uint8_t id : m.near_ids[m.side & 1]) {
    if (!is_player_id(id) || id == m.id) continue;
    if (k-- == 0) return id;
  }
  return kNoPlayer;
}

// The scene cameras' fixed spots: high in the main stand (0, 3, 4), high
// opposite (18) and low on the far touch line (19, 21); the low spots take
// the depth bands.
constexpr std::uint8_t kSceneSpots[] = {18, 19, 21, 0, 3, 4};
constexpr int kSceneSpotCount = 6, kPlacingSpotCount = 5;
constexpr float kSceneZoom = 0.1f, kPlacingZoom = 0.8f;
constexpr float kSceneViewDistance = 1000.0f;
constexpr std::uint32_t kSceneViewDistanceRange = 1000;
constexpr std::uint8_t kSceneDepthBands = 4;
constexpr std::uint8_t kSpotZoomFlags = 1, kSpotDepthFlags = 3;
// The limit bit the placing shot clears: the view kept inside the pitch
// corners.
constexpr std::uint16_t kCornerViewLimit = 4;
// The placing motions' camera scripts: the script's mode and value.
constexpr int kPlacingScriptMode = 3, kPlacingScriptValue = 180;

std::uint8_t spot_flags(std::uint8_t spot) { return spot == 19 || spot == 21 ? kSpotDepthFlags : kSpotZoomFlags; }

// A still shot of the player from a spot drawn among the first `count`
// scene spots; the view distance is drawn after the spot.
void scene_spot_shot(const MatchPlayer& p, int count, float zoom, std::uint16_t cleared_limits) {
  FixedSpotShot shot;
  shot.subject = p.id;
  shot.spot = kSceneSpots[match_random_below(static_cast<std::uint32_t>(count))];
  shot.follow = 0.0f;
  shot.cleared_limits = cleared_limits;
  shot.zoom = zoom;
  shot.view_distance = kSceneViewDistance + static_cast<float>(match_random_below(kSceneViewDistanceRange));
  shot.depth_band_mode = kSceneDepthBands;
  shot.flags = spot_flags(shot.spot);
  request_fixed_spot_shot(shot);
}
}  // namespace

void start_restart_scene_camera(const MatchPlayer& m) {
  match_output().camera_kind(kCameraFixed);
  scene_spot_shot(m, kSceneSpotCount, kSceneZoom, 0);
}

// The 1-in-2 draw comes first, whoever takes the corner.
void start_corner_placing_camera(const MatchPlayer& k) {
  match_output().camera_kind(kCameraFixed);
  const bool script = match_random_below(2) != 0 && k.control_kind == kControlComputerTeam;
  if (script) {
    const MotionPlayer* mp = motion_player_of(k);
    const int motion = mp && mp->motion_id == kPlacingShort ? kPlacingShort : kPlacingLong;
    if (match_output().camera_script(motion, kPlacingScriptMode, corner_quadrant(k.x, k.z), kPlacingScriptValue)) {
      g_restart_wait.scene_shot_flags = kSpotZoomFlags;
      g_restart_wait.scene_shot_subject = k.id;
      return;
    }
  }
  scene_spot_shot(k, kPlacingSpotCount, kPlacingZoom, kCornerViewLimit);
}

namespace {

void stage_goal_kick_scene(MatchPlayer& m) {
  if (MotionPlayer* mp = motion_player_of(m)) set_motion(mp, kGoalKickLead, 126);
  reaction_countdown(&m) = 1;
  collision_class(&m) = kCollisionStaged;
  m.action_state = kActStoppage;
  m.sub_state = kReactSceneGoalKick;
  const std::uint8_t t = nearest_mate(m, 0);
  if (is_player_id(t)) {
    MatchPlayer& mate = player_by_id(t);
    collision_class(&mate) = kCollisionStaged;
    MotionPlayer* tp = motion_player_of(mate);
    const MotionPlayer* mp = motion_player_of(m);
    if (tp && mp) tp->mirror = mp->mirror;
    place_relative_to_player(player_entry(&mate), &m, -0.351f, -11.651f, 0.0f, 0);
    if (tp) set_motion(tp, kGoalKickMate, 0);
    mate.action_state = kActStoppage;
    mate.sub_state = kReactSceneGoalKick;
  }
  start_restart_scene_camera(m);
}

// The corner's last player plays his lead motion on to its end; his two
// nearest team-mates are placed where that end leaves him and jog in, each
// already as far along as his own lead gives.
void stage_corner_pair_scene(MatchPlayer& m) {
  MotionPlayer* mp = motion_player_of(m);
  if (mp && mp->motion_id != kCornerLead) set_motion(mp, kCornerLead, 80);
  const float frame = mp ? mp->frame : 0.0f;
  const int half = static_cast<int>(static_cast<float>(motion_length(kCornerLead) - static_cast<std::int32_t>(frame)) * 0.5f);
  collision_class(&m) = kCollisionStaged;
  m.action_state = kActStoppage;
  m.sub_state = kReactScenePair;
  const float x = m.x, z = m.z;
  const std::uint16_t facing = m.facing, move_angle = m.move_angle;
  float end_x = x, end_z = z;
  std::uint16_t end_facing = facing;
  predict_motion_end(&m, end_x, end_z, end_facing, 0);
  m.x = end_x;
  m.z = end_z;
  m.facing = end_facing;
  struct Mate {
    float a, b, turn;
    std::uint16_t queued;
    int lead;
  };
  const Mate mates[2] = {{6.082f, 2.167f, -105.0f, kPairMateFirst, half + 4},
                         {11.573f, 6.207f, -115.0f, kPairMateSecond, half + 22}};
  for (int k = 0; k < 2; ++k) {
    const std::uint8_t id = nearest_mate(m, k);
    if (!is_player_id(id)) continue;
    MatchPlayer& mate = player_by_id(id);
    collision_class(&mate) = kCollisionStaged;
    MotionPlayer* tp = motion_player_of(mate);
    if (tp && mp) tp->mirror = mp->mirror;
    player_entry(&mate).control->scene_motion = mates[k].queued;
    mate.speed = kPairMateSpeed;
    place_relative_to_player(player_entry(&mate), &m, mates[k].a, mates[k].b, mates[k].turn, 0);
    if (tp) {
      set_motion(tp, kPairMateJog, 10);
      // Where his jog has carried him by the time he is due to join.
      const float frames = 2.0f * static_cast<float>(mates[k].lead) / (tp->rate > 0.0f ? tp->rate : 1.0f);
      const float per_frame_x = static_cast<float>(dir_step_x(mate.move_angle, mate.speed)) / g_sim_rate.speed_divisor;
      const float per_frame_z = static_cast<float>(dir_step_z(mate.move_angle, mate.speed)) / g_sim_rate.speed_divisor;
      mate.x += per_frame_x * frames;
      mate.z += per_frame_z * frames;
    }
    mate.action_state = kActStoppage;
    mate.sub_state = kReactScenePair;
  }
  m.x = x;
  m.z = z;
  m.facing = facing;
  m.move_angle = move_angle;
  if (mp) mp->frame = static_cast<float>(static_cast<int>(frame));
  start_restart_scene_camera(m);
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
  start_corner_placing_camera(k);
}

void restart_scene_load() {
  RestartScene& s = g_restart_scene;
  if (s.kind != kRestartScenePlacing) {
    update_all_players();
    update_ball();
  }
  switch (s.load_step) {
    case 0: s.load_step = 1; return;
    case 1: {
      // A set already in the slot is not loaded again.
      const FileId file = motion_key(s.kind == kRestartScenePlacing ? kPlacingBankKey : kPairBankKey);
      if (!motion_bank_loaded(kSceneBankSlot) || motion_bank_file(kSceneBankSlot) != file) {
        set_motion_bank_file(kSceneBankSlot, file);
        load_motion_bank(kSceneBankSlot);
      }
      s.wait_frames = 0;
      s.load_step = 2;
      return;
    }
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
  // Once faded in, a new press of a skip button on the taker's own pads
  // ends the scene.
  if (faded_in) {
    scene_skip_pads_for_player(g_match_flow.restart_taker);
    if (scene_skip_pressed() != 0) s.frames = limit;
  }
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
  match_output().clear_camera_cues();
  end_scene_shot();
  match_output().hud_show(1);
  match_output().hud_elements(1);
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

// --- the scene's actors (state 71, sub-states 9, 10 and 11) ---

namespace {
// Kind 0: the taker has the ball in his hands until his placing motion
// puts it down.
void placing_actor(MatchPlayer* p) {
  player_motion_update(p);
  const MotionPlayer* mp = motion_player_of(*p);
  if (!mp) return;
  const bool holding = (mp->motion_id == kPlacingLong && mp->frame < kPlacingLongHold) ||
                       (mp->motion_id == kPlacingShort && mp->frame < kPlacingShortHold);
  if (!holding) return;
  ball_to_hold_point(p);
}

// Kind 2: the lead goes on into its end motion; each mate jogging in
// starts his join motion at his frame of it.
void pair_actor(MatchPlayer* p) {
  player_motion_update(p);
  MotionPlayer* mp = motion_player_of(*p);
  if (!mp) return;
  wrap_motion_end(mp);
  if (mp->motion_id == kCornerLead) {
    if (motion_finished(mp)) set_motion(mp, kCornerLeadEnd, 0);
    return;
  }
  if (mp->motion_id != kPairMateJog) return;
  const std::uint16_t queued = player_entry(p).control->scene_motion;
  const int due = queued == kPairMateFirst ? kPairMateFirstFrame : queued == kPairMateSecond ? kPairMateSecondFrame : -1;
  const MatchPlayer* main = last_ball_player();
  const MotionPlayer* lead = main ? motion_player_of(*main) : nullptr;
  if (due < 0 || !lead || lead->motion_id != kCornerLeadEnd || lead->frame < static_cast<float>(due)) return;
  set_motion(mp, queued, 0);
  reblend_motion(mp, 8);
}

// Kind 1: the lead loops while its countdown runs, then ends in 1437; the
// end motions hand the players back to their reaction's turn.
void goal_kick_actor(MatchPlayer* p) {
  player_motion_update(p);
  MotionPlayer* mp = motion_player_of(*p);
  if (!mp) return;
  if (mp->motion_id == kGoalKickLead) {
    const MotionRecord* r = motion_record(kGoalKickLead);
    std::uint8_t& countdown = reaction_countdown(p);
    if (countdown != 0 && motion_at_frame(mp, 2 * record_window_end_half(r) - 1)) {
      mp->frame = static_cast<float>(2 * record_window_start_half(r));
      if (countdown != kCountdownEndless) countdown = static_cast<std::uint8_t>(countdown - 1);
    } else if (countdown == 0 && mp->frame >= static_cast<float>(kGoalKickEndFrame)) {
      set_motion(mp, kGoalKickEnd, 0);
    }
    return;
  }
  if ((mp->motion_id == kGoalKickEnd || mp->motion_id == kGoalKickMate) && motion_finished(mp)) {
    settle_scene_motion(player_entry(p));
    p->sub_state = kReactTurn;
  }
}
}  // namespace

void restart_scene_actor_step(MatchPlayer* p) {
  switch (p->sub_state) {
    case kReactScenePlacing: placing_actor(p); return;
    case kReactScenePair: pair_actor(p); return;
    case kReactSceneGoalKick: goal_kick_actor(p); return;
    default: return;
  }
}

void situation_26_update() {
  switch (get_game_state(2)) {
    case 0: restart_scene_begin(); return;
    case 1: restart_scene_load(); return;
    case 2: restart_scene_play(); return;
    case 3: restart_scene_end(); return;
    default: return;
  }
}
