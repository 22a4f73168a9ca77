// The match camera's frame update and response smoothing.
//
// The eye is given (by the path or the fixed spot); the target is where the
// camera should look. The camera never jumps to it: per axis (horizontal pan
// x, vertical tilt y, eye-to-target distance d) the look-at point moves
// across the screen with a velocity profile that reaches the target's
// screen position within the axis's current response time. Errors are in
// screen units (1.0 = the screen edge at the basis distance).
//
// update_camera's steps, counted by the frame counter:
//   0      snapshot: the camera shows exactly the target (also every frame
//          while smoothing is off: no path ran or all hold times are 0);
//   1..4   warm-up: the filters fill while the camera sits on the target;
//   5..    tracking: response times adapt to how far the subjects are from
//          the frame edges (framing margins), then each axis follows its
//          motion profile, brakes (response 60 + t) or coasts.
#include <algorithm>
#include <cmath>

#include "graphics/data/view_params.h"
#include "presentation/camera_local.h"
#include "presentation/match_camera.h"

using namespace camera_detail;

namespace {

MatchCamera& cam() { return g_match_camera; }

constexpr float kMinBasisDistance = 0.000006f;
constexpr float kRadiansToDegrees = 57.295776f;
constexpr float kDegreesToRadians = 0.017453292f;
constexpr float kFarClip = 16000.0f;

float half_x() { return camera_view_width() * 256.0f / kCameraScreenDistance; }
float half_y() { return camera_view_width() * 192.0f / kCameraScreenDistance; }

// Measures the screen errors of the target against the basis.
void measure_error(const float r[3]) {
  MatchCamera& c = cam();
  const float hx = std::max(half_x(), 0.0001f), hy = std::max(half_y(), 0.0001f);
  c.target.y = height_smoother_step(&c.height_smoother, c.target.y, 0.6f, std::max(hy * 0.2f, 35.0f));
  const CamVec t = world_to_camera(c.basis, c.target);
  const float depth = std::max(t.z, 1.0f);
  const float D = c.basis[3].w;
  c.last_depth = depth;
  c.error[kAxisX] = t.x / (depth * hx) * D;
  c.error[kAxisY] = t.y / (depth * hy) * D;
  c.error[kAxisD] = length3(t) - D;
  // Last frame's target is measured in the same basis as the new one, so the difference is the
  // target's own motion and holds nothing of the camera's turning.
  const CamVec p = world_to_camera(c.basis, c.previous_target);
  const float depth_p = std::max(p.z, 1.0f);
  c.target_delta = sub(c.target, c.previous_target);
  // With bit 0x20 set, target_motion keeps its previous values and the filters get no sample.
  if (!(c.framing_state & 0x20)) {
    c.target_motion[kAxisX] = c.error[kAxisX] - D / (depth_p * hx) * p.x;
    c.target_motion[kAxisY] = c.error[kAxisY] - D / (depth_p * hy) * p.y;
    c.target_motion[kAxisD] = length3(t) - length3(p);
    c.target_motion[kAxisX] = window_filter_step(&c.filter[0], c.target_motion[kAxisX], r[0]);
    c.target_motion[kAxisY] = window_filter_step(&c.filter[1], c.target_motion[kAxisY], r[1]);
  }
}

void apply_motion(const float[3]) {
  MatchCamera& c = cam();
  const float hx = half_x(), hy = half_y();
  const float depth = c.last_depth;
  const float D = std::max(c.basis[3].w, kMinBasisDistance);
  // This undoes the scaling of measure_error. A displacement equal to the error therefore lands
  // the look-at point on the target.
  const CamVec s = vec(c.displacement[kAxisX] * hx * depth / D, c.displacement[kAxisY] * hy * depth / D, depth, 1.0f);
  c.smoothed_target = camera_to_world(c.basis, s);
  build_view_basis(c.basis, c.smoothed_target, c.eye);
  // Uses the distance of the last frame, so it has to be read before saved_basis is overwritten
  // below.
  const float distance = c.saved_basis[3].w + c.displacement[kAxisD];
  // Keeps the wanted target for the next measurement, because c.target now becomes the point
  // actually shown.
  c.previous_target = c.target;
  c.target = add(c.eye, scale(c.basis[0], distance));
  c.target.w = 1.0f;
  c.smoothed_target = c.target;
  c.previous_eye = c.eye;
  for (int i = 0; i < 4; ++i) c.saved_basis[i] = c.basis[i];
  // Filters 2 and 3 hold the camera's own smoothed pan and tilt speed, which update_camera reads
  // next frame to scale the response times.
  window_filter_step(&c.filter[2], c.velocity[kAxisX], c.response_time[kAxisX]);
  window_filter_step(&c.filter[3], c.velocity[kAxisY], c.response_time[kAxisY]);
}

// Moves one axis over this frame with current response time T.
void move_axis(int axis, float dt) {
  MatchCamera& c = cam();
  float& T = c.current_time[axis];
  // T selects the mode: 60 or more brakes, between 0 and 60 it is the seconds left to reach the
  // target, and 0 or less coasts at the present velocity.
  if (T >= 60.0f) {
    if (T - 60.0f <= dt) {
      c.velocity[axis] = c.displacement[axis] = 0.0f;
      T = 60.0f;
    } else {
      // Brakes over the T - 60 seconds left: the velocity loses its share
      // of this frame and the time counts down, so the axis comes to rest
      // when 60 is reached.
      c.velocity[axis] -= dt * c.velocity[axis] / (T - 60.0f);
      c.displacement[axis] = c.velocity[axis];
      T -= dt;
    }
  } else if (T > 0.0f) {
    // Pan and tilt arrive moving with the target, so they do not fall behind on the next frame.
    // The distance axis ends at rest.
    const float ve = axis == kAxisD ? 0.0f : c.target_motion[axis];
    T = step_motion_profile(T, &c.velocity[axis], &c.displacement[axis], c.velocity[axis], ve,
                            c.error[axis] - c.target_motion[axis], dt);
  } else {
    c.displacement[axis] = c.velocity[axis];
  }
}

float edge_ratio(float e, float m_pos, float m_neg, float w) {
  // m_neg is a negative edge, hence the sign change. With an edge at 0.8 and w = 0.9, F is 0.7: an
  // error of 0.35 gives ratio 0.5 and an error of 1.0 gives 1.3. The floor of 0.2 keeps the
  // division below from blowing up on tight margins.
  const float F = std::max(e >= 0.0f ? m_pos - (1.0f - w) : -m_neg - (1.0f - w), 0.2f);
  const float a = std::fabs(e);
  return a >= F ? a - F + 1.0f : a / F;
}

// Chooses the time left for one axis from the quick response r, the slow hold h and the edge
// ratio. Once fast_aim is set, the running countdown is left alone until it expires or the subject
// is back near the centre, so the motion is not restarted every frame.
void pick_response(int axis, float r, float h, float ratio) {
  MatchCamera& c = cam();
  float& cur = c.current_time[axis];
  std::uint16_t& fast = c.fast_aim[axis];
  if (r >= 60.0f) {
    // Loads the brake time once; reloading it each frame would stop the countdown in move_axis
    // from ever finishing.
    if (cur < 60.0f) cur = r;
  } else if (c.framing_state & 0x20) {
    fast = 1;
    cur = clampf(r * 2.4f, 1.6f, 30.0f);
  } else if (fast) {
    if (cur <= 0.0f || ratio < 0.25f) {
      fast = 0;
      cur = h;
    }
  } else if (ratio >= 1.2f && std::fabs(c.error[axis]) > 0.6f) {
    fast = 1;
    cur = std::max(r, 0.2f);
  } else if (ratio < 0.25f) {
    cur = h;
  } else {
    // Blends from h at ratio 0.25 to r at ratio 0.9 and goes on below r after that, down to half
    // of it. With r = 1 and h = 2, ratio 0.575 gives 1.5.
    cur = std::max(h + (r - h) * (ratio - 0.25f) * 1.5384616f, r * 0.5f);
  }
}

}  // namespace

