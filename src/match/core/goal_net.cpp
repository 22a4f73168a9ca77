/*
 * Lets the goal net slow, catch and push back the ball, from inside the goal or from outside, and
 * moves the net cloth with it. ball_in_net runs the sequence: update_net_state copies the ball
 * into g_net_state.ball_net_body and settles its side of the net, apply_net_forces turns depth
 * past the net planes into forces and writes the new velocity to g_ball, then the cloth is pushed
 * and stepped. The body is kept as if the goal lay at positive x, so the force code handles one
 * goal. In a replay, side and faces come from a packed byte and no forces act.
 */
#include "match/core/goal_net.h"

#include <cmath>
#include <initializer_list>

#include "match/core/ball.h"
#include "match/core/match_frame.h"
#include "match/core/match_output.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/net_cloth.h"
#include "match/core/pitch.h"
#include "match/core/play_recorder.h"
#include "match/core/rule_event.h"
#include "match/core/sim_rate.h"
#include "match/motion/motion_geometry.h"
#include "match/core/team_data.h"


namespace {
// One row for each net kind, reached through net_kind_constants. The last row takes over from the
// net's own kind while bit 2 of the cloth flags is set.
constexpr NetKindConstants kNetKinds[5] = {
    {106.4f, 154.0f, 0.8f, 0.7f, 0.8f, 1.05f, 0.943f, 0.83f, 0.21f},
    {84.0f, 114.8f, 1.6f, 0.7f, 0.9f, 0.9f, 0.943f, 0.83f, 0.23f},
    {42.0f, 70.0f, 3.2f, 0.7f, 1.0f, 0.75f, 0.943f, 0.83f, 0.25f},
    {70.0f, 196.0f, 0.5f, 0.7f, 0.9f, 0.9f, 0.943f, 0.83f, 0.14f},
    {106.4f, 154.0f, 0.8f, 0.7f, 0.9f, 0.9f, 0.912f, 0.85f, 0.1f},
};
constexpr int kPlayerPushKind = 4;
constexpr std::uint8_t kFaceBack = 1, kFaceRoof = 2, kFaceLeft = 4, kFaceRight = 8;
constexpr float kInsideFromX = 13437.0f;
constexpr float kMouthZ = 939.0f;
constexpr float kMouthHeight = -624.0f;
constexpr float kNetCentreX = 13766.2f;
// The inner and outer planes lie 28 units to either side of the post's z of 951 and, for the roof,
// of the bar height of -640.
constexpr float kInnerSideZ = 923.0f;
constexpr float kOuterSideZ = 979.0f;
constexpr float kInnerRoof = -612.0f;
constexpr float kOuterRoof = -668.0f;
constexpr float kStopSpeed = 0.1f;
constexpr std::uint8_t kPlaybackSkip = 1;

// Converts between the ball's speed units and pitch units per frame: 256 at 60 frames a second,
// 128 at 30, so the ball covers twice the distance per frame at the lower rate.
float frame_scale() { return 256.0f * static_cast<float>(g_sim_rate.sim_fps) / 60.0f; }
// The back of the net leans towards the pitch as it rises: x is 13935 on the ground and 13906 at
// height -640.
float back_plane(float y) { return 13935.0f + 0.0453125f * y; }

struct WallFace {
  float p;          // penetration past the plane
  float soft, hard;  // depths
  int axis;         // 0 x, 2 z
  int other;        // the other wall axis
  bool into;
  float nudge;
  float push_a, push_b;
  float push_sign;  // the way away from the face on its axis
  bool back;        // back faces clear fy in the soft zone from vy >= 0
};

// Works in zones of depth. Up to soft the net merely brakes; beyond it the ball is also drawn
// towards the middle of the face and pushed back out; beyond hard a ball still going in is thrown
// back. f is overwritten, so the caller adds up the faces.
void wall_force(const WallFace& w, const float* v, const float* pos, float c, float h, float* f) {
  if (w.p < w.soft) {
    for (int a = 0; a < 3; ++a) f[a] = 0.7f * (-0.15f * v[a]);
    // Downward motion is left unbraked so that the ball can drop along the net.
    if (w.back ? v[1] >= 0.0f : v[1] > 0.0f) f[1] = 0.0f;
    if (w.into) f[w.axis] += w.nudge;
    else f[w.axis] = 0.0f;
    return;
  }
  const float q = w.p - w.soft;
  f[0] = f[1] = f[2] = 0.0f;
  // Pulls towards height -576 and, across the face, towards its middle. The pull grows with the
  // depth q past the soft zone.
  f[1] = -(pos[1] + 576.0f) * c * q * 0.00002f;
  if (w.back) f[2] = -pos[2] * c * q * 0.00002f;
  else f[0] = -(pos[0] - kNetCentreX) * c * q * 0.000008f;
  f[w.axis] = -0.15f * v[w.axis] * (w.into ? 1.5f : 1.0f);
  f[w.other] += -0.15f * v[w.other];
  if (v[1] < 0.0f) f[1] += -0.15f * v[1];
  // -1.2 times the velocity is more than enough to stop the ball: taken at full strength, 10
  // inwards becomes 2 outwards.
  if (w.p > w.hard && w.into) f[w.axis] = -1.2f * v[w.axis];
  const float away = w.push_sign * v[w.axis];
  // The outward push stops once the ball leaves faster than 7 units a frame. h runs from 0 on the
  // ground to 1 at bar height, so with 0.06 and 0.1 the push rises from 2.1 to 3.5.
  if (!(away > 7.0f)) f[w.axis] += w.push_sign * 35.0f * (w.push_a + (w.push_b - w.push_a) * h);
}

// Tests the four faces independently and sums their forces, so a ball in a corner is held by two
// or three at once. The returned bits name the faces touched.
std::uint8_t inside_face_forces(const BallNetBody& body, const NetKindConstants& k, float* force) {
  const float* p = body.pos;
  const float* v = body.vel;
  const float h = p[1] * -0.0015625f;
  // 0 at the post line and 1 at 495 units behind it. It scales the side depths, so the side net
  // gives little next to the posts and fully at the back.
  const float widen = (p[0] - 13440.0f) * 0.002020202f;
  std::uint8_t faces = 0;
  float f[3];
  force[0] = force[1] = force[2] = 0.0f;
  auto add = [&](std::uint8_t bit) {
    faces |= bit;
    for (int a = 0; a < 3; ++a) force[a] += f[a];
  };
  const float back_p = p[0] - back_plane(p[1]) + 28.0f;
  if (back_p >= 0.0f) {
    wall_force({back_p, k.soft_depth, k.hard_depth, 0, 2, v[0] > 0.0f, -0.06f, 0.06f, 0.1f, -1.0f, true}, v, p,
               k.face_stiffness, h, f);
    add(kFaceBack);
  }
  const float left_p = -(p[2] + kInnerSideZ);
  if (left_p >= 0.0f) {
    wall_force({left_p, k.soft_depth * widen, k.hard_depth * widen, 2, 0, v[2] < 0.0f, 0.08f, 0.08f, 0.1f, 1.0f,
                false},
               v, p, k.face_stiffness, h, f);
    add(kFaceLeft);
  }
  const float right_p = p[2] - kInnerSideZ;
  if (right_p >= 0.0f) {
    wall_force({right_p, k.soft_depth * widen, k.hard_depth * widen, 2, 0, v[2] > 0.0f, -0.08f, 0.08f, 0.1f, -1.0f,
                false},
               v, p, k.face_stiffness, h, f);
    add(kFaceRight);
  }
  // Height is negative upwards, so g is 0 or less once the ball is above the inner roof plane, and
  // the term with -t * g pushes it down.
  const float g = p[1] - kInnerRoof;
  if (g <= 0.0f) {
    const float r = k.roof_damping, t = k.roof_stiffness;
    f[0] = r * (-0.1f * v[0]) - (p[0] - kNetCentreX) * (-g) * 0.00004f;
    f[1] = r * (-0.5f * v[1]) - t * g * 0.15f;
    f[2] = r * (-0.1f * v[2]) - p[2] * (-g) * 0.00002f;
    add(kFaceRoof);
  }
  return faces;
}

// From outside the ball meets one face: of those whose outer plane it has
// passed by no more than the hard depth, within the face's extent, the one
// it has passed least.
std::uint8_t outside_face(const BallNetBody& body, const NetKindConstants& k, float* force) {
  const float* p = body.pos;
  const float* v = body.vel;
  const float h = p[1] * -0.0015625f;
  const float widen = (p[0] - 13440.0f) * 0.002020202f;
  force[0] = force[1] = force[2] = 0.0f;
  const bool within_height = p[1] >= kOuterRoof;
  const bool within_depth = p[0] >= 13440.0f && p[0] <= back_plane(p[1]) + 28.0f;
  const bool within_width = std::fabs(p[2]) <= kOuterSideZ;
  std::uint8_t best = 0;
  float best_p = 0.0f;
  auto consider = [&](std::uint8_t bit, float pen, float limit, bool extent) {
    if (!extent || pen < 0.0f || pen > limit) return;
    // The strict comparison leaves a tie with the face considered first, in the order back, left,
    // right, roof.
    if (best == 0 || pen < best_p) {
      best = bit;
      best_p = pen;
    }
  };
  const float back_p = back_plane(p[1]) + 28.0f - p[0];
  consider(kFaceBack, back_p, k.hard_depth, within_height && within_width);
  consider(kFaceLeft, p[2] + kOuterSideZ, k.hard_depth, within_height && within_depth && p[2] < 0.0f);
  consider(kFaceRight, kOuterSideZ - p[2], k.hard_depth, within_height && within_depth && p[2] > 0.0f);
  const float roof = net_profile_height(p[0], p[2]);
  const float g = p[1] - roof;
  consider(kFaceRoof, g, k.hard_depth, within_width && p[0] >= 13440.0f && p[0] <= 13963.0f);
  float f[3] = {};
  switch (best) {
    case kFaceBack:
      wall_force({back_p, k.soft_depth, k.hard_depth, 0, 2, v[0] < 0.0f, -0.04f, 0.04f, 0.08f, 1.0f, true}, v, p,
                 k.face_stiffness, h, f);
      break;
    case kFaceLeft:
      wall_force({p[2] + kOuterSideZ, k.soft_depth * widen, k.hard_depth * widen, 2, 0, v[2] > 0.0f, -0.08f, 0.08f,
                  0.1f, -1.0f, false},
                 v, p, k.face_stiffness, h, f);
      break;
    case kFaceRight:
      wall_force({kOuterSideZ - p[2], k.soft_depth * widen, k.hard_depth * widen, 2, 0, v[2] < 0.0f, 0.08f, 0.08f,
                  0.1f, 1.0f, false},
                 v, p, k.face_stiffness, h, f);
      break;
    case kFaceRoof: {
      const float r = k.roof_damping, t = k.roof_stiffness;
      float m = net_profile_slope(p[0], p[2]);
      m = m > 1.0f ? 1.0f : (m < -1.0f ? -1.0f : m);
      // The clamp limits the sideways push of the slope to 8. Behind the net's centre the factor 1
      // - |2m| runs from 1 on the flat to -1 at full slope, so the push along x changes direction
      // beyond a slope of 0.5.
      const float V = p[0] < kNetCentreX ? kNetCentreX - p[0] : (p[0] - kNetCentreX) * (1.0f - std::fabs(2.0f * m));
      f[0] = r * (-0.1f * v[0]) + g * V * 0.00015f;
      f[1] = (v[1] < 0.0f ? 0.0f : r * (-0.2f * v[1])) - t * g * 0.1f;
      f[2] = r * (-0.1f * v[2]) + 8.0f * m;
      // A component that would end below 1 unit a frame is cancelled, which lets the ball come to
      // rest on the roof instead of creeping.
      for (int a = 0; a < 3; ++a)
        if (std::fabs(v[a] + f[a]) < 1.0f) f[a] = -v[a];
      break;
    }
    default: break;
  }
  for (int a = 0; a < 3; ++a) force[a] = f[a];
  return best;
}

// Both x and z change sign, which is a half turn of the pitch and not a reflection. The same step
// therefore leads into the body's frame and back out.
void mirror_back(float& x, float& z) {
  if (g_net_state.mirrored) {
    x = -x;
    z = -z;
  }
}

// Inside gives 9 for a side, 10 for the roof and 11 for the back; outside gives 6, 7 and 8.
int frame_hit_part(int side, std::uint8_t face) {
  const int base = side == 1 ? 9 : 6;
  if (face == kFaceRoof) return base + 1;
  if (face == kFaceBack) return base + 2;
  return base;
}

bool reversed(float before, float after) {
  return std::fabs(before) >= kStopSpeed && (after == 0.0f || (before > 0.0f) != (after > 0.0f));
}
}  // namespace

