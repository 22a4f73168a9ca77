/*
 * Moves the referee, who is player record 0, through a sub-state machine: he walks to a place,
 * stops, turns to the play and sets off again once the place has drifted too far from him. The
 * place and the angle he faces come from one function that switches on the current situation, and
 * the set-up, the walk and the turning step all call it. At a restart the set-up can put him
 * straight on his place, where he is held until open play. For the referee's own restart he holds
 * the ball, drops it and starts play himself. The last function registers this state and the
 * set-piece action states in the handler tables.
 */
#include "match/setpieces/referee_walk.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "match/actions/carry/ball_carry.h"
#include "match/actions/contest/shuffle_step.h"
#include "match/actions/off_ball/walking.h"
#include "match/actions/shared/action_local.h"
#include "match/actions/shared/action_states.h"
#include "match/actions/shared/player_geometry.h"
#include "match/actions/shared/player_predicates.h"
#include "match/actions/shared/stopping.h"
#include "match/ai/tactics/team_positions.h"
#include "match/core/action_codes.h"
#include "match/core/ball.h"
#include "match/core/match_flow.h"
#include "match/core/match_frame.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/pitch.h"
#include "match/core/referee_model.h"
#include "match/core/rule_event.h"
#include "match/core/sim_rate.h"
#include "match/motion/head_look.h"
#include "match/motion/motion_geometry.h"
#include "match/motion/motion_player.h"
#include "match/motion/motion_table.h"
#include "match/setpieces/drill_parking.h"
#include "match/setpieces/referee_fields.h"
#include "match/setpieces/restart_positions.h"
#include "match/setpieces/restart_walk.h"
#include "match/setpieces/throw_in.h"
#include "match/setpieces/corner.h"
#include "match/setpieces/goal_kick.h"
#include "match/setpieces/free_kick_wall.h"
#include "match/setpieces/penalty.h"
#include "match/setpieces/set_piece_kick.h"
#include "match/setpieces/restarts.h"
#include "match/setpieces/free_kick.h"
#include "match/setpieces/situation_handlers.h"
#include "match/setpieces/set_piece_frame.h"
#include "match/setpieces/dropped_ball.h"
#include "match/setpieces/run_in.h"
#include "match/motion/motion_packs.h"
#include "match/motion/motion_step.h"
#include "match/core/loose_ball.h"

using namespace referee_fields;