// Fills basis with forward, right, up and, in the last slot, the eye position with the
// eye-to-target distance in w. The other functions here rely on that layout.
void build_view_basis(CamVec* basis, const CamVec& target, const CamVec& eye) {
  CamVec f = sub(target, eye);
  float d = length3(f);
  // Keeps the division finite when eye and target coincide.
  if (d < kMinBasisDistance) d = kMinBasisDistance;
  f = vec(f.x / d, f.y / d, f.z / d, 0.0f);
  // Negative y is up in the world, so despite its name this vector points upwards.
  const CamVec down = vec(0.0f, -1.0f, 0.0f, 0.0f);
  CamVec up = sub(down, scale(f, dot3(down, f)));
  const float ul = length3(up);
  up = ul > 1e-6f ? vec(up.x / ul, up.y / ul, up.z / ul, 0.0f) : down;
  CamVec right = cross3(up, f);
  basis[0] = f;
  basis[1] = right;
  basis[2] = up;
  basis[3] = vec(eye.x, eye.y, eye.z, d);
}

CamVec world_to_camera(const CamVec* basis, const CamVec& p) {
  // A w of 0 marks a direction, which is rotated but not moved by the eye position.
  // camera_to_world follows the same rule, so the two undo each other.
  CamVec q = p.w != 0.0f ? sub(p, basis[3]) : p;
  return vec(dot3(q, basis[1]), -dot3(q, basis[2]), dot3(q, basis[0]), p.w);
}

