#include "match/setpieces/corner.h"

#include <cmath>

#include "core/fade.h"
#include "match/actions/shared/second_family_services.h"
#include "match/ai/decisions/pass_receiver_choice.h"
#include "match/ai/tactics/team_positions.h"
#include "match/core/action_codes.h"
#include "match/core/active_player_pair.h"
#include "match/core/ball.h"
#include "match/core/controlled_players.h"
#include "match/core/match_flow.h"
#include "match/core/match_frame.h"
#include "match/core/match_output.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/pitch.h"
#include "match/core/play_modes.h"
#include "match/core/match_setup.h"
#include "match/core/rule_event.h"
#include "match/core/sim_rate.h"
#include "match/core/team_data.h"
#include "match/motion/head_look.h"
#include "match/motion/match_pad_records.h"
#include "match/actions/kick/kick_figures.h"
#include "match/core/action_steps.h"
#include "match/motion/motion_contact.h"
#include "match/motion/motion_geometry.h"
#include "match/motion/motion_packs.h"
#include "match/motion/motion_player.h"
#include "match/motion/motion_table.h"
#include "match/motion/motion_step.h"
#include "match/core/net_cloth.h"
#include "match/setpieces/drill_parking.h"
#include "match/setpieces/free_kick.h"
#include "match/setpieces/referee_walk.h"
#include "match/setpieces/restart_situations.h"
#include "match/setpieces/restart_walk.h"
#include "match/setpieces/restart_walk_fields.h"
#include "match/setpieces/restarts.h"
#include "match/setpieces/set_piece_frame.h"
#include "match/setpieces/set_piece_kick.h"
#include "match/setpieces/set_piece_roles.h"