const NetKindConstants& net_kind_constants(int kind) { return kNetKinds[kind >= 0 && kind <= 4 ? kind : 0]; }

GoalContactRecord* goal_contact_record() { return &g_goal_contact; }

void clear_goal_net_state() {
  g_goal_contact = GoalContactRecord{};
  // The net kind has to outlive the reset, so it is carried across the assignment that clears the
  // record.
  const std::uint8_t kind = g_net_state.net_kind;
  g_net_state = NetState{};
  g_net_state.net_kind = kind;
}

// The flag and the stanchion share event 4; the contact record's kind still tells them apart.
void note_goal_frame_hit(int part) {
  g_goal_contact.kind = static_cast<std::uint8_t>(part);
  set_event_at_ball();
  if (part == 1 || part == 2) post_frame_hit_event(static_cast<std::uint8_t>(part));
  else if (part == 3 || part == 4) post_frame_hit_event(4);
}

void init_ball_net_body() {
  NetState& n = g_net_state;
  BallNetBody& body = n.ball_net_body;
  // The old position is saved before the new one replaces it; update_goal_side needs the pair to
  // find where the goal line was crossed.
  for (int a = 0; a < 3; ++a) body.prev[a] = body.pos[a];
  const BallMotion& m = g_ball.m;
  n.mirrored = m.x < 0.0f ? 1 : 0;
  const float sign = n.mirrored ? -1.0f : 1.0f;
  body.pos[0] = sign * m.x;
  body.pos[1] = m.y;
  body.pos[2] = sign * m.z;
  const float s = frame_scale();
  body.vel[0] = sign * static_cast<float>(dir_step_x(m.direction, m.speed)) / s;
  body.vel[1] = m.vertical_speed / s;
  body.vel[2] = sign * static_cast<float>(dir_step_z(m.direction, m.speed)) / s;
  body.force[0] = body.force[1] = body.force[2] = 0.0f;
}