namespace {

// Sub-states of action state 224.
enum : std::uint16_t {
  // The usual round is 16, 48, 49 and back to 16. Sub-states 50 and 52 lead into 16 as well, while
  // 53 goes through 54 first.
  kSubWaitForBall = 0,
  kSubWalk = 16,
  kSubStop = 48,
  kSubTurnToPlay = 49,
  kSubHeld = 50,
  // The kick-off's signal: he turns with it, then walks to his place.
  kSubKickOffSignal = 52,
  // The referee's restart (situation 28): the drop, then the wait for the
  // ball's first bounce.
  kSubDropBall = 53,
  kSubBallDropped = 54,
};

// Gaits of the walk to the place.
enum : std::uint8_t { kGaitRun = 0, kGaitSprint = 3, kGaitSteer = 4, kGaitWalkStop = 6, kGaitWalkTurn = 8, kGaitStep = 10 };

constexpr std::uint8_t kSituationReferee = 28;
constexpr std::uint8_t kSituationOffsideFlag = 23;
constexpr std::uint8_t kSituationOffsideFlagShort = 27;
constexpr std::uint8_t kSituationScene22 = 22;

// Angles are 16-bit with 65536 to the full turn, so 0xC000 is three quarters of a turn.
constexpr std::uint16_t kFaceMinusZ = 0xC000;
// The referee's drop-ball motion (a kind of his restart's motion set) and
// the lift the ball leaves his hands with.
constexpr int kDropBallKind = 5;
constexpr std::int32_t kDropLoft = -8;
// His place at the kick-off, a goal and a player's return; at the end of a
// period.
constexpr float kKickOffPlaceZ = -2560.0f;
constexpr float kPeriodEndPlaceZ = 10265.0f;
// The corner of the middle he keeps to in open play, and the diagonal he
// follows play on: z = (x + box line) x slope + box half width.
constexpr float kFollowLimitX = 6681.0f;
constexpr float kDiagonalSlope = -0.55838114f;
constexpr std::int32_t kFollowBeyond = 2048;
constexpr float kFollowSideStep = 1280.0f;
constexpr float kKeeperFollowOffset = 768.0f;

constexpr std::int32_t kArrived = 256;
constexpr std::int32_t kFastWalk = 4095;
constexpr std::uint32_t kTargetSwing = 103;
constexpr std::int32_t kNearPlace = 1023;
constexpr std::int32_t kRunPlace = 2047;
constexpr std::int32_t kRunOnPlace = 1024;
// Kept squared so that it compares with ball_dist_sq without a square root.
constexpr std::uint32_t kNearBallSq = 1536u * 1536u;
constexpr std::int32_t kSprintSpeed = 6400;
constexpr std::int32_t kSteerSpeed = 5376;
constexpr std::int32_t kRunCap = 7342;
constexpr std::uint16_t kWalkMotion = 701;
constexpr std::uint16_t kFoulWalkFar = 692;
constexpr std::uint16_t kFoulWalkNear = 705;

std::uint8_t situation() { return get_game_state(1); }
bool open_play() { return situation() == kSituationOpenPlay; }
float sign_of(float v) { return v < 0.0f ? -1.0f : 1.0f; }

// The restart spot of the focus player.
void focus_spot(float& x, float& z) {
  // The stored restart point serves when there is no valid focus player; otherwise
  // restart_position replaces it.
  x = g_match_flow.restart_x;
  z = g_match_flow.restart_z;
  if (is_player_id(g_match_flow.restart_taker)) restart_position(x, z, g_match_flow.restart_taker);
}

// Gives -1 for a taker of side 1 and +1 for side 0, and also +1 when there is no valid taker.
float taker_sign() {
  const std::uint8_t t = g_match_flow.restart_taker;
  return is_player_id(t) && player_by_id(t).side != 0 ? -1.0f : 1.0f;
}

void set_place(MatchPlayer& r, float x, float z) {
  r.target_x = x;
  r.target_z = z;
}

void aim_at_spot(MatchPlayer& r, float sx, float sz) { aim(r) = angle_to_point(r.target_x, r.target_z, sx, sz); }

// Places him by the line from the ball to the goal the taker attacks, on the side of that line
// away from the taker's facing, so that he does not stand in the kick's way. In the taker's own
// half he goes far up the pitch; in the attacking half he stands close to the ball and to one
// side.
void free_kick_place(MatchPlayer& r, float sx, float sz) {
  const float s = taker_sign();
  const std::uint8_t t = g_match_flow.restart_taker;
  // The taker faces along his guide direction at the ball.
  const std::uint16_t guide = is_player_id(t) ? player_by_id(t).facing : 0;
  const std::uint16_t o = angle_to_point(sx, sz, s * kGoalLineX, 0.0f);
  float tx, tz;
  if (s * sx <= 0.0f) {
    // The unsigned difference tells which side of the facing the goal line lies on. With o = 1000
    // and guide = 0 it is 1000, so the angle becomes 2024; with o = 0 and guide = 1000 it wraps to
    // 64536 and 1024 is subtracted. Either way he moves further from the facing, by about 5.6
    // degrees.
    const std::uint16_t t16 = static_cast<std::uint16_t>(static_cast<std::uint16_t>(o - guide) < 32769u ? o + 1024 : o - 1024);
    tx = sx + static_cast<float>(dir_step_x(t16, 6400));
    tz = sz + static_cast<float>(dir_step_z(t16, 6400));
  } else {
    const float px = sx + static_cast<float>(dir_step_x(o, 1792));
    const float pz = sz + static_cast<float>(dir_step_z(o, 1792));
    // Subtracting 0x4000 and 0x8000 together equals adding 0x4000 in 16 bits. The result is a
    // quarter turn to one side or the other of the goal line, again away from the taker's facing.
    const std::uint16_t v = static_cast<std::uint16_t>(
        o - 0x4000 - (static_cast<std::uint16_t>(o - guide) < 32769u ? 0x8000 : 0));
    const std::int32_t w = s * 7705.0f <= sx ? 2048 : 1536;
    tx = px + static_cast<float>(dir_step_x(v, w));
    tz = pz + static_cast<float>(dir_step_z(v, w));
  }
  set_place(r, tx, tz);
  std::uint16_t a = angle_to_point(tx, tz, sx, sz);
  // When the taker's facing lies up to half a turn ahead of the direction to the ball, he looks
  // about 14 degrees toward it; otherwise he faces the ball exactly.
  if (static_cast<std::uint16_t>(guide - a) < 32769u) a = static_cast<std::uint16_t>(a + 2560);
  aim(r) = a;
}

void throw_in_referee_place(MatchPlayer& r, float sx, float sz) {
  const float s = taker_sign();
  float x;
  // Up to 768 inside the attacking half he stands ahead of the throw by 2048 plus a tenth of the
  // spot's distance from halfway. For s = 1 and sx = -5000 that is -5000 + 500 + 2048 = -2452.
  // Further up he stands 1280 behind it, so 6000 gives 4720.
  if (s * sx <= 768.0f) x = sx + s * (static_cast<float>(std::abs(static_cast<std::int32_t>(sx)) / 10) + 2048.0f);
  else x = sx - s * 1280.0f;
  float z = sign_of(sz) * 4520.0f;
  // Near the attacked goal he stops at 8217 and comes further infield: for s = 1 a throw at 10000
  // gives 8720, which is cut to 8217 with z at 2344 instead of 4520.
  if (s * x >= 8217.0f) {
    x = s * 8217.0f;
    z = sign_of(sz) * 2344.0f;
  }
  set_place(r, x, z);
  aim_at_spot(r, sx, sz);
}

// The follow point of open play.
void follow_point(const MatchPlayer& r, float& x, float& z) {
  const MatchBall& b = g_ball;
  const BallPlayState& play = g_ball_play;
  // The look-ahead follows the simulation rate but is capped at the last entry of the prediction
  // arrays, so the index stays inside them.
  const int ahead = std::min<int>(scaled_frames(10), kPredictionFrames - 1);
  if (action_local::keeper_possession()) {
    // With the ball in a keeper's possession he makes for the other half: a ball at x = -12000, z
    // = 500 gives the point (768, 768).
    x = -sign_of(b.m.x) * kKeeperFollowOffset;
    z = sign_of(b.m.z) * kKeeperFollowOffset;
  } else if (b.state == kBallSetPieceKick && g_rule_event.bounce_count > 1) {
    x = b.prediction.x[ahead];
    z = b.prediction.z[ahead];
  } else if (play.landing_point_x == kNoPoint) {
    const std::uint16_t to_ball = angle_to_point(r.x, r.z, b.m.x, b.m.z);
    // A moving ball that is not running away from him is followed at its predicted place. One that
    // runs away from him, or lies still, is followed where it is now.
    if (b.m.speed != 0 && angle_gap(b.m.direction, to_ball) > 67) {
      x = b.prediction.x[ahead];
      z = b.prediction.z[ahead];
    } else {
      x = b.m.x;
      z = b.m.z;
    }
  } else {
    x = static_cast<float>(play.landing_point_x);
    z = static_cast<float>(play.landing_point_z);
  }
}

// Finds the x he should have from the play and reads z off the diagonal, then corrects z so that
// he does not run across the play. Finally both are clamped to the middle region.
void diagonal_place(MatchPlayer& r) {
  float px, pz;
  follow_point(r, px, pz);
  const std::uint16_t g = angle_to_point(r.x, r.z, px, pz);
  std::uint16_t l = static_cast<std::uint16_t>(g - 0x8000);
  // The default is 2048 short of the follow point, on his own side. If the ball is heading away
  // from him and he is more than 511 off in z, he goes to the far side of the point instead.
  if (angle_gap(l, g_ball.m.direction) > 95 && std::fabs(r.z - pz) > 511.0f) l = g;
  const float x = px + static_cast<float>(dir_step_x(l, kFollowBeyond));
  // At x = -kBoxLineX the line gives z = kBoxHalfWidth, and each further 1000 units of x lower it
  // by about 558.
  float z = (x + kBoxLineX) * kDiagonalSlope + kBoxHalfWidth;
  // If the play lies between him and the diagonal, he stays 1280 to his own side of it. With his z
  // at -2000, the diagonal at 3000 and the play at 0, z becomes -1280.
  if (pz > std::min(r.z, z) && pz < std::max(r.z, z)) z = r.z < z ? pz - kFollowSideStep : pz + kFollowSideStep;
  set_place(r, std::clamp(x, -kFollowLimitX, kFollowLimitX), std::clamp(z, -kBoxHalfWidth, kBoxHalfWidth));
}

// On a frame of its own the distance to the place, in whole units.
std::int32_t distance_to(const MatchPlayer& r, float tx, float tz) {
  const double dx = static_cast<std::int32_t>(tx) - static_cast<std::int32_t>(r.x);
  const double dz = static_cast<std::int32_t>(tz) - static_cast<std::int32_t>(r.z);
  return static_cast<std::int32_t>(std::sqrt(dx * dx + dz * dz));
}

// Each point of speed_cap takes 12 off the gait's speed: a cap of 10 turns 6400 into 6280.
std::int32_t handicap(const MatchPlayer& r) { return 12 * r.speed_cap; }

// The shoot-out and the offside stoppage leave the head-look mode as it was; the other situations
// set it on every call.
void look_by_situation(MatchPlayer& r) {
  switch (situation()) {
    case kSituationFoul: set_head_look_mode(&r, 2); return;
    case kSituationShootout:
    case kSituationOffside: return;
    case kSituationPeriodEnd:
    case kSituationScene22:
    case kSituationOffsideFlag:
    case kSituationReferee: set_head_look_mode(&r, 0); return;
    default: set_head_look_mode(&r, 1); return;
  }
}

// Picks a gait from the distance d, the angle g to the place and the angle f to the ball, and sets
// a timer that holds the choice while it is not zero. Some branches depend on the gait already in
// use, which stops him from switching back and forth near a limit.
void choose_gait(MatchPlayer& r, std::int32_t d, std::uint16_t g, std::uint16_t f) {
  const std::int32_t st7 = scaled_frames(7);
  std::uint8_t& k = gait(r);
  // Close to his place he walks up and stops, or takes a step if he is not yet facing it. A ball
  // nearer than 1536 keeps him out of this branch unless he is already walking to a stop.
  if (d <= kNearPlace && (k == kGaitWalkStop || r.ball_dist_sq >= kNearBallSq)) {
    k = angle_gap(r.facing, g) <= 25 ? kGaitWalkStop : kGaitStep;
    r.wait_timer = static_cast<std::uint8_t>(4 * st7);
    return;
  }
  r.wait_timer = static_cast<std::uint8_t>(2 * st7);
  const std::uint32_t turn = angle_distance(r.facing, r.move_angle);
  if (turn < 0x6000) {
    // Running starts above 2047 but goes on down to 1024: at 1500 a running referee keeps running,
    // while one in another gait does not start.
    if (d > kRunPlace) k = kGaitRun;
    else if (k == kGaitRun && d > kRunOnPlace) k = kGaitRun;
    else if (angle_gap(g, f) >= 96) k = kGaitSprint;
    else if (angle_gap(g, f) > 48) k = kGaitSteer;
    else if (angle_gap(g, r.facing) > 32) k = kGaitSteer;
    else k = kGaitWalkTurn;
  } else if (turn > 0x6FFF || k != kGaitSteer) {
    // From 0x6000 to 0x6FFF a steering referee keeps steering and this line is passed over. Above
    // that, or from another gait, he sprints.
    k = kGaitSprint;
  }
}

void move_by_gait(MatchPlayer& r, std::int32_t d, std::uint16_t g, std::uint16_t f) {
  switch (gait(r)) {
    case kGaitRun:
    case kGaitSprint: sprint_toward_angle(&r, g, f, kSprintSpeed - handicap(r), d); return;
    case kGaitSteer: steer_player_motion(&r, g, f, kSteerSpeed - handicap(r), d); return;
    case kGaitWalkStop: walk_to_point_and_stop(&r, g, f); return;
    case kGaitStep: shuffle_step(&r, g, f); return;
    // The remaining gait, the walk with a turn, ends here.
    default: walk_to_point_turn(&r, g, kWalkMotion); return;
  }
}

// Refreshes the place, then either ends the walk or takes one frame's movement toward it. The old
// target is kept from before the refresh, so that a sudden change of direction can be noticed.
void walk_step(MatchPlayer& r) {
  const float old_x = r.target_x, old_z = r.target_z;
  referee_restart_target(&r, 0);
  const float tx = std::trunc(r.target_x), tz = std::trunc(r.target_z);
  const std::int32_t d = distance_to(r, tx, tz);
  const std::uint16_t g = angle_to_point(r.x, r.z, tx, tz);
  const std::uint16_t g_old = angle_to_point(r.x, r.z, old_x, old_z);
  // He stops on arrival, within 256, and also when he is moving fast and the new target swings too
  // far from the old one. In the second case the turning step sends him off again if the place is
  // still distant.
  if (d < kArrived || (r.speed > kFastWalk && angle_gap(g, g_old) > kTargetSwing)) {
    gait(r) = kGaitRun;
    // Zero makes the next walk choose its gait at once instead of holding an old one.
    r.wait_timer = 0;
    turn_and_stop_motion(&r, open_play() ? r.ball_angle : r.facing);
    r.sub_state = kSubStop;
    return;
  }
  const std::uint8_t s = situation();
  if (s == kSituationThrowIn || s == kSituationFoul || s == kSituationPeriodEnd) {
    // At a throw-in or foul the motion depends on distance: 1500 uses the far walk, 1000 the near
    // one, and 768 or less the plain walk. The end of a period uses the plain walk at any
    // distance.
    if (s != kSituationPeriodEnd && d > 768) walk_to_point_turn(&r, g, d > 1280 ? kFoulWalkFar : kFoulWalkNear);
    else walk_toward_point(&r, g);
    return;
  }
  const std::uint16_t f = r.ball_angle;
  // The movement still runs on every frame; the timer delays just the next choice of gait.
  if (r.wait_timer == 0) choose_gait(r, d, g, f);
  move_by_gait(r, d, g, f);
}

// Turns him on the spot, toward the ball in open play and toward his place otherwise, until his
// place is further off than an allowed distance. Then he walks again.
void turn_to_play_step(MatchPlayer& r, MotionPlayer* mp) {
  wrap_motion_end(mp);
  referee_restart_target(&r, 0);
  const std::uint16_t to_target = angle_to_point(r.x, r.z, r.target_x, r.target_z);
  turn_in_place_walk(&r, open_play() ? angle_to_point(r.x, r.z, g_ball.m.x, g_ball.m.z) : to_target);
  const std::uint32_t along = angle_distance(angle_to_point(r.x, r.z, g_ball.m.x, g_ball.m.z), g_ball.m.direction);
  // The allowed distance shrinks as the ball turns toward him: 768 when it runs straight away from
  // him, 512 when it runs across, and 256 when it comes right at him.
  const std::int64_t f = static_cast<std::int64_t>((0x8000 - static_cast<std::int32_t>(along)) / 64 + 256);
  const std::int64_t dx = static_cast<std::int32_t>(r.target_x) - static_cast<std::int32_t>(r.x);
  const std::int64_t dz = static_cast<std::int32_t>(r.target_z) - static_cast<std::int32_t>(r.z);
  if (dx * dx + dz * dz > f * f) {
    r.wait_timer = 0;
    r.sub_state = kSubWalk;
  }
}

void held_step(MatchPlayer& r) {
  // His position is written back on every held frame, so a push from elsewhere does not move him.
  // The held place must therefore be set before this sub-state is entered.
  r.x = static_cast<float>(held_x(r));
  r.z = static_cast<float>(held_z(r));
  const std::uint8_t kind = g_match_flow.restart_kind;
  // A free kick with its mode still active holds him even in open play. The referee's restart is
  // not released here either; it leaves through the drop sub-states.
  if (kind == kRestartKindFreeKick && free_kick_mode_active()) return;
  if (kind == kRestartKindReferee || !open_play()) return;
  r.wait_timer = 0;
  r.sub_state = kSubWalk;
}
// The referee's restart: he holds the ball in his drop motion, frozen,
// until the taker's press starts it.
void take_ball_for_drop(MatchPlayer& r, MotionPlayer& mp) {
  const std::uint16_t drop = motion_for_kind(kDropBallKind);
  // Without a loaded drop motion he stands, and the drop step then releases the ball on its first
  // call.
  set_motion(&mp, drop == kNoPackMotion ? kStandingMotion : drop, 0);
  mp.mirror = 0;
  mp.rate = 0.0f;
  end_motion_blend(&mp);
  // The timer is a byte: at 60 frames a second two seconds are 120, and the product would wrap
  // from 128 frames a second upward.
  r.wait_timer = static_cast<std::uint8_t>(2 * g_sim_rate.sim_fps);
  aim(r) = kFaceMinusZ;
  g_ball.m.speed = 0;
  g_ball_play.ball_owner = 0;
}

// Sub-state 53: the drop at the motion's key frame (at its end, or at once,
// when the drop motion is not loaded).
void drop_ball_step(MatchPlayer& r, MotionPlayer* mp) {
  player_motion_step(&r);
  const bool drop_motion = kind_for_motion(mp->motion_id) == kDropBallKind;
  if (drop_motion && !motion_at_key_frame(mp) && !motion_finished(mp)) return;
  const std::uint8_t t = g_match_flow.restart_taker;
  // What is left of the ball's vertical speed and spin is cleared before the launch, which gives
  // it no forward speed.
  g_ball.m.vertical_speed = 0.0f;
  g_ball.m.spin = 0;
  launch_ball(&r, is_player_id(t) ? player_by_id(t).attack_angle : 0, 0, kDropLoft, 0);
  set_ball_contact_part(&r);
  g_ball.hold_frames = static_cast<std::uint8_t>(scaled_frames(7));
  set_ball_state(kBallWalkedToSpot);
  hold_ball_landing_point();
  // The taker becomes the ball's owner, or nobody does if his id is not valid.
  g_ball_play.ball_owner = is_player_id(t) ? t : 0;
  r.sub_state = kSubBallDropped;
}

// Play runs once the dropped ball comes up off the ground (or lies still,
// should it not bounce).
void wait_for_bounce(MatchPlayer& r, MotionPlayer* mp) {
  player_motion_step(&r);
  if (situation() == kSituationReferee &&
      (g_ball.m.vertical_speed < 0.0f || g_ball.m.flight_state != kBallInFlight)) {
    begin_restart();
    g_set_piece_frame.snapshot_ready = 1;
    g_loose_ball.frames_since_touch = static_cast<float>(scaled_frames(19));
  }
  if (motion_finished(mp)) play_next_motion(mp);
  // The situation is read again here because begin_restart may just have changed it, in which case
  // he walks off in the same call.
  if (situation() != kSituationReferee) {
    r.wait_timer = 0;
    r.sub_state = kSubWalk;
  }
}
}  // namespace

