// One physics step of the ball: flight with gravity, spin lift, wind and
// curl; bounces that trade horizontal speed, spin and rebound; rolling with
// friction and drag; and the ball held by a player. The same step moves the
// live ball (simulation flag 0) and the prediction's copy (flag 1); only the
// live ball touches the model, the landing point, the camera cue and the
// rule-event bounce count, and only the live ball hops on the grass (a draw
// from the match random stream).
//
// The arithmetic is binding: integer divisions truncate toward zero, every
// float stored into an integer field is truncated, and the products marked
// 32-bit are formed as wrapping signed 32-bit integers before they become
// floats. The step works on single-precision floats throughout.
#include <cmath>
#include <cstdlib>

#include "match/core/match_shorthands.h"
#include "match/core/action_codes.h"
#include "match/core/ball.h"
#include "match/core/environment.h"
#include "match/core/goal_net.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/pitch_condition.h"
#include "match/core/rule_event.h"
#include "match/core/sim_rate.h"
#include "graphics/data/skeleton_post.h"
#include "match/motion/motion_contact.h"
#include "match/motion/motion_player.h"
#include "platform/d3dx8.h"
#include "platform/math_constants.h"

namespace {
// y grows downward, so the wind acts on a ball whose y is below -64, that is, higher up.
constexpr float kWindHeight = -64.0f;
constexpr float kGravity = 188.0f;
constexpr std::int32_t kHardImpact = 6016;
constexpr std::int32_t kSteepRebound = 9024;
constexpr std::int32_t kFastDrag = 22528;
constexpr std::int32_t kMinRollSpeed = 256;

// Signed 32-bit product with wrap-around.
std::int32_t mul32(std::int32_t a, std::int32_t b) {
  // Multiplying as unsigned gives a defined wrap where signed overflow would not: 50000 x 50000
  // becomes -1794967296.
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) * static_cast<std::uint32_t>(b));
}

using match_shorthands::trunc_i;

// The model's tilt for a curling ball, from its curl quotient q = 240000 / curl.
std::int32_t curl_tilt(const BallMotion& b, std::int32_t q) {
  // The tilt is 2q, held at 15000 when it would be larger or there is no spin: curl 60 gives q
  // 4000 and tilt 8000, curl 20 gives q 12000 and tilt 15000. Curl side 0 and positive spin each
  // flip the sign, so together they cancel.
  std::int32_t tilt = b.spin == 0 || 2 * q > 15000 ? 15000 : 2 * q;
  if (b.curl_side == 0) tilt = -tilt;
  if (b.spin > 0) tilt = -tilt;
  return tilt;
}

void spin_live_model(const BallMotion& b) {
  std::int32_t tilt = 0;
  std::int32_t amount = -b.spin;
  if (b.curl != 0) {
    const std::int32_t q = 240000 / b.curl;
    tilt = curl_tilt(b, q);
    // Spin and curl combine as the sides of a right triangle: spin 3000 and q 4000 give 5000, made
    // negative because the spin is positive.
    amount = b.spin == 0 ? q
                         : trunc_i(std::sqrt(static_cast<float>(b.spin) * static_cast<float>(b.spin) +
                                             static_cast<float>(q) * static_cast<float>(q)));
    if (b.spin > 0) amount = -amount;
  }
  spin_ball_model(g_ball.model_orientation, static_cast<std::uint16_t>(tilt), b.direction, amount);
}

void spin_rolling_model(BallMotion& b) {
  std::int32_t tilt = 0;
  std::int32_t amount = -b.spin;
  if (b.curl != 0) {
    const std::int32_t q = 240000 / b.curl;
    tilt = curl_tilt(b, q);
    amount = b.spin == 0 ? -q : -b.spin;
    // A larger curl value means a weaker curl, since it is used as a divisor; each live rolling
    // step therefore weakens it a little.
    b.curl = static_cast<std::uint16_t>(b.curl + 1);
  }
  spin_ball_model(g_ball.model_orientation, static_cast<std::uint16_t>(tilt), b.direction, amount);
}