// Gives 1 inside the goal, -1 outside the net and 0 in front. Past the line the side changes only
// in a frame that crosses it, judged at the crossing point: from height -600 to -700 with the
// crossing halfway, y is -650, above the mouth's -624, so the ball went over and gets -1.
void update_goal_side() {
  NetState& n = g_net_state;
  const BallNetBody& b = n.ball_net_body;
  if (b.pos[0] < kInsideFromX) {
    n.net_side = 0;
    return;
  }
  const float dx = b.pos[0] - b.prev[0];
  if (dx == 0.0f) return;
  const float t = (kGoalLineX - b.prev[0]) / dx;
  if (!(t >= 0.0f && t <= 1.0f)) return;
  const float y = b.prev[1] + t * (b.pos[1] - b.prev[1]);
  const float z = b.prev[2] + t * (b.pos[2] - b.prev[2]);
  const bool outward = dx > 0.0f;
  const bool mouth = std::fabs(z) <= kMouthZ && y >= kMouthHeight;
  if (!outward) n.net_side = 0;
  else n.net_side = mouth ? 1 : -1;
}

void read_replay_net_state() {
  std::uint8_t value = 0;
  NetState& n = g_net_state;
  if (!match_output().replay_net_byte(value)) {
    n.net_side = 0;
    n.net_faces = 0;
    return;
  }
  // Undoes the packing at the end of ball_in_net. Inside with the roof touched is 2 * 16 + 2 = 34,
  // which gives back side 1 and faces 2.
  n.net_side = static_cast<std::int8_t>((value & 0x0f) - 1);
  n.net_faces = static_cast<std::uint8_t>(value >> 4);
}