CamVec camera_to_world(const CamVec* basis, const CamVec& p) {
  CamVec w = add(add(scale(basis[1], p.x), scale(basis[2], -p.y)), scale(basis[0], p.z));
  if (p.w != 0.0f) w = add(w, basis[3]);
  // add and scale carry the w of their first operand, here a basis vector's, so the point's own w
  // is put back.
  w.w = p.w;
  return w;
}

// Leaves current_time and fast_aim alone; the warm-up steps of update_camera clear those.
void reset_camera_filters() {
  MatchCamera& c = cam();
  for (int i = 0; i < 3; ++i) c.error[i] = c.target_motion[i] = c.velocity[i] = c.displacement[i] = 0.0f;
  for (auto& f : c.filter) f = WindowFilter{};
  c.height_smoother = HeightSmoother{};
}

// Plans two straight velocity ramps, from vs to vm during t1 and from vm to ve during the rest of
// T. Velocities are per frame, and dist is the gap to a target that itself moves at ve. With vs =
// ve = 0, T = 1 and dist = 1, t1 is 0.5 and vm is 2 units a second, or 2 * dt per frame.
MotionProfile solve_motion_profile(float T, float vs, float ve, float dist, float dt) {
  MotionProfile r;
  const float g = vs / dt, h = ve / dt;
  float t1;
  const float denom = h - g;
  t1 = denom != 0.0f ? -dist / denom : -1.0f;
  if (denom != 0.0f && t1 >= 0.0f && t1 <= T) {
    // The present speed would close the gap early, so the whole move is shortened. A gap of 0.2
    // closing at 2 units a second gives t1 = 0.1, and T drops from 1 to 0.333.
    if (t1 < 0.3f * T) T = t1 * 3.3333333f;
  } else if (denom != 0.0f && t1 < 0.0f && dist * g < 0.0f) {
    // The axis is moving away from the target, so it turns round within a tenth of T and at most
    // 0.05 seconds.
    t1 = std::min(0.1f * T, 0.05f);
  } else {
    const float a = h - 2.0f * g;
    const float b = (g * T + 2.0f * dist) * 2.0f;
    const float c = T * (g * T - 2.0f * dist);
    if (a != 0.0f) {
      const float disc = b * b - 4.0f * a * c;
      if (disc >= 0.0f) {
        const float root = std::sqrt(disc) / (2.0f * a);
        t1 = -b / (2.0f * a) + root;
        // Takes the other root when the first lies outside the move. The clamp below then keeps
        // both ramps at least a tenth of T long.
        if (!(t1 >= 0.0f && t1 <= T)) t1 = -b / (2.0f * a) - root;
      } else {
        t1 = T / 2.0f;
      }
      t1 = clampf(t1, 0.1f * T, 0.9f * T);
    } else {
      t1 = b != 0.0f ? -c / b : T / 2.0f;
    }
  }
  r.t1 = t1;
  r.time = T;
  r.vm = T != 0.0f ? dt * (2.0f * dist + h * T + (h - g) * t1) / T : ve;
  return r;
}