void air_drag(BallMotion& b, float t) {
  const float a = g_sim_rate.ball_constant_a;
  // v is the total speed. Both components lose the share v / a x t, so drag grows with the square
  // of the speed. v is taken before either component changes.
  std::int32_t v = trunc_i(std::sqrt(b.vertical_speed * b.vertical_speed + static_cast<float>(mul32(b.speed, b.speed))));
  if (v > kFastDrag) v -= 9011;
  b.speed = trunc_i(static_cast<float>(b.speed) - static_cast<float>(mul32(b.speed, v)) / a * t);
  b.vertical_speed -= static_cast<float>(v) / a * b.vertical_speed * t;
  if (b.speed < 0) b.speed = 0;
}

void bounce(BallMotion& b, int simulation, float t0) {
  if (!simulation) {
    g_ball_play.landing_point_x = kNoPoint;
    g_ball_play.focus_point_x = kNoPoint;
    count_ball_bounce();
  }
  const float q = static_cast<float>(b.speed) / std::fabs(b.vertical_speed + 1.0f);
  // A shallow landing gives a larger k and so a smaller speed loss. Speed 12000 at vertical speed
  // 2999 gives q 4 and k 8, and the ball loses 32 x 12000 / 256 = 1500. The + 1 above keeps a
  // vertical speed of zero from dividing by zero. The pitch flag is added after the cap, so k can
  // reach 30.
  std::int32_t k = q >= 14.0f ? 28 : 2 * trunc_i(q);
  if (k > 28) k = 28;
  if (pitch_condition_flag()) k += 2;

  // Kept because the speed lost over the whole bounce feeds the rebound further down.
  const std::int32_t s0 = b.speed;
  b.speed -= (40 - k) * b.speed / 256;
  if (b.vertical_speed > static_cast<float>(kHardImpact)) {
    // Four fifths of the impact above 6016 comes off the horizontal speed, but at most 40 percent
    // of that speed: vertical speed 8016 costs 1600.
    const std::int32_t e = trunc_i(static_cast<float>(trunc_i(b.vertical_speed - kHardImpact)) * 0.8f);
    const std::int32_t cap = 4 * b.speed / 10;
    b.speed -= e < cap ? e : cap;
  }
  std::int32_t r = g_ball.m.speed / 512 + 136;
  if (r > 160) r = 160;
  // The ball leaves with r / 256 of its landing speed: 2560 with r 136 becomes -1360, upward. From
  // 9024 on, only the excess is returned at 184 / 256, so the two branches meet at the threshold.
  if (b.vertical_speed < static_cast<float>(kSteepRebound))
    b.vertical_speed = static_cast<float>(-r) * b.vertical_speed / 256.0f;
  else
    b.vertical_speed = -(b.vertical_speed - kSteepRebound) * 184.0f / 256.0f - static_cast<float>(kSteepRebound * r / 256);
  b.y = kBallRestHeight;

  if (b.curl != 0) {
    const std::int32_t cq = 49152 / b.curl;
    std::int32_t turn;
    // Slower balls turn more. Curl 64 gives cq 768, and at speed 8192 the turn is 12288 x 768 /
    // 6144 = 1536. Above 16384 the divisor in the other branch is at least 1, so it cannot divide
    // by zero.
    if (b.speed <= 16384) turn = (20480 - b.speed) * cq / 6144;
    else turn = cq / ((b.speed - 12288) / 4096);
    if (turn > 49152) turn = 49152;
    b.direction = static_cast<std::uint16_t>(b.curl_side ? b.direction + turn : b.direction - turn);
    // Adding to curl weakens the turn at the next bounce.
    b.curl = static_cast<std::uint16_t>(b.curl + 64);
  }

  const std::int32_t h = b.speed / 2;
  // Spin is compared with half the speed: a surplus drives the ball on, a shortfall brakes it, by
  // the square of the difference. Speed 10240, spin 1024 and k 8 give d 512 and m 548. The 64-bit
  // type keeps the square from overflowing.
  const std::int64_t d = (h - static_cast<std::int64_t>(b.spin)) / 8;
  const std::int32_t m = static_cast<std::int32_t>(((68 - k) / 2) * d * d / 512 / 28);
  if (b.spin >= h) b.speed += m;
  else b.speed -= m;
  // Horizontal speed lost in the bounce turns into lift: a loss of 1024 adds 224 upward. If the
  // ball gained speed, the rebound gets lower instead.
  b.vertical_speed -= static_cast<float>((s0 - b.speed) * 56 / 256);

  // The new spin keeps eight tenths of the old, gains from the speed, and may not exceed half the
  // speed.
  const std::int32_t a = 8 * b.spin / 10 + (b.speed / 2) / 2 + 1024;
  b.spin = a < b.speed / 2 ? a : b.speed / 2;

  if (!simulation) g_ball_play.camera_ball_cue = 0;

  // Strong backspin can push the speed below zero. The direction carries the sense of travel, so
  // the ball is turned round and keeps seven tenths: -1000 becomes 700.
  if (b.speed < 0) {
    g_goal_contact.player = 0;
    b.direction = static_cast<std::uint16_t>(b.direction + kHalfTurn);
    b.speed = -7 * b.speed / 10;
    b.spin = -4 * b.spin / 10;
  }
  // A rebound slower than two steps of gravity (2 x 188 at rate 1) ends the flight, which stops
  // endless tiny bounces.
  if (b.vertical_speed > -376.0f * t0) {
    b.vertical_speed = 0.0f;
    b.flight_state = kBallRolling;
  }
}