// Writes his target, and in most situations the angle he is to face. Period end and open play
// leave the angle alone. Calling it repeatedly is expected: the walk does so each frame, and a
// foul's place is worked out anew from where he stands.
void referee_restart_target(MatchPlayer* referee, int force) {
  MatchPlayer& r = *referee;
  float sx = 0.0f, sz = 0.0f;
  switch (situation()) {
    case kSituationKickOff:
    case kSituationGoal:
    case kSituationReturning:
      set_place(r, 0.0f, kKickOffPlaceZ);
      aim(r) = kFaceMinusZ;
      return;
    case kSituationFreeKick:
      focus_spot(sx, sz);
      free_kick_place(r, sx, sz);
      return;
    case kSituationThrowIn:
      focus_spot(sx, sz);
      throw_in_referee_place(r, sx, sz);
      return;
    case kSituationCorner:
    case kSituationCornerScene:
      focus_spot(sx, sz);
      // At a corner he stands toward the ball's end but on the opposite side of the pitch.
      set_place(r, sign_of(sx) * kFollowLimitX, -sign_of(sz) * 2600.0f);
      aim_at_spot(r, sx, sz);
      return;
    case kSituationFoul: {
      // 768 units short of the spot on his side of it.
      sx = g_match_flow.restart_x;
      sz = g_match_flow.restart_z;
      const std::uint16_t back = static_cast<std::uint16_t>(angle_to_point(r.x, r.z, sx, sz) + 0x8000);
      set_place(r, sx + static_cast<float>(dir_step_x(back, 768)), sz + static_cast<float>(dir_step_z(back, 768)));
      aim_at_spot(r, sx, sz);
      return;
    }
    case kSituationShootout:
    case kSituationPenalty:
      focus_spot(sx, sz);
      // Both coordinates follow the sign of the spot's x, so the two ends mirror each other
      // through the centre: (10777, -2216) and (-10777, 2216).
      set_place(r, sign_of(sx) * 10777.0f, -sign_of(sx) * 2216.0f);
      aim_at_spot(r, sx, sz);
      return;
    case kSituationGoalKick:
    case kSituationOffside:
    case kSituationOffsideFlag:
    case kSituationOffsideFlagShort:
      focus_spot(sx, sz);
      // He waits in the half away from the spot, on the same side of the pitch.
      set_place(r, -sign_of(sx) * 2816.0f, sign_of(sz) * 1704.0f);
      aim_at_spot(r, sx, sz);
      return;
    case kSituationPeriodEnd: set_place(r, 0.0f, kPeriodEndPlaceZ); return;
    case kSituationReferee:
      focus_spot(sx, sz);
      set_place(r, sx, sz - 384.0f);
      aim(r) = kFaceMinusZ;
      return;
    default: {
      // Open play: on his schedule turn only.
      const std::uint32_t turn = static_cast<std::uint32_t>(std::max<std::int32_t>(scaled_frames(22), 1));
      // With a turn of 22 frames and id 0 the place is renewed on frames 0, 22, 44 and so on;
      // between them the old target stands. The lower limit of 1 prevents a division by zero, and
      // force skips the schedule.
      if (!force && r.id % turn != g_match_frame.frame_counter % turn) return;
      diagonal_place(r);
      return;
    }
  }
}