// Advances one frame along a profile that is solved afresh each time from the current velocity and
// the time left. The displacement is the mean velocity over the frame. Returns the remaining time,
// 0 on arrival.
float step_motion_profile(float T, float* velocity, float* displacement, float vs, float ve, float dist, float dt) {
  const MotionProfile p = solve_motion_profile(T, vs, ve, dist, dt);
  T = p.time;
  if (dt <= p.t1 && p.t1 > 0.0f) {
    *velocity = vs + dt * (p.vm - vs) / p.t1;
    *displacement = (vs + *velocity) / 2.0f;
    return T - dt;
  }
  // The frame may span the turn at t1, so the two parts are averaged by the time each takes.
  if (dt <= T && T - p.t1 > 0.0f) {
    *velocity = p.vm + (dt - p.t1) * (ve - p.vm) / (T - p.t1);
    *displacement = ((dt - p.t1) * (*velocity + p.vm) + (p.vm + vs) * p.t1) / dt / 2.0f;
    return T - dt;
  }
  *velocity = ve;
  *displacement = ve + dist;
  return 0.0f;
}

// Smooths a value by averaging the mean of the current and previous blocks with the midpoint of
// their extremes. r is a time in seconds that sets the block length: r = 0.5 at base rate 1 gives
// n = 30 and blocks of 3 samples.
float window_filter_step(WindowFilter* f, float v, float r) {
  const float k = base_rate();
  const float n = clampf(std::trunc(r / k * 60.0f), 0.6f / k, 48.0f / k);
  int block = static_cast<int>(n) / 10;
  if (block < 2) block = 2;
  const bool full = (f->flags & 8) != 0;
  if (f->count >= block) {
    f->flags |= 8;
    f->previous_count = f->count;
    f->count = 0;
  }
  if (f->count == 0) {
    // The sum covers the last two blocks. Taking off base_sum drops the older one, and what
    // remains becomes the base for the next roll.
    f->sum = f->sum - f->base_sum;
    f->base_sum = f->sum;
    f->previous_max = f->max;
    f->previous_min = f->min;
    f->max = f->min = v;
  }
  f->sum += v;
  f->count += 1;
  f->max = std::max(f->max, v);
  f->min = std::min(f->min, v);
  float out = (f->sum / static_cast<float>(f->count + f->previous_count) +
               (std::max(f->max, f->previous_max) + std::min(f->min, f->previous_min)) / 2.0f) /
              2.0f;
  // Blends in the previous output once a block has been completed. The flag was read before this
  // call could set it, so the blending starts one sample later.
  if (full) out = (out + static_cast<float>(block - 1) * f->previous_out) / static_cast<float>(block);
  f->previous_out = out;
  f->out = out;
  return out;
}