namespace {
std::uint8_t corner_taker_outfield(int side, std::uint8_t slot);

enum : std::uint8_t {
  kStepSetUp = 0,
  kStepWait = 1,
  kStepFade = 2,
  kStepShortageHook = 3,
  kStepShortage = 4,
  kStepLeaving = 5,
  kStepInjury = 8,
  kStepTakerPreparation = 9,
  kStepFastForward = 10,
  kStepReload = 11,
  kStepReloadPlaces = 12,
  kStepTakeSetUp = 13,
  kStepLive = 14,
};

enum : std::uint16_t { kSubStop = 0, kSubAtFlag = 1 };

constexpr std::uint8_t kJobCorner = 1;
constexpr float kCrowdRadius = 1280.0f;
// The kick direction is prepared toward this point on the line through the
// spots (x by the attacking side's sign).
constexpr float kAimPointX = 11417.0f;
// The taker's facing stands this far off the kick direction, and his aim
// this far from the touch line toward the middle.
constexpr std::int32_t kFacingOffset = 4096;
constexpr std::uint32_t kAimTurn = 3584;
constexpr std::uint32_t kSteerLimit = 3328;
constexpr std::int32_t kSteerStep = 64;
constexpr std::uint32_t kCrossButton = 0x2000;
constexpr std::uint32_t kShortButton = 0x4000;
// Held as the taker goes to kick, the box runners go in shallower.
constexpr std::uint32_t kVariantButton = 0x400;
// The computer crosses unless one roll in six and a short receiver.
constexpr std::int32_t kShortChance = 6;
constexpr std::int32_t kMinimumFastForwardSeconds = 3;
// The pre-corner scene: the last player on the ball playing its lead motion
// brings it on after the whistle; otherwise, once everyone stands ready, a
// roll by the taker's kick style (at most 10 in 100 with the plain style, 40
// with style 4) and, failing that, 30 in 100 for a taker with both trait
// bits.
constexpr std::uint16_t kSceneLead = 1165;
constexpr std::int32_t kScenePlainStyleRoll = 10, kSceneStyle4Roll = 40, kSceneTraitRoll = 30;
constexpr std::int32_t kSceneStyle4 = 4;
constexpr std::uint32_t kSceneTraits = 0x8000u | 0x10000u;
constexpr std::uint16_t kStandMotion = 447;

float side_sign(const MatchPlayer& p) { return (p.side & 1) == 0 ? 1.0f : -1.0f; }

// The taker: the side's own corner taker when he is on the pitch, else the
// side's outfield player nearest the flag.
void choose_taker() {
  MatchFlowValues& f = g_match_flow;
  const int side = is_player_id(f.restart_taker) ? side_of_id(f.restart_taker) : 0;
  float sx = f.restart_x, sz = f.restart_z;
  std::uint8_t id = designated_corner_taker(side, sz);
  if (id == kNoPlayer) id = nearest_outfield_player(side, sx, sz, kNoPlayer);
  f.restart_taker = id != kNoPlayer ? id : first_id_of_side(side);
  f.restart_second = kNoPlayer;
}

bool corner_ready() {
  return corner_spot_crowded() == 0 &&
         fast_forward_frames() > static_cast<std::uint32_t>(kMinimumFastForwardSeconds * g_sim_rate.sim_fps);
}

void set_up() {
  MatchFlowValues& f = g_match_flow;
  f.restart_kind = kRestartKindCorner;
  g_free_kick.corner_variant = 0;
  prepare_restart();
  choose_taker();
  if (MatchPlayer* t = restart_taker_or_null()) save_possession_of_team(t->team);
  match_output().keep_watched_shot();
  note_near_miss(kNearMissCornerReplay);
  place_players_for_corner();
  refresh_players_job(kJobCorner);
  wind_down_players();
  match_output().referee_cue(kRefereeCueRestart);
}

void taker_preparation() {
  restart_taker_preparation();
  if (MatchPlayer* t = restart_taker_or_null()) {
    t->action_param_a = set_piece_kick_style(t);
  }
}

void take_set_up() {
  MatchFlowValues& f = g_match_flow;
  set_match_overlays(1);
  place_players_for_corner();
  referee_restart_setup(1);
  clear_rule_event();
  g_ball_play.ball_owner = 0;
  for (int id = 1; id <= 22; ++id) restart_walk_fields::second_restart_mark(g_match_players.slots[id]) = 0;
  MatchPlayer* tp = restart_taker_or_null();
  if (!tp) return;
  MatchPlayer& t = *tp;
  if (g_match_settings.play_mode == kPlayModeDrills && g_match_settings.drill_kind == 0) {
    for (int id = 1; id <= 22; ++id) {
      MatchPlayer& p = g_match_players.slots[id];
      if (p.id != t.id && !player_enabled_for_drill(&p)) park_drill_player(&p);
    }
  }
  float bx = f.restart_x, bz = f.restart_z;
  restart_position(bx, bz, t.id);
  place_ball_at_rest(bx, bz);
  t.action_param_a = 0;
  const float o = side_sign(t);
  const std::uint16_t a = angle_to_point(bx, bz, o * kAimPointX, 0.0f);
  t.action_param_d = a;
  g_ball.m.direction = a;
  const int mirror = squad_player_of(t).foot & 1;
  const auto facing = static_cast<std::uint16_t>(mirror ? a + kFacingOffset : a - kFacingOffset);
  // Along the touch line toward the half-way line, turned toward straight
  // across the pitch.
  const std::uint16_t along = angle_to_point(bx, bz, 0.0f, bz);
  const std::uint16_t across = angle_to_point(bx, bz, bx, 0.0f);
  t.kick_aim_angle = static_cast<std::uint16_t>(turn_angle_toward(along, across, kAimTurn));
  t.action_state = kActCorner;
  t.sub_state = kSubAtFlag;
  place_taker_at_ball(&t, facing);
  t.receiver = kNoPlayer;
  for (MatchPlayer& p : g_match_players.slots) p.ball_angle = angle_to_point(p.x, p.z, g_ball.m.x, g_ball.m.z);
  place_near_post_player();
  request_net_reset();
  match_output().clear_replay_buffer();
  g_ball_play.frozen_landing_x = kNoPoint;
  match_output().hud_show_refresh();
  take_restart_controller_rows(&t);
  restart_camera();
  g_restart_wait.situation_frames = 0;
  match_output().referee_cue(kRefereeCueSetUp);
  set_game_state(2, kStepLive);
  match_output().hud_fade_end();
  release_pad_players_at_restart();
}

// The computer's choice at the flag, as virtual pad bits.
void cpu_corner_choice(MatchPlayer& t) {
  if (is_pad_controlled(&t)) return;
  if (g_restart_wait.situation_frames <= g_sim_rate.sim_fps * 3 / 2) return;
  scan_opponents_around_player(&t);
  if (match_random_below(kShortChance) != 0) {
    t.new_press_bits |= kCrossButton;
    return;
  }
  const std::uint8_t r = choose_pass_receiver(&t, g_ball.m.direction, 50, 0x4000);
  if (!is_player_id(r)) {
    t.new_press_bits |= kCrossButton;
    return;
  }
  t.receiver = r;
  g_match_flow.restart_second = r;
  t.new_press_bits |= kShortButton;
}

void at_flag_step(MatchPlayer& t) {
  MotionPlayer* mp = motion_player_of(t);
  if (mp) wrap_motion_end(mp);
  player_motion_step(&t);
  t.speed = 0;
  g_active_player_pair[t.side & 1].active = t.id;
  load_player_pad_input(&t);
  std::int32_t d = t.action_param_d;
  if (t.command_bits & 0x80) d += kSteerStep;
  if (t.command_bits & 0x20) d -= kSteerStep;
  const auto kept = static_cast<std::uint16_t>(turn_angle_toward(static_cast<std::uint16_t>(d), t.kick_aim_angle, kSteerLimit));
  t.action_param_d = kept;
  restart_walk_fields::power(t) = 0;
  if (!screen_fade_in_done()) return;
  g_restart_wait.situation_frames += 1;
  cpu_corner_choice(t);
  expire_input_prompt(&t);
  if (t.new_press_bits & (kCrossButton | kShortButton))
    g_free_kick.corner_variant = (t.command_bits & kVariantButton) != 0 ? 1 : 0;
  if (t.new_press_bits & kCrossButton) {
    t.action_flags = kKickClassIntoBox;
    t.action_state = kActFreeKick;
    t.sub_state = kSetPieceSubCommit;
  } else if (t.new_press_bits & kShortButton) {
    t.action_flags = kKickClassShort;
    restart_walk_fields::throw_kind(t) = 0;
    g_match_flow.restart_kind = kRestartKindTaken;
    t.action_state = kActFreeKick;
    t.sub_state = kSetPieceSubRunUpStart;
  }
}
}  // namespace