// Chooses between recorder playback, replay and live play, and returns whether the net has work to
// do. Once net_hit is set the answer stays true even with the ball back in front, so that the
// cloth can go on moving.
bool update_net_state() {
  NetState& n = g_net_state;
  n.net_skip = 0;
  const std::uint8_t replay = g_match_players.state.replay_playback;
  const bool replay_changed = replay != n.net_replay;
  n.net_replay = replay;
  n.net_playback = recorder_playing_back() ? 1 : 0;
  if (n.net_playback) {
    request_net_reset();
    n.net_skip = kPlaybackSkip;
    n.net_time_factor = 0.0f;
  } else if (replay) {
    // The live side is put away when a replay starts and restored on the first live frame after
    // it, because the replay overwrites net_side.
    if (replay_changed) n.net_saved_side = n.net_side;
    read_replay_net_state();
    // A replay speed of 8 gives factor 1 and 4 gives 0.5. Factors beyond 1 either way, and
    // standing or backward replays, set net_skip for the cloth step.
    n.net_time_factor = static_cast<float>(match_output().replay_speed()) / 8.0f;
    if (n.net_time_factor > 1.0f || n.net_time_factor < -1.0f) {
      n.net_time_factor = 1.0f;
      n.net_skip = 1;
    }
    if (n.net_time_factor <= 0.0f) n.net_skip = 1;
  } else {
    if (replay_changed) n.net_side = n.net_saved_side;
    init_ball_net_body();
    // Looks at the side of the previous frame, as update_goal_side has not run yet.
    if (n.net_side == 0 || n.outside_part < 1) n.outside_part = 0;
    n.net_time_factor = 1.0f;
    update_goal_side();
    const float* p = n.ball_net_body.pos;
    if (n.net_side == 1 && (p[0] > 14430.0f || p[1] < -960.0f || std::fabs(p[2]) > 1902.0f)) n.net_skip = 1;
  }
  const bool active = n.net_hit ? true : n.net_side != 0;
  if (!active) n.pending = 0;
  return active;
}