// Steadies a height that bobs up and down by following the mean of its swings, yet lets a real
// change through. Flag 1 means a turning point was seen, 2 one full swing, 4 several, and 8 that
// the warm-up is over. During the warm-up the input is returned unchanged.
float height_smoother_step(HeightSmoother* s, float v, float rate, float dead_band) {
  const float k = base_rate();
  // The rate of 0.6 used by measure_error gives 36 at base rate 1, which is raised to 48. That
  // makes h = 4 for the first easing and m = 24 for the last.
  const float n = clampf(std::trunc(rate / k * 60.0f), 48.0f / k, 120.0f / k);
  s->running_sum += v;
  s->count += 1;
  int h;
  const bool warm = (s->flags & 8) != 0;
  if (warm) {
    h = std::max(static_cast<int>(n) / 12, 1);
  } else {
    h = 1;
    s->last_output = v;
    if (static_cast<float>(s->count) > 9.0f / k) s->flags |= 8;
  }
  const float o = (static_cast<float>(h - 1) * s->last_value + v) / static_cast<float>(h);
  const float change = o - s->last_value;
  // The eased value has changed direction. Half of the samples spent standing still at the turn
  // are credited to the swing that ends and half to the one that starts.
  if (change * s->last_change < 0.0f) {
    const float half = static_cast<float>((s->still_count + 1) / 2);
    if (s->flags & 1) {
      const float w = s->swing_start_sum - v * half;
      const float c = s->swing_start_count - half;
      if (s->flags & 2) {
        s->swing_sum += w;
        s->swing_samples += c;
        s->flags |= 4;
      } else {
        s->swing_sum = w;
        s->swing_samples = c;
      }
      s->max = std::max(s->max, s->last_value);
      s->min = std::min(s->min, s->last_value);
      if (s->swing_samples - s->last_swing_samples > 0.8f * n) {
        s->swing_sum -= s->last_swing_sum;
        s->swing_samples -= s->last_swing_samples;
      }
      s->last_swing_sum = w;
      s->last_swing_samples = c;
      s->flags |= 2;
      s->swing_start_sum = half * s->last_value;
    } else {
      s->max = s->min = s->last_value;
      s->flags |= 1;
      s->swing_start_sum = half * v;
    }
    s->swing_start_count = half;
  }
  float output = o;
  if (warm) {
    const float mean = s->swing_samples != 0.0f ? s->swing_sum / s->swing_samples : o;
    if (s->flags & 4) {
      if (std::fabs(mean - output) > 0.1f * (s->max - s->min)) output = mean;
    } else if (s->flags & 2) {
      // With a single swing known, its mean counts for one half and the midpoint of the extremes
      // for the other.
      output = (s->min + s->max) * 0.25f + mean * 0.5f;
    }
  }
  if (s->flags & 1) {
    s->swing_start_sum += v;
    s->swing_start_count += 1.0f;
    // Forgets the swings when no turn came for n samples or when the value leaves their range. For
    // a range of 100 and a dead band of 35, that is more than 110 away from the middle.
    if (s->swing_start_count >= n ||
        ((s->flags & 2) && std::fabs(o - (s->max + s->min) / 2.0f) > std::max(1.1f * (s->max - s->min), dead_band))) {
      s->swing_sum = s->swing_samples = s->last_swing_sum = s->last_swing_samples = 0.0f;
      s->swing_start_sum = s->swing_start_count = 0.0f;
      s->max = s->min = 0.0f;
      s->flags &= static_cast<std::uint16_t>(~(1u | 2u | 4u | 16u));
      output = o;
    } else if (s->swing_samples - s->last_swing_samples > 1.5f * n && s->swing_samples != 0.0f) {
      s->swing_sum -= s->last_swing_sum;
      s->swing_samples -= s->last_swing_samples;
      if (s->swing_samples != 0.0f) output = s->swing_sum / s->swing_samples;
    }
  }
  // last_change keeps the last real movement while the value stands still, so a rise, a pause and
  // a fall still count as a turn.
  if (o == s->last_value) {
    s->still_count += 1;
  } else {
    s->last_change = change;
    s->still_count = 0;
    s->last_value = o;
  }
  const int m = std::max(static_cast<int>(n) / 2, 1);
  const float out = (static_cast<float>(m - 1) * s->last_output + output) / static_cast<float>(m);
  s->last_output = out;
  s->out = out;
  return warm ? out : v;
}