int corner_spot_crowded() {
  float sx = g_match_flow.restart_x, sz = g_match_flow.restart_z;
  const std::uint8_t taker = g_match_flow.restart_taker;
  if (is_player_id(taker)) restart_position(sx, sz, taker);
  for (int id = 1; id <= 22; ++id) {
    const MatchPlayer& p = g_match_players.slots[id];
    if (id == taker || !player_is_active(&p) || !squad_player_of(p).on_sheet || p.action_state == kActParked) continue;
    const bool same_quarter = (p.x >= 0.0f) == (sx >= 0.0f) && (p.z >= 0.0f) == (sz >= 0.0f);
    if (same_quarter && (std::fabs(p.x) >= kGoalLineX || std::fabs(p.z) >= kTouchLineZ)) return 1;
    const float dx = p.x - sx, dz = p.z - sz;
    if (dx * dx + dz * dz <= kCrowdRadius * kCrowdRadius) return 1;
  }
  return 0;
}

void place_players_for_corner() {
  choose_short_corner_player();
  assign_set_piece_roles(0, kRolesCorner);
  for (int id = 1; id <= 22; ++id) {
    MatchPlayer& p = g_match_players.slots[id];
    if (!player_enabled_for_drill(&p)) continue;
    set_player_job(&p, kJobCorner);
    update_restart_place(&p, 1);
  }
  place_restart_markers();
  place_corner_post_defenders();
}

namespace {
// The near-post point and the motion kind of the man who stands there.
constexpr float kNearPostX = 13441.0f, kNearPostZ = 939.0f;
constexpr int kNearPostMotionKind = 68;
// The frame of that motion at which his walk-in (state 26) moves him on.
constexpr std::int32_t kNearPostWalkInEnd = 140;
// His guard's aim offset is taken off this much.
constexpr std::int32_t kNearPostAimTrim = 64;
}  // namespace

void place_near_post_player() {
  std::uint8_t wide = 0, post = 0;
  corner_post_defenders(wide, post);
  if (!is_player_id(post)) return;
  MatchPlayer& b = player_by_id(post);
  const float sx = g_match_flow.restart_x, sz = g_match_flow.restart_z;
  const float nx = (sx < 0.0f ? -1.0f : 1.0f) * kNearPostX, nz = (sz < 0.0f ? -1.0f : 1.0f) * kNearPostZ;
  const std::uint16_t h = angle_to_point(b.x, b.z, b.x, sz);
  const bool same_sign = (sx < 0.0f) == (sz < 0.0f);
  const std::uint8_t mirror = same_sign ? 1 : 0;
  // The walk-in hands him on only at its frame 140: a pack whose motion of
  // the kind is shorter (or none loaded) would hold him there for good, so
  // he is then left where the set-up sent him.
  const std::uint16_t motion = motion_for_kind(kNearPostMotionKind);
  MotionPlayer* mp = motion_player_of(b);
  if (motion == kNoPackMotion || !mp || motion_length(motion) < kNearPostWalkInEnd) return;
  // Where his contact point lies at his place, for that facing.
  motion_contact_point(&b, motion, 0, h, mirror);
  const float cx = g_bone_world_position.x, cz = g_bone_world_position.z;
  set_motion(mp, motion, 0);
  mp->mirror = mirror;
  b.x = nx + (b.x - cx);
  b.z = nz + (b.z - cz);
  b.facing = b.move_angle = h;
  b.action_param_c = (b.z < 0.0f ? -1 : 1) * (shot_aim_offset(&b) - kNearPostAimTrim);
  b.action_state = kActPostGuard;
  b.sub_state = sub_code(PostGuardStep::kWalkIn);
}