// Has to run between working out the forces and adding them: it looks ahead to position plus
// velocity plus force and changes both before they take effect. A bounce drops the force and
// returns 30 per cent of the speed, so 20 becomes -6.
void limit_ball_in_goal(int side, std::uint8_t faces) {
  BallNetBody& b = g_net_state.ball_net_body;
  float* v = b.vel;
  float* f = b.force;
  float p[3];
  for (int a = 0; a < 3; ++a) p[a] = b.pos[a] + v[a] + f[a];
  auto bounce = [&](int a) {
    f[a] = 0.0f;
    v[a] = -0.3f * v[a];
  };
  if (side == 1) {
    // Near the goal line a ball beside or above the opening may not move back towards the pitch,
    // since it would pass through the frame. The outside case below does the same for a ball
    // within the opening.
    if (p[0] <= 13493.0f && v[0] < 0.0f && (std::fabs(p[2]) >= kOuterSideZ || p[1] <= kOuterRoof)) v[0] = 0.0f;
    if ((faces & kFaceBack) && p[0] > 14430.0f && v[0] > 0.0f) bounce(0);
    if ((faces & kFaceRoof) && p[1] < -960.0f && v[1] < 0.0f) bounce(1);
    if ((faces & kFaceLeft) && p[2] < -1902.0f && v[2] < 0.0f) bounce(2);
    if ((faces & kFaceRight) && p[2] > 1902.0f && v[2] > 0.0f) bounce(2);
  } else if (side == -1) {
    if (p[0] <= 13493.0f && v[0] < 0.0f && std::fabs(p[2]) <= kInnerSideZ && p[1] >= kInnerRoof) v[0] = 0.0f;
    if ((faces & kFaceRoof) && p[1] >= -448.0f && v[1] > 0.0f) bounce(1);
    if ((faces & kFaceBack) && p[0] <= 13626.4f && v[0] < 0.0f) bounce(0);
    if ((faces & kFaceLeft) && p[2] > -760.8f && v[2] > 0.0f) bounce(2);
    if ((faces & kFaceRight) && p[2] < 760.8f && v[2] < 0.0f) bounce(2);
  }
}