void update_camera() {
  MatchCamera& c = cam();
  const float k = base_rate();
  c.elapsed += k;
  const bool any_hold = c.hold_time[0] != 0.0f || c.hold_time[1] != 0.0f || c.hold_time[2] != 0.0f;
  const bool path_ran = (c.camera_flags & kCamPathRan) != 0;
  int step = 0;
  if (any_hold && path_ran) step = c.frame_counter;
  else c.frame_counter = 0;
  if (step == 0) {
    c.smoothed_target = c.previous_target = c.target;
    c.previous_eye = c.eye;
    c.target_delta = vec(0, 0, 0, 1);
    build_view_basis(c.basis, c.target, c.eye);
    for (int i = 0; i < 4; ++i) c.saved_basis[i] = c.basis[i];
    reset_camera_filters();
    c.frame_counter += 1;
    return;
  }
  if (step < 5) {
    const float q[3] = {c.response_time[0], c.response_time[1], c.response_time[2]};
    for (float& t : c.current_time) t = 0.0f;
    build_view_basis(c.basis, c.smoothed_target, c.eye);
    measure_error(q);
    for (int i = 0; i < 3; ++i) {
      c.velocity[i] = c.target_motion[i];
      // Taking the full error as displacement holds the camera on the target while the filters
      // collect samples.
      c.displacement[i] = c.error[i];
    }
    apply_motion(q);
    for (auto& f : c.fast_aim) f = 0;
    c.frame_counter += 1;
    return;
  }
  const float dt = k / 60.0f;
  // The larger of the camera's smoothed speed and the target's motion sets the pace. The floor
  // prevents a division by zero when both stand still.
  const float ex0 = std::max(std::max(std::fabs(c.filter[2].out), std::fabs(c.target_motion[kAxisX])), 0.00001f);
  const float ey0 = std::max(std::max(std::fabs(c.filter[3].out), std::fabs(c.target_motion[kAxisY])), 0.00001f);
  const float* m = c.margins;
  const float wx = c.edge_weight[kAxisX], wy = c.edge_weight[kAxisY];
  // Scales the response by the time needed to cross the usable half of the frame at that pace.
  // With margins of -1 and 1 and weight 1, a speed of dt per frame gives 0.98 and twice that speed
  // gives 0.58, so faster play gets a quicker camera.
  const float sx = ((((m[2] - m[0]) * 0.5f - (1.0f - wx) - 1.0f) * 0.7f + 1.0f) * dt / ex0 - 0.9f) * 0.8f + 0.9f;
  const float sy = ((((m[3] - m[1]) * 0.5f - (1.0f - wy) - 1.0f) * 0.7f + 1.0f) * dt / ey0 - 0.9f) * 0.8f + 0.9f;
  const float rx = std::max(sx * c.response_time[kAxisX], 0.08f);
  // Hold time stays at least 1.6 times the response: rx = 0.5 needs hx of 0.8 or more.
  const float hx = std::max(sx * c.hold_time[kAxisX], 1.6f * rx);
  const float ry = std::max(sy * c.response_time[kAxisY], 0.08f);
  const float hy = std::max(sy * c.hold_time[kAxisY], 1.6f * ry);
  const float rd = c.response_time[kAxisD], hd = c.hold_time[kAxisD];
  // finish_camera_frame may have moved the eye and distance in c.basis. Errors are measured from
  // the saved basis so that this shift is not taken for target motion.
  for (int i = 0; i < 4; ++i) c.basis[i] = c.saved_basis[i];
  const float r[3] = {rx, ry, rd};
  measure_error(r);
  const float ratio_x = edge_ratio(c.error[kAxisX], m[2], m[0], wx);
  const float ratio_y = edge_ratio(c.error[kAxisY], m[3], m[1], wy);
  const float ratio_d = c.edge_weight[kAxisD] != 0.0f ? std::fabs(c.error[kAxisD]) / c.edge_weight[kAxisD] : 1.0f;
  pick_response(kAxisX, rx, hx, ratio_x);
  pick_response(kAxisY, ry, hy, ratio_y);
  const float width = camera_view_width();
  float& cd = c.current_time[kAxisD];
  if (rd >= 60.0f) {
    if (cd < 60.0f) cd = rd;
  } else if (c.fast_aim[kAxisD]) {
    if (cd <= 0.0f) {
      c.fast_aim[kAxisD] = 0;
      cd = 0.0f;
    } else {
      // While the distance closes quickly, pan and tilt may take at most 1.5 times its remaining
      // time, so the subject does not slip out of frame as the view tightens.
      c.current_time[kAxisX] = std::min(c.current_time[kAxisX], 1.5f * cd);
      c.current_time[kAxisY] = std::min(c.current_time[kAxisY], 1.5f * cd);
    }
  } else if (ratio_d >= 1.0f || (width < 400.0f && width < c.view_distance - 200.0f)) {
    c.fast_aim[kAxisD] = 1;
    cd = rd;
  } else if (ratio_d >= 0.75f || (width < 700.0f && width < c.view_distance - 200.0f)) {
    // Ratio 0.75 gives hd and 1.0 would give rd. With rd = 0.5 and hd = 1.5, ratio 0.875 gives
    // 1.0.
    cd = std::max(hd + (rd - hd) * (ratio_d - 0.75f) * 4.0f, rd);
  } else {
    // A time of 0 makes move_axis coast, and the velocity is cut to about a tenth each frame, so
    // the distance settles.
    cd = 0.0f;
    c.velocity[kAxisD] = c.velocity[kAxisD] / (dt * 60.0f) * 0.1f;
  }
  for (int axis = 0; axis < 3; ++axis) move_axis(axis, dt);
  if (c.elapsed < 20.0f) {
    // Fades from sitting exactly on the target to the smoothed motion, so smoothing does not set
    // in with a jolt. At base rate 1, elapsed 15 gives u = 0.5.
    const float u = (c.elapsed - 5.0f * k) * 0.05f;
    for (int i = 0; i < 3; ++i) {
      c.displacement[i] = c.error[i] + u * (c.displacement[i] - c.error[i]);
      c.velocity[i] = c.target_motion[i] + u * (c.velocity[i] - c.target_motion[i]);
    }
  }
  apply_motion(r);
}