// Clears his walk and marking state and recomputes his place. With put_in_place he is also moved
// there and held; without it his position and action state stay as they are. Without a motion
// player it ends after the clearing.
void referee_restart_setup(int put_in_place) {
  MatchPlayer& r = g_match_players.slots[0];
  walk_counter(r) = 0;
  r.wait_timer = 0;
  marking(r) = kNoPlayer;
  set_player_job(&r, kRefereeJob);
  MotionPlayer* mp = motion_player_of(r);
  if (!mp) return;
  if (referee_in_use()) {
    mp->active = 1;
    // Forced, so that open play also yields a target now instead of on a later scheduled frame.
    referee_restart_target(&r, 1);
    if (put_in_place) {
      r.x = r.target_x;
      r.z = r.target_z;
      r.y = 0.0f;
      // The held step copies these back into his position on each frame, so they must match the
      // new place before he enters it.
      held_x(r) = static_cast<std::int32_t>(r.target_x);
      held_z(r) = static_cast<std::int32_t>(r.target_z);
      r.facing = aim(r);
      r.move_angle = aim(r);
      r.speed = 0;
      if (situation() == kSituationReferee) {
        take_ball_for_drop(r, *mp);
      } else {
        set_motion(mp, kStandingMotion, 0);
        end_motion_blend(mp);
      }
      r.action_state = kActRefereeWalkToRestart;
      r.sub_state = kSubHeld;
    }
  } else {
    mp->active = 0;
    set_motion(mp, kStandingMotion, 0);
  }
  // The figure and the referee model both follow the active flag, so a match without a referee
  // hides them.
  mp->model_visible = mp->active;
  show_referee_model(mp->active != 0);
}