void step_flight(BallMotion& b, int simulation, float t, float t0) {
  if (b.curl != 0) {
    // Speed 14336 with curl 32 and t 1 turns the ball by 32 angle units. The turn is applied
    // before the move, so this step already follows the new direction.
    const std::int32_t turn =
        trunc_i(static_cast<float>(b.speed) * t * 2048.0f / static_cast<float>(28672 * static_cast<std::int32_t>(b.curl)));
    b.direction = static_cast<std::uint16_t>(b.curl_side ? b.direction + turn : b.direction - turn);
  }
  b.x += static_cast<float>(dir_step_x(b.direction, b.speed)) * t / 256.0f;
  b.y += b.vertical_speed * t / 256.0f;
  b.z += static_cast<float>(dir_step_z(b.direction, b.speed)) * t / 256.0f;

  if (b.y < kWindHeight) {
    const std::int32_t w = trunc_i(wind_force() * 256.0f / static_cast<float>(10 * g_sim_rate.sim_fps));
    const std::uint16_t wa = wind_angle();
    b.x += static_cast<float>(dir_step_x(wa, w)) * t;
    b.z += static_cast<float>(dir_step_z(wa, w)) * t;
  }
  if (!simulation) spin_live_model(b);

  // A falling ball lands when it is within a quarter of this step's fall from the ground: at
  // vertical speed 2048 and t 1 the margin is 2, so y -30 already counts.
  const bool lands =
      (b.vertical_speed > 0.0f && b.y >= kBallRestHeight - t * b.vertical_speed / 1024.0f) || b.y > kBallRestHeight;
  if (lands) {
    bounce(b, simulation, t0);
  } else {
    // The sign follows the spin: with a positive constant, forward spin adds to the fall and
    // backspin works against gravity. A landing step skips this because bounce has just set the
    // vertical speed.
    const float lift = static_cast<float>(mul32(b.spin, b.speed)) / g_sim_rate.ball_constant_b *
                       static_cast<float>(b.speed) / 24576.0f;
    b.vertical_speed += (lift + kGravity) * t;
  }
  air_drag(b, t);
}