std::uint8_t apply_net_forces(int side, std::uint8_t previous_faces, int kind) {
  NetState& n = g_net_state;
  BallNetBody& b = n.ball_net_body;
  const NetKindConstants& k = net_kind_constants(kind);
  std::uint8_t faces = 0;
  if (side == 1) {
    faces = inside_face_forces(b, k, b.force);
  } else if (side == -1) {
    faces = outside_face(b, k, b.force);
  } else {
    b.force[0] = b.force[1] = b.force[2] = 0.0f;
    return 0;
  }
  float before[3];
  // The velocity is kept as it was before small values are zeroed, so the reversal test at the end
  // compares with the true incoming motion.
  for (int a = 0; a < 3; ++a) {
    before[a] = b.vel[a];
    if (std::fabs(b.vel[a]) < kStopSpeed) b.vel[a] = 0.0f;
  }
  limit_ball_in_goal(side, faces);
  for (int a = 0; a < 3; ++a) b.vel[a] += b.force[a] * k.force_scale;
  const float s = frame_scale();
  BallMotion& m = g_ball.m;
  m.vertical_speed = b.vel[1] * s;
  float vx = b.vel[0] * s, vz = b.vel[2] * s;
  mirror_back(vx, vz);
  // z is negated because dir_step_z counts against the sense of the angle; init_ball_net_body
  // relies on the same convention the other way.
  m.direction = atan2_angle16(static_cast<std::int32_t>(-vz), static_cast<std::int32_t>(vx));
  m.speed = static_cast<std::int32_t>(std::sqrt(vx * vx + vz * vz));
  // A face touched in the previous frame is not fresh, so a ball resting in the net does not post
  // an event and change its spin every frame.
  const std::uint8_t fresh = static_cast<std::uint8_t>(faces & ~previous_faces);
  for (std::uint8_t bit : {kFaceBack, kFaceRoof, kFaceLeft, kFaceRight}) {
    if (!(fresh & bit)) continue;
    net_spin_change(face_code(side, bit));
    set_event_at_ball();
    const int part = frame_hit_part(side, bit);
    post_frame_hit_event(static_cast<std::uint8_t>(part));
    if (side == -1) keep_outside_part(part);
  }
  for (int a = 0; a < 3; ++a) {
    // A reversal on any axis changes the spin once more, but the break keeps it to one change a
    // frame.
    if (reversed(before[a], b.vel[a])) {
      net_spin_change(face_code(side, faces));
      break;
    }
  }
  return faces;
}

// The code follows the way the face pushes the ball, not its place. The right face from inside and
// the left from outside both push towards negative z and share 3. With several faces set the back
// comes first, then right, left and roof.
int face_code(int side, std::uint8_t faces) {
  if (side == 1) {
    if (faces & kFaceBack) return 5;
    if (faces & kFaceRight) return 3;
    if (faces & kFaceLeft) return 4;
    if (faces & kFaceRoof) return 2;
  } else if (side == -1) {
    if (faces & kFaceBack) return 6;
    if (faces & kFaceRight) return 4;
    if (faces & kFaceLeft) return 3;
    if (faces & kFaceRoof) return 1;
  }
  return 0;
}

// Rebuilds spin and curl from the motion along the face struck, so it must run after the new
// velocity and direction are stored. Code 0, no face, leaves the ball as it is.
void net_spin_change(int code) {
  if (code < 1 || code > 6) return;
  BallMotion& m = g_ball.m;
  const float* v = g_net_state.ball_net_body.vel;
  const float s = frame_scale();
  const bool mirrored = g_ball.m.x < 0.0f;
  float a0 = 0.0f;
  if (m.curl != 0) {
    // curl holds the inverse of the bend, so a smaller number bends more, and 0 means none and
    // must not be divided by.
    a0 = static_cast<float>(10000 / m.curl);
    if (m.curl_side == 0) a0 = -a0;
  }
  const std::int32_t half_spin = m.spin / 2;
  float sv = static_cast<float>(-dir_step_z(m.direction, half_spin));
  float sw = static_cast<float>(dir_step_x(m.direction, half_spin));
  float A0 = static_cast<float>(-dir_step_z(m.direction, 10000)) * 0.0001f;
  float B0 = static_cast<float>(dir_step_x(m.direction, 10000)) * 0.0001f;
  if (mirrored) {
    sv = -sv;
    sw = -sw;
    A0 = -A0;
    B0 = -B0;
  }
  const bool still = v[0] == 0.0f && v[1] == 0.0f && v[2] == 0.0f;
  float C = 0, D = 0, A = 0, B = 0, a = 0;
  int k = 1;
  switch (code) {
    case 1: C = s * v[2] / 4, D = -s * v[0] / 4, A = -A0, B = -B0, a = still ? 0.0f : 0.7f * a0; break;
    case 2: C = s * v[2] / 4, D = -s * v[0] / 4, A = A0, B = B0, a = still ? 0.0f : 0.7f * a0; break;
    case 3: C = -s * v[1] / 4, D = 0.7f * sw, A = -A0, B = B0, a = s * v[0] / 4, k = -1; break;
    case 4: C = -s * v[1] / 4, D = 0.7f * sw, A = A0, B = B0, a = s * v[0] / 4; break;
    case 5: C = 0.7f * sv, D = s * v[1] / 4, A = A0, B = -B0, a = -s * v[2] / 4, k = -1; break;
    default: C = 0.7f * sv, D = s * v[1] / 4, A = A0, B = B0, a = -s * v[2] / 4; break;
  }
  const float ak = a * static_cast<float>(k);
  m.curl_side = ak >= 0.0f ? 1 : 0;
  if (ak == 0.0f) {
    m.curl = 0;
  } else {
    const std::int32_t nn = static_cast<std::int32_t>(10000.0f / std::fabs(ak));
    // The result is one of three steps: a bend of 200 gives 50 and is stored as 64, 100 gives 100
    // and is stored as 96, 50 gives 200 and is stored as 128.
    m.curl = static_cast<std::uint16_t>(nn < 64 ? 64 : (nn > 128 ? 128 : 96));
  }
  const float sign = mirrored ? -1.0f : 1.0f;
  m.spin = static_cast<std::int32_t>(2.0f * (sign * C * A + sign * D * B));
}