namespace {

// The kick-off signal's turn: the motion's turn step each frame (the
// signal's mirror is set toward the taker's attack), and once the motion has
// played, the next one, a three-second wait and the walk to his place.
void kick_off_signal_step(MatchPlayer& r, MotionPlayer* mp) {
  const std::int32_t turn = static_cast<std::int32_t>(r.turn_step) * (mp->mirror ? 1 : -1);
  r.facing = static_cast<std::uint16_t>(r.facing + turn);
  if (!motion_finished(mp)) return;
  play_next_motion(mp);
  // While this timer is not zero the walk keeps the gait it already has. As a byte it holds three
  // seconds up to 85 frames a second.
  r.wait_timer = static_cast<std::uint8_t>(3 * g_sim_rate.sim_fps);
  referee_restart_target(&r, 1);
  r.sub_state = kSubWalk;
}

}  // namespace

// Runs one frame of his state. The ball geometry is refreshed first, since the walk and the choice
// of gait read his angle and distance to the ball.
void walk_to_restart_state(MatchPlayer* referee) {
  MatchPlayer& r = *referee;
  MotionPlayer* mp = motion_player_of(r);
  if (!mp) return;
  update_player_ball_geometry(&r, 0);
  look_by_situation(r);
  // Remembered so that a change of motion in any sub-state gets its blend at one point, after the
  // switch.
  const MotionId before = mp->motion_id;
  switch (r.sub_state) {
    case kSubWaitForBall:
      wrap_motion_end(mp);
      r.top_speed = kRunCap - 16 * r.speed_cap;
      r.speed = 0;
      // He stands until the ball's flight state is no longer 0, then starts walking with a fresh
      // choice of gait.
      if (g_ball.m.flight_state != 0) {
        r.wait_timer = 0;
        r.sub_state = kSubWalk;
      }
      break;
    case kSubWalk: walk_step(r); break;
    case kSubStop:
      if (stop_player_motion(&r, 0)) {
        r.wait_timer = static_cast<std::uint8_t>(2 * scaled_frames(7));
        r.sub_state = kSubTurnToPlay;
      }
      break;
    case kSubTurnToPlay: turn_to_play_step(r, mp); break;
    case kSubHeld: held_step(r); break;
    case kSubKickOffSignal: kick_off_signal_step(r, mp); break;
    case kSubDropBall: drop_ball_step(r, mp); break;
    case kSubBallDropped: wait_for_bounce(r, mp); break;
    default: break;
  }
  if (mp->motion_id != before) reblend_motion(mp, 8);
}

// Stores plain function pointers, so a second call writes the same values again. A new set-piece
// action state needs its entry here as well.
void install_referee_walk() {
  g_referee_walk_handler = walk_to_restart_state;
  g_set_piece_state_handlers.kick_off = kick_off_state;
  g_set_piece_state_handlers.throw_in = throw_in_state;
  g_set_piece_state_handlers.walk_to_restart = walk_to_restart_positions;
  g_set_piece_state_handlers.parked = drill_parked_state;
  g_set_piece_state_handlers.goal_kick = goal_kick_state;
  g_set_piece_state_handlers.corner = corner_state;
  g_set_piece_state_handlers.set_piece_kick = set_piece_kick_state;
  g_set_piece_state_handlers.wall = player_state_53_update;
  g_set_piece_state_handlers.penalty_bystander = penalty_bystander_state;
  g_set_piece_state_handlers.run_in = player_state_21_update;
  g_set_piece_state_handlers.referee_restart = referee_restart_state;
  g_set_piece_state_handlers.pad_restart_input = pad_restart_input;
}