void step_rolling(BallMotion& b, int simulation, float t) {
  // Speed is drawn toward spin while spin climbs toward speed. Speed 9600 with no spin at t 1
  // drops to 9500, and spin rises to 593 + 512 = 1105.
  b.speed = trunc_i(static_cast<float>(b.speed) - static_cast<float>(b.speed - b.spin) * t / 96.0f);
  b.spin = trunc_i(static_cast<float>(b.speed / 16 + 512) * t + static_cast<float>(b.spin));

  b.x += static_cast<float>(dir_step_x(b.direction, b.speed)) * t / 256.0f;
  b.z += static_cast<float>(dir_step_z(b.direction, b.speed)) * t / 256.0f;

  if (!simulation) {
    spin_rolling_model(b);
    b.vertical_speed = 0.0f;
    // The random draw stays in the live branch; drawing for predicted frames too would shift the
    // match random stream.
    b.y = b.speed > 6144 ? kBallRestHeight - static_cast<float>(match_random_below(10)) : kBallRestHeight;
    g_ball_play.landing_point_x = kNoPoint;
  } else {
    b.y = kBallRestHeight;
    b.curl = 0;
  }

  const float f = g_ball.rolling_factor;
  if (b.speed > 16384) {
    b.speed = trunc_i(static_cast<float>(b.speed) - static_cast<float>(b.speed) * t / f);
  } else {
    // Friction divides by a smaller number as speed rises toward 16384: with factor 160, speed
    // 14400 gives g 110 and a loss of about 131. The test for 2 keeps a small rolling factor from
    // giving a tiny or negative divisor.
    const float g = f - static_cast<float>(b.speed / 288);
    if (g >= 2.0f) b.speed = trunc_i(static_cast<float>(b.speed) - static_cast<float>(b.speed) * t / g);
    else b.speed = trunc_i(static_cast<float>(b.speed) - static_cast<float>(b.speed) * t * 0.5f);
  }
  if (b.speed >= 20) b.speed -= 20;

  std::int32_t s2;
  if (b.speed <= kFastDrag) {
    s2 = mul32(b.speed, b.speed);
  } else {
    // Above 22528 only a third of the excess counts for drag: 28528 is treated as 24528.
    const std::int32_t e = (b.speed - kFastDrag) / 3 + kFastDrag;
    s2 = mul32(e, e);
  }
  b.speed = trunc_i(static_cast<float>(b.speed) - static_cast<float>(s2) / g_sim_rate.ball_constant_a * t);
  // Capped after all the speed losses, so the spin never leaves this step above the speed.
  if (b.spin > b.speed) b.spin = b.speed;
  // The remaining speed is cleared by the default case of ball_physics_step on the next step.
  if (b.speed < kMinRollSpeed) b.flight_state = kBallAtRest;
}

// The player holding the ball: the ball controller, else the ball owner.
MatchPlayer& ball_holder() {
  const BallPlayState& play = g_ball_play;
  // One of the two ids must be a valid player when the ball is held.
  return player_by_id(play.ball_controller != 0 ? play.ball_controller : play.ball_owner);
}

bool ball_rests_on_ground(std::uint16_t motion) { return motion == 0 || motion == 111 || motion == 568 || motion == 819; }

bool blends_hand_point(std::uint16_t motion) { return motion == 639 || motion == 641 || motion == 999; }

void step_held_live(BallMotion& b) {
  BallPlayState& play = g_ball_play;
  MatchPlayer& holder = ball_holder();
  play.out_of_possession[holder.team & 1] = 0;
  play.out_of_possession[(holder.team & 1) ^ 1] = 1;

  b.direction = holder.facing;
  b.speed = holder.speed;
  b.vertical_speed = 0.0f;
  b.spin = 0;
  set_ball_state(kBallControlled);
  // The holder was looked up before this overwrite, so a controller other than the owner still
  // steers the ball in this step.
  play.ball_controller = play.ball_owner;
  play.reference_toucher = play.ball_owner;
  play.landing_point_x = kNoPoint;
  play.focus_point_x = kNoPoint;
  play.camera_ball_cue = 0;

  float point[3] = {holder.x, holder.y, holder.z};
  const MotionPlayer* mp = motion_player_of(holder);
  if (mp) {
    motion_contact_point(&holder, mp->motion_id, static_cast<int>(mp->frame), holder.facing, mp->mirror);
    // motion_contact_point leaves its result in g_bone_world_position, so it must be copied out
    // before the second call below replaces it.
    point[0] = g_bone_world_position.x;
    point[1] = g_bone_world_position.y;
    point[2] = g_bone_world_position.z;
    if (mp->blend_frames != 0 && blends_hand_point(mp->motion_id)) {
      motion_contact_point(&holder, static_cast<std::uint16_t>(mp->blend_from_motion),
                           static_cast<int>(mp->blend_from_frame), holder.facing, mp->blend_from_mirror);
      const float prev[3] = {g_bone_world_position.x, g_bone_world_position.y, g_bone_world_position.z};
      // The doubled weight finishes the hand's blend halfway through the motion blend: progress
      // 0.25 already mixes both points equally.
      float w = 2.0f * mp->blend_progress;
      if (w > 1.0f) w = 1.0f;
      for (int i = 0; i < 3; ++i) point[i] = (1.0f - w) * prev[i] + w * point[i];
    }
    if (ball_rests_on_ground(mp->motion_id)) {
      // For these motions only the height is set; x, z, the hand point and the hold count stay as
      // they were.
      b.y = kBallRestHeight;
      return;
    }
  }
  for (int i = 0; i < 3; ++i) play.hand_point[i] = point[i];

  const std::int32_t n = g_ball.hold_frames;
  const std::int32_t m = scaled_frames(6);
  float* pos[3] = {&b.x, &b.y, &b.z};
  for (int i = 0; i < 3; ++i) {
    // The ball is drawn to the hand gradually: with m 6 it covers 1/8 of the gap at n 0 and 1/2 at
    // n 6, then sits exactly on the point.
    if (n > m) *pos[i] = point[i];
    else *pos[i] = (static_cast<float>(m - n + 1) * *pos[i] + point[i]) / static_cast<float>(m - n + 2);
  }
  if (g_ball.hold_frames < 32) g_ball.hold_frames += 1;
}
}  // namespace