// Depth along the view at which the ray 192 screen units below the centre meets the ground at y =
// 0. An eye at y -1000 with slope 0.75 and projection 768 gives g = -1 and a depth of 1250.
// Returns 0 when there is no such point ahead.
float ground_view_distance() {
  const MatchCamera& c = cam();
  const float dx = c.target.x - c.eye.x, dz = c.target.z - c.eye.z;
  const float horizontal = std::sqrt(dx * dx + dz * dz);
  if (horizontal == 0.0f || c.projection_distance == 0.0f) return 0.0f;
  const float s = (c.target.y - c.eye.y) / horizontal;
  const float g = -192.0f / c.projection_distance - s;
  if (g == 0.0f) return 0.0f;
  const float v = std::sqrt(s * s + 1.0f) * c.eye.y / g;
  return v > 0.0f ? v : 0.0f;
}

namespace {
float automatic_near(float P) {
  const float n = P < kCameraScreenDistance ? 50.0f * (1.0f - (kCameraScreenDistance - P) * 0.0010741139f * 0.8f)
                                             : P * 0.036363635f;
  return std::max(n, 5.0f);
}
// The pieces meet at their limits, for example 3000 at I = 1000 and 8000 at I = 2000. Changing one
// without its neighbour would make the near plane jump during a zoom.
float near_clip_base(float I) {
  if (I > 6000.0f) return (I - 6000.0f) * 15.0f + 8200.0f;
  if (I > 3000.0f) return 8200.0f;
  if (I > 2000.0f) return (I - 2000.0f) * 0.2f + 8000.0f;
  if (I > 1000.0f) return (I - 1000.0f) * 5.0f + 3000.0f;
  if (I > 750.0f) return (I - 750.0f) * 1.6f + 2600.0f;
  return 2600.0f;
}
}  // namespace

void finish_camera_frame() {
  MatchCamera& c = cam();
  float r;
  if ((c.lock_flags & kLockFraming) || c.subject_count[0] == 0) {
    r = dot3(sub(c.target, c.eye), c.basis[0]);
  } else {
    CamVec saved[4];
    for (int i = 0; i < 4; ++i) saved[i] = c.basis[i];
    const CamVec t = frame_subjects(nullptr);
    // Only the framed point is wanted from this call, so the basis set by update_camera is put
    // back.
    for (int i = 0; i < 4; ++i) c.basis[i] = saved[i];
    r = dot3(sub(t, c.eye), c.basis[0]);
  }
  r = std::max(r, 1.0f);
  if (!(c.camera_flags & kCamKeepFocus)) c.focus_distance = r;
  const float P = c.projection_distance;
  const float A = c.view_distance;
  if (A == 0.0f) {
    c.view_width = r / P * kCameraScreenDistance;
    c.ground_distance = ground_view_distance();
    set_clip_planes(automatic_near(P), kFarClip);
    if (c.camera_flags & kCamDepthOfField) update_depth_of_field(c.focus_distance, P, c.focus_spread);
    c.camera_flags &= ~kCamNearView;
    return;
  }
  float near_clip;
  if (c.camera_flags & kCamSpotZoom) {
    const float D = c.basis[3].w;
    // The projection grows with the distance, so the target keeps its size on screen: twice the
    // distance gives twice the projection, unless min_projection is larger.
    c.projection_distance = std::max(D / A * kCameraScreenDistance, c.min_projection);
    const float I = r / c.projection_distance * kCameraScreenDistance;
    c.view_width = I;
    const float K = c.basis[0].y > 0.0f ? 8900.0f - c.basis[0].y * 4000.0f : 8900.0f;
    if (I <= 11000.0f) {
      // Brings a far eye forward by part of its excess over K. With r = 10000, K = 8900 and I =
      // 6000 the share is 0.5 and M is 550. The projection is then recomputed from the shorter
      // distance so that the picture size holds.
      const float M = (r - K) * (I > 1000.0f ? (11000.0f - I) * 0.0001f : 1.0f);
      if (M > 0.0f) {
        c.eye = add(c.eye, scale(c.basis[0], M));
        c.basis[3] = vec(c.eye.x, c.eye.y, c.eye.z, c.basis[3].w - M);
        c.focus_distance -= M;
        r -= M;
        c.projection_distance = (D - M) / A * kCameraScreenDistance;
      }
    }
    const float h = (c.camera_flags & kCamSpotNearFixed) ? 0.0f : r - near_clip_base(I);
    const float n = std::max(std::min(automatic_near(c.projection_distance), r * 0.1f), 5.0f) * 5.0f;
    c.ground_distance = ground_view_distance();
    near_clip = std::max(n, h);
    // The candidates are compared at five times their final value. After the last scaling the near
    // plane lies no further than a fifth of the ground distance, so the pitch at the lower edge is
    // not cut away.
    if (c.ground_distance > 0.0f) near_clip = std::min(near_clip, c.ground_distance);
    near_clip *= 0.2f;
  } else {
    // Here the projection stays and the eye moves forward until the view is as wide as
    // view_distance asks. An eye that is already close enough is not moved back.
    const float C = c.basis[3].w - A * c.projection_distance / kCameraScreenDistance;
    if (C > 0.0f) {
      c.eye = add(c.eye, scale(c.basis[0], C));
      c.basis[3] = vec(c.eye.x, c.eye.y, c.eye.z, c.basis[3].w - C);
      c.view_width = (r - C) / c.projection_distance * kCameraScreenDistance;
      if (!(c.camera_flags & kCamKeepFocus)) c.focus_distance = camera_view_width();
    } else {
      c.view_width = r / c.projection_distance * kCameraScreenDistance;
    }
    c.ground_distance = ground_view_distance();
    near_clip = 50.0f;
  }
  set_clip_planes(near_clip, kFarClip);
  if (c.camera_flags & kCamDepthOfField) update_depth_of_field(c.focus_distance, c.projection_distance, c.focus_spread);
  const float B = camera_view_width() + 1408000.0f / c.projection_distance;
  // Separate limits for switching on below 4000 and off above 5000 keep the flag from flickering
  // when B hovers around one value.
  if (c.camera_flags & kCamNearView) {
    if (B > 5000.0f) c.camera_flags &= ~kCamNearView;
  } else if (B < 4000.0f) {
    c.camera_flags |= kCamNearView;
  }
}