void line_up_for_corner_scene() {
  place_players_for_corner();
  referee_restart_setup(1);
  const std::uint8_t second = g_match_flow.restart_second;
  for (int id = 1; id <= 22; ++id) {
    MatchPlayer& p = g_match_players.slots[id];
    if (!player_is_active(&p) || !squad_player_of(p).on_sheet || p.action_state == kActParked) continue;
    stand_at_target(p);
    p.restart_ready = 0;
    if (MotionPlayer* mp = motion_player_of(p)) set_motion(mp, kStandMotion, 0);
    p.sub_state = kSubEntry;
    p.action_state = p.id == second ? kActCorner : kActMoveToTarget;
  }
  place_near_post_player();
  request_net_reset();
}

// A value display request or a score-display update still waiting for the
// interface, or the match's scene block, refuses the scene. The draws come
// first, so the stream keeps its order whatever the interface is doing.
bool corner_scene_choice(MatchPlayer* taker) {
  const std::int32_t style = taker->action_param_a;
  bool chosen = false;
  if (style == 0) chosen = match_random_below(100) <= kScenePlainStyleRoll;
  else if (style == kSceneStyle4) chosen = match_random_below(100) <= kSceneStyle4Roll;
  if (!chosen)
    chosen = match_random_below(100) <= kSceneTraitRoll && (squad_player_of(*taker).trait_flags & kSceneTraits) == kSceneTraits;
  if (!chosen) return false;
  if (match_output().hud_value_pending() || match_output().score_display_pending() ||
      g_match_players.state.scene_block)
    return false;
  set_match_overlays(1);
  clear_touch_history();
  line_up_for_corner_scene();
  start_restart_scene();
  return true;
}

void corner_state(MatchPlayer* player) {
  MatchPlayer& t = *player;
  set_head_look_mode(&t, 1);
  switch (t.sub_state) {
    case kSubAtFlag: at_flag_step(t); break;
    default:
      t.speed = 0;
      t.action_state = kActMoveToTarget;
      t.sub_state = kSubEntry;
      break;
  }
}

void situation_4_update() {
  keep_taker_team_in_possession(get_game_state(2));
  const std::uint8_t step = restart_step_up_to(kStepLive);
  if (run_restart_check_steps(step, {kStepShortage, kStepShortageHook, kStepLeaving, kStepReload})) return;
  if (run_scene_restart_wait_steps(step, {kStepWait, kStepFade, kStepLeaving}, kSceneLead)) return;
  switch (step) {
    case kStepSetUp:
      set_up();
      set_game_state(2, kStepWait);
      return;
    case kStepTakerPreparation:
      taker_preparation();
      set_game_state(2, kStepFastForward);
      return;
    case kStepFastForward: {
      if (!fast_forward_walk_step(corner_ready, 0, kActCorner)) return;
      MatchPlayer* t = restart_taker_or_null();
      if (!t || !corner_scene_choice(t)) set_game_state(2, kStepTakeSetUp);
      return;
    }
    case kStepReload:
    case kStepReloadPlaces:
      if (!restart_reload_step()) return;
      choose_taker();
      place_players_for_corner();
      set_game_state(2, kStepTakerPreparation);
      return;
    case kStepTakeSetUp: take_set_up(); return;
    case kStepLive: set_piece_live_step(); return;
    default: return;
  }
}

namespace {
std::uint8_t corner_taker_outfield(int side, std::uint8_t slot) {
  const std::uint8_t first = first_id_of_side(side);
  for (int k = 1; k < kPlayersPerSide; ++k) {
    const MatchPlayer& p = player_by_id(static_cast<std::uint8_t>(first + k));
    if (player_is_active(&p) && p.squad_slot == slot) return p.id;
  }
  return kNoPlayer;
}
}  // namespace

int corner_taker_kind(int side, float spot_z) { return ((side & 1) == 0 ? spot_z : -spot_z) > 0.0f ? 1 : 0; }

std::uint8_t designated_corner_taker(int side, float spot_z) {
  const MatchPlayer& first = player_by_id(first_id_of_side(side));
  const TeamSheet& sheet = g_team_data.sheets[first.team & 1];
  return corner_taker_outfield(side, sheet.takers[corner_taker_kind(side, spot_z)]);
}