void ball_physics_step(BallMotion& b, int simulation, float time_scale) {
  // A time scale of zero means one full step. t0 stays at the plain motion rate, so scaling a
  // simulation step does not move the threshold that ends bouncing.
  const float t = time_scale == 0.0f ? 1.0f : time_scale;
  const float t0 = g_sim_rate.motion_rate;
  switch (b.flight_state) {
    case kBallPlaced:
      if (!simulation && g_ball.prediction.speed[0] != 0) spin_ball_model(g_ball.model_orientation, 0, b.direction, -b.spin);
      // A placed ball only changes state here; it starts to move on the next step.
      b.flight_state = (b.vertical_speed == 0.0f && b.y >= kBallOnGroundHeight) ? kBallRolling : kBallInFlight;
      break;
    case kBallInFlight:
      step_flight(b, simulation, t, t0);
      break;
    case kBallRolling:
      step_rolling(b, simulation, t);
      break;
    case kBallHeld:
      if (simulation) {
        // Prediction treats a held ball as released along the holder's movement. Only the copy
        // changes state, so its later steps go straight to rolling.
        b.flight_state = kBallRolling;
        b.direction = ball_holder().move_angle;
        step_rolling(b, simulation, t);
      } else {
        step_held_live(b);
      }
      break;
    default:
      b.speed = 0;
      b.vertical_speed = 0.0f;
      b.y = kBallRestHeight;
      break;
  }
}

void ball_sim_step_scaled(float factor) {
  const float f = factor == 0.0f ? 1.0f : factor;
  ball_physics_step(g_ball.sim, 1, g_sim_rate.motion_rate * f);
}

void spin_ball_model(float* q, std::uint16_t tilt, std::uint16_t heading, std::int32_t amount) {
  auto turn_fraction = [](std::uint16_t a) {
    // Maps a 16-bit angle to a signed part of a turn: 49152 becomes -0.25.
    float f = static_cast<float>(a) / 65536.0f;
    if (f > 0.5f) f -= 1.0f;
    return f;
  };
  // (0, 0, 1) about x by the tilt, then about y by minus the heading.
  plat::D3DXMATRIX about_x, about_y;
  plat::D3DXMatrixRotationX(&about_x, turn_fraction(tilt) * kTwoPi);
  plat::D3DXMatrixRotationY(&about_y, -turn_fraction(heading) * kTwoPi);
  const plat::D3DXVECTOR3 z_axis{0.0f, 0.0f, 1.0f};
  plat::D3DXVECTOR3 axis;
  plat::D3DXVec3TransformNormal(&axis, &z_axis, &about_x);
  plat::D3DXVec3TransformNormal(&axis, &axis, &about_y);
  plat::D3DXQUATERNION spin;
  // The amount is an angle in units of 1 / 10240 radian, so 10240 turns the model by one radian.
  plat::D3DXQuaternionRotationAxis(&spin, &axis, static_cast<float>(amount) / 10240.0f);
  // The orientation is applied first, then the new rotation.
  plat::D3DXQUATERNION orientation{q[0], q[1], q[2], q[3]};
  plat::D3DXQuaternionMultiply(&orientation, &orientation, &spin);
  q[0] = orientation.x;
  q[1] = orientation.y;
  q[2] = orientation.z;
  q[3] = orientation.w;
}