// Loads the live view into g_match_camera, runs the frame and writes the result back. The path
// comes first because it supplies the eye, and the shake follows update_camera so that this
// frame's smoothing does not damp it. Returns what step_camera_path reported.
int match_camera_frame() {
  MatchCamera& c = cam();
  const plat::D3DXVECTOR4 vt = get_camera_target(), ve = get_camera_eye();
  c.target = vec(vt.x, vt.y, vt.z);
  c.eye = vec(ve.x, ve.y, ve.z);
  c.projection_distance = get_projection_distance();
  c.roll = get_camera_roll() * kRadiansToDegrees;
  const int finished = step_camera_path();
  const bool path_ran = (c.camera_flags & kCamPathRan) != 0;
  orient_and_frame_camera(path_ran);
  update_camera();
  apply_camera_shake();
  finish_camera_frame();
  set_camera_target(c.target.x, c.target.y, c.target.z);
  set_camera_eye(c.eye.x, c.eye.y, c.eye.z);
  set_projection_distance(c.projection_distance);
  set_camera_roll(c.roll * kDegreesToRadians);
  CameraPath& p = c.path;
  if ((p.kind & 0x40) && (p.kind & 15) == 4 && path_ran) {
    // Mirror bit 4 plays the animation backwards: duration 100 with 30 elapsed samples time 70.
    const float t = (p.mirror & 4) ? p.duration - p.elapsed : p.elapsed;
    setup_projection(&p.anim[(p.kind & 0x80) ? 1 : 0], nullptr, 1.0f, t, 0, 1, 1 | 4);
    const plat::D3DXVECTOR4 e = get_camera_eye(), tt = get_camera_target();
    c.eye = vec(e.x, e.y, e.z);
    c.target = vec(tt.x, tt.y, tt.z);
    c.projection_distance = get_projection_distance();
    // The animation has replaced the smoothed eye and target, so basis, clip planes and focus are
    // worked out again for the new pair.
    build_view_basis(c.basis, c.target, c.eye);
    finish_camera_frame();
  }
  if ((c.camera_flags & kCamAnimProjection) && (c.camera_flags & kCamPathRan)) {
    setup_projection(&c.anim, nullptr, 1.0f, c.anim_time, 0, 1, 1 | 2 | 4);
    // Advanced after use, so the first frame shows the animation at its starting time.
    c.anim_time += base_rate();
  }
  c.first_frame = false;
  return finished;
}