void ball_in_net() {
  NetState& n = g_net_state;
  const int kind = (g_net_cloth.flags & 2) ? kPlayerPushKind : n.net_kind;
  const BallMotion& m = g_ball.m;
  const bool near = std::fabs(m.x) < 14242.0f && std::fabs(m.y) < 808.0f && std::fabs(m.z) < 1231.0f;
  if (g_net_cloth.reset_request) reset_net_cloth();
  const bool active = update_net_state();
  // A replay byte can unpack to a side outside -1 to 1; such a value counts as in front of the
  // net.
  if (n.net_side < -1 || n.net_side > 1) n.net_side = 0;
  if (active && !n.net_replay && !n.net_playback) {
    n.net_faces = apply_net_forces(n.net_side, n.net_faces, kind);
    if (!near) n.net_faces = 0;
  }
  const float point[3] = {m.x, m.y, m.z};
  // From outside the ball may push only the faces it touches; otherwise all four are open to it.
  const int mask = n.net_side == -1 ? n.net_faces : 15;
  if (!g_ball_play.keeper_ball_flag && near && push_net_cloth(point, n.net_side, mask) > 0) {
    g_net_cloth.flags |= 1;
    n.net_hit = 1;
  }
  if (n.net_hit) {
    if (!g_net_cloth.frozen && step_net_cloth(n.net_skip, kind, n.net_time_factor) == 0) request_net_reset();
    // The cloth has just moved by itself, so it is pushed again to keep the ball from ending the
    // frame on the wrong side of it.
    if (!g_ball_play.keeper_ball_flag && near) push_net_cloth(point, n.net_side, mask);
    write_net_border();
  }
  match_output().net_update(n.net_hit ? 1 : 0);
  g_goal_contact.net_side = (n.net_side != 0 && n.net_hit && n.net_faces != 0) ? 1 : 0;
  n.net_packed = static_cast<std::uint8_t>(n.net_faces * 16 + ((n.net_side + 1) & 0x0f));
}

bool net_replay_allowed() {
  const std::uint32_t run = match_run_kind();
  if (g_match_settings.play_mode == kPlayModeDrills || run == 4) return true;
  return run == 0 && get_game_state(1) == 13;
}

int net_side() { return g_net_state.net_side; }
bool net_was_hit() { return g_net_state.net_hit != 0; }
std::int32_t net_outside_part() { return g_net_state.outside_part; }

// While the ball is outside the net the highest code wins, so the back (8) replaces the roof (7)
// or a side (6) but not the other way round. update_net_state clears it once the ball is in front.
void keep_outside_part(std::int32_t code) {
  NetState& n = g_net_state;
  n.outside_part = n.net_side == 0 ? code : (code > n.outside_part ? code : n.outside_part);
}

std::uint8_t net_packed_value() { return g_net_state.net_packed; }
