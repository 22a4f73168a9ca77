// Subject framing, pitch limits and depth of field of the match camera.
//
// Framing works in camera space (x right, y downward, z depth). The framing
// subjects are reduced to one capsule (a lower and an upper point with a
// radius); the capsule is fitted into the safe area (75 % of the half
// extents the view width gives), shortened from below when it does not fit,
// and the aim point becomes the new target. The margins (how far the
// subjects stand inside or outside the frame, in screen units) tell the
// response stage how urgently to follow. The pitch limits then keep the
// target on the ground, inside the goal and touch lines or inside the
// polygon of the pitch corners, easing in over up to 40 frames.
#include <algorithm>
#include <cmath>

#include "graphics/characters/character_model.h"
#include "graphics/data/view_params.h"
#include "match/core/match_player.h"
#include "presentation/camera_local.h"
#include "presentation/match_camera.h"

using namespace camera_detail;

DepthOfFieldOut g_dof_out;

namespace {

MatchCamera& cam() { return g_match_camera; }

constexpr float kCornerX = 16065.0f, kCornerZ = 8929.0f;
constexpr float kCornerClampX = 14965.0f;
constexpr float kCornerDirX = 0.34202f, kCornerDirZ = 0.939693f;
constexpr float kMiddleZ = 8779.0f;
constexpr float kGoalLineLimit = 14865.0f, kFreeGoalLimit = 40395.0f;
constexpr float kTouchLineLimit = 10129.0f, kFreeTouchLimit = 26187.0f;
constexpr std::uint8_t kCounterMax = 40;

float safe_x(float w) { return w * 192.0f / kCameraScreenDistance; }
float safe_y(float w) { return w * 144.0f / kCameraScreenDistance; }

// The combined record (summed, then averaged) and spread of a list of
// subjects, in camera space.
void combine_subjects(const int* subjects, int n, SubjectRecord* out, float spread[2]) {
  MatchCamera& c = cam();
  SubjectRecord sum;
  float box[4] = {0, 0, 0, 0};  // min x, max x, min y, max y
  for (int k = 0; k < n; ++k) {
    const SubjectRecord r = subject_record(subjects[k]);
    const CamVec P = c.subject_view[subjects[k]];
    const float rr = r.radius;
    if (k == 0) {
      box[0] = P.x - rr, box[1] = P.x + rr, box[2] = P.y - rr, box[3] = P.y + rr;
      sum = r;
    } else {
      box[0] = std::min(box[0], P.x - rr), box[1] = std::max(box[1], P.x + rr);
      box[2] = std::min(box[2], P.y - rr), box[3] = std::max(box[3], P.y + rr);
      const float kk = static_cast<float>(k + 1);
      // y grows downward. A subject below the running mean replaces that mean, another is averaged
      // in: lower.y of -100 then 0 ends at 0, while 0 then -100 ends at -50. upper.y mirrors this
      // upward.
      const float low_y = std::max(sum.lower.y + r.lower.y, kk * r.lower.y);
      const float up_y = std::min(sum.upper.y + r.upper.y, kk * r.upper.y);
      sum.lower = add(sum.lower, r.lower);
      sum.lower.w += r.lower.w;
      sum.upper = add(sum.upper, r.upper);
      sum.upper.w += r.upper.w;
      sum.lower.y = low_y;
      sum.upper.y = up_y;
      sum.radius += r.radius;
    }
  }
  const float inv = 1.0f / static_cast<float>(std::max(n, 1));
  sum.lower = vec(sum.lower.x * inv, sum.lower.y * inv, sum.lower.z * inv, sum.lower.w * inv);
  sum.upper = vec(sum.upper.x * inv, sum.upper.y * inv, sum.upper.z * inv, sum.upper.w * inv);
  sum.radius *= inv;
  *out = sum;
  // The box less one averaged capsule. Centres at x -100 and 300 with radius 50 give a box of 500
  // and a spread of 400; a single subject gives 0.
  spread[0] = std::max(box[1] - box[0] - 2.0f * sum.radius, 0.0f);
  spread[1] = std::max(box[3] - box[2] - 2.0f * sum.radius, 0.0f);
}

struct Fit {
  CamVec aim;
  float margins[4];  // left, bottom, right, top (camera units)
};

// Fits a capsule from its world record into the safe area.
Fit fit_capsule(const SubjectRecord& rec, const float spread[2], bool vertical_axis, float w) {
  // Works relative to A, the lower point in camera space: the axis ends move out to the capsule's
  // screen outline, spread apart, and are averaged into the aim.
  MatchCamera& c = cam();
  const float sx = safe_x(w), sy = safe_y(w);
  CamVec lower = vec(rec.lower.x, rec.lower.y, rec.lower.z);
  CamVec upper = vec(rec.upper.x, rec.upper.y, rec.upper.z);
  if (vertical_axis) upper = vec(lower.x, std::min(lower.y, upper.y), lower.z);
  CamVec d = sub(upper, lower);
  float L = length3(d);
  CamVec a_world = L > 0.0f ? scale(d, 1.0f / L) : vec(0, 1, 0, 0);
  if (L == 0.0f) a_world = vec(0, 1, 0, 0);
  a_world.w = 0.0f;
  const CamVec a = world_to_camera(c.basis, a_world);
  const CamVec A = world_to_camera(c.basis, vec(lower.x, lower.y, lower.z, 1.0f));
  const float r = rec.radius;
  // The depth axis less its part along a, hence at right angles to a. It vanishes when the capsule
  // points along the view, where the plain depth axis stands in.
  CamVec n = vec(-a.z * a.x, -a.z * a.y, 1.0f - a.z * a.z, 0.0f);
  const float nl = length3(n);
  n = nl > 0.0001f ? scale(n, 1.0f / nl) : vec(0, 0, 1, 0);
  const CamVec s = cross3(n, a);
  CamVec top = scale(a, L + rec.upper.w);
  CamVec bottom = scale(a, -rec.lower.w);
  // On screen n runs along -a.z times a, so the sign of a.z tells which way is outward. Both
  // branches lengthen the outline at each end.
  if (a.z >= 0.0f) {
    top = sub(top, scale(n, r));
    bottom = add(bottom, scale(n, r));
  } else {
    top = add(top, scale(n, r));
    bottom = sub(bottom, scale(n, r));
  }
  // s works out as (-a.y, a.x, 0) / nl, and sgn turns it outward for top in x and y. An upright a
  // = (0, -1, 0) gives s.x = 1 and sgn = -1, so top.x becomes r and bottom.x -r.
  const bool same_sign = (a.x >= 0.0f) == (a.y >= 0.0f);
  const float sgn = same_sign ? 1.0f : -1.0f;
  top.x -= sgn * r * s.x, top.y += sgn * r * s.y;
  bottom.x += sgn * r * s.x, bottom.y -= sgn * r * s.y;
  const float range_x[2] = {std::min(a.x * L, 0.0f), std::max(a.x * L, 0.0f)};
  const float range_y[2] = {std::min(a.y * L, 0.0f), std::max(a.y * L, 0.0f)};
  // Push apart by half the spread.
  const auto push = [](float& hi_or_lo_a, float& b, float half) {
    if (hi_or_lo_a >= b) hi_or_lo_a += half, b -= half;
    else hi_or_lo_a -= half, b += half;
  };
  push(top.x, bottom.x, spread[0] * 0.5f);
  push(top.y, bottom.y, spread[1] * 0.5f);
  // Fit.
  const float ax = std::fabs(a.x), ay = std::fabs(a.y);
  // q is the vertical share of the projected axis and decides whether height, width or a mix sets
  // the cut. The mix weights add up to 0.4, hence the factor 2.5.
  const float q = ax + ay > 0.0f ? ay / (ay + ax) : 1.0f;
  // Length to cut so the height fits, negative while there is room. For sy = 100, top.y = -250,
  // bottom.y = 10 and a.y = -1 the slack is -150 + 90, so e = 60; bottom.y moves to -50 and the
  // height is 200.
  const float e = ay > 0.0f ? ((sy - std::fabs(top.y)) + (sy - std::fabs(bottom.y))) / -ay : 0.0f;
  const float o = ax > 0.0f ? ((sx - std::fabs(bottom.x)) + (sx - std::fabs(top.x))) / -ax : 0.0f;
  float u;
  if (q > 0.7f) u = e;
  else if (q < 0.3f) u = o;
  else u = (std::max(o, 0.0f) * (0.7f - q) + std::max(e, 0.0f) * (q - 0.3f)) * 2.5000002f;
  if (u > 0.0f) bottom = add(bottom, scale(a, u));
  CamVec centre = scale(add(top, bottom), 0.5f);
  centre.x = clampf(centre.x, range_x[0], range_x[1]);
  centre.y = clampf(centre.y, range_y[0], range_y[1]);
  Fit f;
  f.aim = vec(A.x + centre.x, A.y + centre.y, A.z + (top.z + bottom.z) * 0.5f, 1.0f);
  top = sub(top, centre);
  bottom = sub(bottom, centre);
  // top has to hold the larger coordinates: margins 0 and 1 then turn positive, and 2 and 3
  // negative, when an edge crosses the safe border. With sx = 100, bottom.x = -120 gives margin 0
  // = 20.
  if (top.x < bottom.x) std::swap(top.x, bottom.x);
  if (top.y < bottom.y) std::swap(top.y, bottom.y);
  f.margins[0] = -sx - bottom.x;
  f.margins[2] = sx - top.x;
  f.margins[1] = -sy - bottom.y;
  f.margins[3] = sy - top.y;
  return f;
}

bool player_active(int i) {
  const CharacterModel* m = charmodel_of(g_match_players.slots[i].motion_slot);
  return m && m->state == 2 && m->visible && m->instance;
}

}  // namespace

// Order matters: subject_view is expressed in the new basis, and update_extra_subjects reads both
// subject_view and the view width. Subjects that are not visible keep their earlier subject_view.
void init_subject_framing() {
  MatchCamera& c = cam();
  const SubjectRecord rec = subject_record(camera_subject(0, 0));
  build_view_basis(c.basis, rec.upper, c.eye);
  update_view_width(length3(sub(rec.upper, c.eye)));
  for (int s = 0; s < kCameraSubjects; ++s) {
    if (!subject_visible(s)) continue;
    c.subject_view[s] = world_to_camera(c.basis, subject_position(s));
  }
  if (static_cast<int>(c.elapsed) % 60 == 0) update_extra_subjects();
}

// Gathers in a bit mask the subjects inside a box around the first framing subject. framing_state
// bits choose the candidates: 1 the same team, 2 the other, 4 the ball, 8 the fixed point. Without
// a selection or radius the old mask stays.
void update_extra_subjects() {
  MatchCamera& c = cam();
  const int selection = c.framing_state & 0xF;
  if (c.extra_radius <= 0.0f || selection == 0) return;
  c.extra_subjects = 0;
  const int s = camera_subject(0, 0);
  const CamVec P = c.subject_view[std::min(s, kCameraSubjects - 1)];
  const float w = camera_view_width();
  const float rx = w * c.extra_radius * 256.0f / kCameraScreenDistance;
  const float ry = w * c.extra_radius * 192.0f / kCameraScreenDistance;
  const float rz = clampf(std::fabs(P.z) * 0.03f, rx, 3.0f * rx);
  const auto near_enough = [&](int i) {
    const CamVec& V = c.subject_view[i];
    return std::fabs(V.x - P.x) < rx && std::fabs(V.y - P.y) < ry && std::fabs(V.z - P.z) < rz;
  };
  const auto consider = [&](int i) {
    if (i == s) return;
    if (i <= 22 && !player_active(i)) return;
    if (near_enough(i)) c.extra_subjects |= 1u << i;
  };
  if (selection & 3) {
    const bool own_first = s >= 1 && s <= 11;
    const bool own_second = s >= 12 && s <= 22;
    for (int i = 1; i <= 22; ++i) {
      const bool own = own_first ? i <= 11 : (own_second ? i >= 12 : true);
      const bool other = own_first ? i >= 12 : (own_second ? i <= 11 : true);
      if (((selection & 1) && own) || ((selection & 2) && other)) consider(i);
    }
    consider(0);
  }
  if (selection & 4) consider(kSubjectBall);
  if (selection & 8) consider(kSubjectFixedPoint);
}

// Bit 0x10 says the basis and subject_view are ready; later calls reuse them until
// orient_and_frame_camera clears it. margins may be null.
CamVec frame_subjects(float* margins) {
  MatchCamera& c = cam();
  if (!(c.framing_state & 0x10)) {
    init_subject_framing();
    c.framing_state |= 0x10;
  }
  const float w = camera_view_width();
  int list[2];
  const int n = c.subject_count[0];
  for (int i = 0; i < 2; ++i) list[i] = camera_subject(0, i);
  SubjectRecord rec;
  float spread[2] = {0.0f, 0.0f};
  if (n >= 2) combine_subjects(list, n, &rec, spread);
  else rec = subject_record(list[0]);
  c.frame_record = rec;
  c.frame_spread[0] = spread[0], c.frame_spread[1] = spread[1];
  c.frame_blend = 1.0f;
  Fit main = fit_capsule(rec, spread, false, w);
  CamVec aim = main.aim;
  float m[4] = {main.margins[0], main.margins[1], main.margins[2], main.margins[3]};
  if (c.extra_subjects && c.extra_weight != 0.0f) {
    int extra[kCameraSubjects];
    int count = 0;
    for (int i = 0; i < kCameraSubjects; ++i)
      if (c.extra_subjects & (1u << i)) extra[count++] = i;
    SubjectRecord er;
    float es[2];
    combine_subjects(extra, count, &er, es);
    c.extra_record = er;
    c.extra_spread[0] = es[0], c.extra_spread[1] = es[1];
    const Fit ex = fit_capsule(er, es, true, w);
    // The aim moves toward the extras by extra_weight of the distance, within the slack of the
    // main capsule: margins of -50 and 30 allow shifts from -30 to 50. min and max sort the
    // bounds, which swap when the capsule is larger than the safe area.
    const float shift_x = clampf((ex.aim.x - aim.x) * c.extra_weight, std::min(-m[0], -m[2]), std::max(-m[0], -m[2]));
    const float shift_y = clampf((ex.aim.y - aim.y) * c.extra_weight, std::min(-m[1], -m[3]), std::max(-m[1], -m[3]));
    aim.x += shift_x;
    aim.y += shift_y;
    const float off_x = ex.aim.x - aim.x, off_y = ex.aim.y - aim.y;
    m[0] = std::max(m[0] + shift_x, ex.margins[0] - off_x);
    m[1] = std::max(m[1] + shift_y, ex.margins[1] - off_y);
    m[2] = std::min(m[2] + shift_x, ex.margins[2] - off_x);
    m[3] = std::min(m[3] + shift_y, ex.margins[3] - off_y);
  }
  aim.w = 1.0f;
  const CamVec target = camera_to_world(c.basis, aim);
  if (margins) {
    const float sx = std::max(safe_x(w), 0.0001f), sy = std::max(safe_y(w), 0.0001f);
    // An edge on or past the safe border reports exactly 0.2 in size. With sx = 100 a margin of
    // -50 gives -50 / 125 - 0.2 = -0.6.
    margins[0] = std::min(m[0], 0.0f) / (1.25f * sx) - 0.2f;
    margins[1] = std::min(m[1], 0.0f) / (1.25f * sy) - 0.2f;
    margins[2] = std::max(m[2], 0.0f) / (1.25f * sx) + 0.2f;
    margins[3] = std::max(m[3], 0.0f) / (1.25f * sy) + 0.2f;
  }
  return vec(target.x, target.y, target.z, 1.0f);
}

void orient_and_frame_camera(bool path_ran) {
  MatchCamera& c = cam();
  // Here eye and target are offsets relative to the heading, so they turn about the origin first
  // and then move by the mean position of the second subject group.
  if ((c.lock_flags & kLockHeading) && path_ran) {
    std::uint32_t h = c.heading;
    if ((c.path.kind & 15) == 4) h += 0x4000;
    float a = angle_radians(h);
    if (a > plat::D3DX_PI) a -= 2.0f * plat::D3DX_PI;
    const float ca = std::cos(a), sa = std::sin(a);
    const auto turn = [&](CamVec& v) {
      const float x = v.x * ca + v.z * sa, z = -v.x * sa + v.z * ca;
      v.x = x, v.z = z;
    };
    turn(c.eye);
    turn(c.target);
    const int n = std::max<int>(c.subject_count[1], 1);
    CamVec P = vec(0, 0, 0);
    for (int i = 0; i < n; ++i) P = add(P, subject_position(camera_subject(1, i)));
    P = scale(P, 1.0f / static_cast<float>(n));
    const int first = camera_subject(0, 0);
    if (first <= 22) {
      const CharacterModel* m = charmodel_of(g_match_players.slots[first].motion_slot);
      const float height = m ? static_cast<float>(m->appearance[kAppearanceHeight]) + 148.0f : 183.0f;
      // A height of 193 lifts P by 25.6, and 183 leaves it alone. The min keeps P.y + eye.y at -10
      // or less, so the eye ends at least 10 above y = 0.
      P.y = std::min(P.y - 2.56f * (height - 183.0f), -c.eye.y - 10.0f);
    }
    c.eye = add(c.eye, P);
    c.target = add(c.target, P);
  }
  c.framing_state &= static_cast<std::uint16_t>(~0x30u);
  // A positive value is a projection distance; one of zero or less is a negated view distance,
  // handed on below.
  if (c.projection_distance > 0.0f && c.projection_distance < c.min_projection) c.projection_distance = c.min_projection;
  if (c.lock_flags & kLockFraming) {
    if (c.projection_distance <= 0.0f && path_ran) set_camera_view_distance(-c.projection_distance);
    c.target = frame_subjects(c.margins);
  } else {
    update_view_width(length3(sub(c.target, c.eye)));
    for (float& m : c.margins) m = 0.0f;
  }
  std::uint32_t set = c.extra_subjects;
  const int count = std::max<int>(c.subject_count[0], 1);
  for (int i = 0; i < count; ++i) set |= 1u << camera_subject(0, i);
  if (set != c.previous_subject_set) {
    c.framing_state |= 0x20;
    c.previous_subject_set = set;
  }
  if (c.lock_flags & kLockFraming) {
    // The limits depend on the view width, and the width on the distance to the target, so a moved
    // target needs a new width and a second pass. Limit counters can step in both passes.
    limit_camera_target(&c.target, camera_view_width());
    update_view_width(length3(sub(c.target, c.eye)));
    limit_camera_target(&c.target, camera_view_width());
  }
}

// ------------------------------------------------------------ pitch limits

namespace {

struct P2 {
  float x, z;
};

P2 view_edge_point(P2 corner, P2 dir, float corner_height, float w) {
  const MatchCamera& c = cam();
  const float ex = corner.x - c.eye.x, ez = corner.z - c.eye.z;
  float l = std::sqrt(ex * ex + ez * ez);
  if (l == 0.0f) l = 0.001f;
  const float cosv = (dir.x * ex + dir.z * ez) / l;
  const float dh = corner_height - c.eye.y;
  const float r = 0.155f * w;
  float u;
  if (cosv >= 0.0f) {
    u = r * 1.27f * (1.0f - cosv) + cosv * (dh < l * 0.39f ? r * l * 0.39f / dh : r);
  } else {
    const float t = 0.55f * l > dh ? r + (1.0f - dh / (0.55f * l)) * (w - r) : r;
    u = r * 1.27f * (1.0f + cosv) - cosv * t;
  }
  return {corner.x - dir.x * u, corner.z - dir.z * u};
}

// Cross product of the edges meeting at vertex j. In the order limit_corners builds, a convex
// corner is negative: (1, 0) followed by (0, 1) gives -1. j may run past n but not below 0, so
// callers add n first.
float turn_at(const P2* V, int n, int j) {
  const P2& a0 = V[(j - 1 + n) % n];
  const P2& a1 = V[j % n];
  const P2& b1 = V[(j + 1) % n];
  const float ax = a1.x - a0.x, az = a1.z - a0.z;
  const float bx = b1.x - a1.x, bz = b1.z - a1.z;
  return az * bx - ax * bz;
}

// Follows the ground line from eye to target through a polygon of 4 to 6 inset points. If the
// target lies outside, a boundary point is chosen and the target blended toward it.
void limit_corners(CamVec* target, float w) {
  MatchCamera& c = cam();
  target->x = clampf(target->x, -kCornerClampX, kCornerClampX);
  target->z = clampf(target->z, -kCornerZ, kCornerZ);
  P2 V[6];
  int n = 0;
  // The near side is the goal-line side at negative z.
  const P2 near_left = view_edge_point({-kCornerX, -kCornerZ}, {-kCornerDirX, -kCornerDirZ}, 0.0f, w);
  const P2 near_right = view_edge_point({kCornerX, -kCornerZ}, {kCornerDirX, -kCornerDirZ}, 0.0f, w);
  const P2 far_right = view_edge_point({kCornerX, kCornerZ}, {kCornerDirX, kCornerDirZ}, 0.0f, w);
  const P2 far_left = view_edge_point({-kCornerX, kCornerZ}, {-kCornerDirX, kCornerDirZ}, 0.0f, w);
  V[n++] = near_left;
  // While the eye's x lies between the corner points, the stretch straight across from it gets its
  // own vertex and inset. Insets can swap left and right, hence min and max.
  if (c.eye.x > std::min(near_left.x, near_right.x) && c.eye.x < std::max(near_left.x, near_right.x))
    V[n++] = view_edge_point({c.eye.x, -kMiddleZ}, {0.0f, -1.0f}, 0.0f, w);
  V[n++] = near_right;
  V[n++] = far_right;
  if (c.eye.x > std::min(far_left.x, far_right.x) && c.eye.x < std::max(far_left.x, far_right.x))
    V[n++] = view_edge_point({c.eye.x, kMiddleZ}, {0.0f, 1.0f}, 0.0f, w);
  V[n++] = far_left;
  struct Crossing {
    bool set = false;
    float t = 0, s = 0;
    int k = 0;
  } side[2];
  const float E[2] = {c.eye.x, c.eye.z};
  const float T[2] = {target->x, target->z};
  for (int k = 0; k < n; ++k) {
    const P2& a = V[k];
    const P2& b = V[(k + 1) % n];
    const float A2[2] = {a.x, a.z}, B2[2] = {b.x, b.z};
    float t, s;
    const float cr = line_intersection_2d(E, T, A2, B2, &t, &s);
    if (cr == 0.0f) continue;
    // The sign of cr sorts crossings by direction: the choices below take side 1 as entering the
    // polygon and side 0 as leaving it.
    const int sd = cr < 0.0f ? 1 : 0;
    Crossing& here = side[sd];
    Crossing& other = side[1 - sd];
    if (here.set && here.s >= 0.0f && here.s <= 1.0f) continue;
    if (s >= 0.0f) {
      here = {true, t, s, k};
      continue;
    }
    // With s below 0 the line passes before the edge's start. That counts on the first edge, or
    // when the other side holds a crossing past an edge's end; the turns around vertex k then
    // decide whether to accept this one and stop or drop the other.
    if (!other.set || other.s <= 1.0f) {
      if (k == 0) here = {true, t, s, k};
      continue;
    }
    const float tk = turn_at(V, n, k), tk1 = turn_at(V, n, k + 1), tkm = turn_at(V, n, k - 1 + n);
    if (tk < 0.0f || tk * tk1 >= 0.0f || tkm * tk1 >= 0.0f) {
      here = {true, t, s, k};
      break;
    }
    other.set = false;
  }
  // Without a crossing on both sides there is no boundary to pull toward:
  // the target keeps its place.
  if (!side[0].set || !side[1].set) return;
  const auto edge_point = [&](const Crossing& x) {
    const P2& a = V[x.k];
    const P2& b = V[(x.k + 1) % n];
    const float s = clampf(x.s, 0.0f, 1.0f);
    return P2{a.x + (b.x - a.x) * s, a.z + (b.z - a.z) * s};
  };
  const P2 B0 = edge_point(side[0]), B1 = edge_point(side[1]);
  const float t0 = side[0].t, t1 = side[1].t;
  P2 bp;
  // t is 1 at the target. In this case the crossing nearer the target weighs more; crossings in
  // reversed order give their midpoint. Otherwise t1 above 1 means the target is short of the
  // polygon, t0 below 1 that it is past it: t1 = 0.2 with t0 = 0.8 pulls back to B0. In between it
  // is inside and the easing restarts.
  if (side[0].s * side[1].s < 0.0f) {
    const float w0 = std::fabs(t0 - 1.0f), w1 = std::fabs(t1 - 1.0f);
    bp = {(B1.x * w0 + B0.x * w1) / (w0 + w1), (B1.z * w0 + B0.z * w1) / (w0 + w1)};
  } else if (t0 <= t1) {
    bp = {(B0.x + B1.x) * 0.5f, (B0.z + B1.z) * 0.5f};
  } else if (t1 > 1.0f) {
    bp = B1;
  } else if (t0 < 1.0f) {
    bp = B0;
  } else {
    c.limit_counter[0] = c.limit_counter[2] = 0;
    return;
  }
  std::uint8_t& cx = c.limit_counter[0];
  std::uint8_t& cz = c.limit_counter[2];
  if (c.first_frame) cx = cz = kCounterMax;
  else {
    cx = static_cast<std::uint8_t>(std::min<int>(cx + 1, kCounterMax));
    cz = static_cast<std::uint8_t>(std::min<int>(cz + 1, kCounterMax));
  }
  // The counter weighs the boundary point against 1 for the target: from 0 toward 1000, a count of
  // 1 gives 500 and 40 gives 975.6.
  target->x = (bp.x * cx + target->x) / (cx + 1.0f);
  target->z = (bp.z * cz + target->z) / (cz + 1.0f);
}

}  // namespace

void limit_camera_target(CamVec* target, float w) {
  MatchCamera& c = cam();
  const std::uint16_t f = c.limit_flags;
  if (f & kLimitGround) {
    target->y = 0.0f;
  } else if (f & kLimitHeightSmooth) {
    const float u = w * 0.0768f;
    const float k = std::min(u, 235.24992f);
    // Lowers the target by u but leaves it at least k above the ground. With w = 1000 both are
    // 76.8: -300 becomes -223.2, and -100 becomes -76.8.
    float y = target->y < -(u + k) ? target->y + u : -k;
    // T is a soft ceiling, about -249.9 for w = 1000. A y of -323.2 lies above it, and a count of
    // 1 eases it halfway, to -286.6.
    const float T = std::min(-w * 0.111709096f, -1.3f * k) - 1.8f * k;
    std::uint8_t& cnt = c.limit_counter[1];
    if (y < T) {
      cnt = c.first_frame ? kCounterMax : static_cast<std::uint8_t>(std::min<int>(cnt + 1, kCounterMax));
      y = (y + T * cnt) / (cnt + 1.0f);
    } else {
      cnt = 0;
    }
    target->y = y;
  }
  if (f & kLimitCorners) limit_corners(target, w);
  // Half the frame width, so a flagged line holds back the frame's edge, not just its centre.
  const float h = w * 256.0f / kCameraScreenDistance;
  bool limited = false;
  const float upper_x = (f & kLimitFarGoalLine) ? kGoalLineLimit - h : kFreeGoalLimit;
  const float lower_x = (f & kLimitNearGoalLine) ? -(kGoalLineLimit - h) : -kFreeGoalLimit;
  if (target->x > upper_x) target->x = upper_x, limited = true;
  if (target->x < lower_x) target->x = lower_x, limited = true;
  const float upper_z = (f & kLimitNearTouchLine) ? kTouchLineLimit - h : kFreeTouchLimit;
  const float lower_z = (f & kLimitFarTouchLine) ? -(kTouchLineLimit - h) : -kFreeTouchLimit;
  if (target->z > upper_z) target->z = upper_z, limited = true;
  if (target->z < lower_z) target->z = lower_z, limited = true;
  if (f & (kLimitNearGoalLine | kLimitFarGoalLine | kLimitNearTouchLine | kLimitFarTouchLine)) {
    if (limited) c.limit_counter[0] = static_cast<std::uint8_t>(std::min<int>(c.limit_counter[0] + 1, kCounterMax));
    else c.limit_counter[0] = 0;
  }
}

int pitch_edges_visible() {
  const MatchCamera& c = cam();
  static constexpr float kCorners[4][2] = {{14489, 9753}, {-14489, 9753}, {-14489, -9753}, {14489, -9753}};
  float sx[4];
  for (int i = 0; i < 4; ++i) {
    const CamVec p = world_to_camera(c.basis, vec(kCorners[i][0], 0.0f, kCorners[i][1], 1.0f));
    // Screen x in half widths, 1 being the frame's edge. The depth floor keeps corners at or
    // behind the eye from dividing by zero or flipping sign.
    sx[i] = p.x * c.projection_distance / (256.0f * std::max(p.z, 1.0f));
  }
  static constexpr int kPairs[4][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}};
  static constexpr int kBits[4] = {1, 4, 2, 8};
  int bits = 0;
  for (int i = 0; i < 4; ++i) {
    const float a = sx[kPairs[i][0]], b = sx[kPairs[i][1]];
    // The edge must run right to left on screen with both corners beyond 1.3: a = 1.6 and b = -1.5
    // set its bit. Bits 1 and 2 belong to the sides at z 9753 and -9753, 4 and 8 to those at x
    // -14489 and 14489.
    if (b < a && std::fabs(a) > 1.3f && std::fabs(b) > 1.3f) bits |= kBits[i];
  }
  return bits;
}

// ----------------------------------------------------------- depth of field

int find_focus_subjects(float* near_depth, float* far_depth) {
  // Bit 1 means near_depth was written, bit 2 far_depth; an output without its bit stays
  // untouched. Models are ranked by their own depth, then the chosen ones are measured along the
  // view axis.
  const MatchCamera& c = cam();
  int bits = 0;
  float nearest = 100.0f, farthest = -1.0f;
  int near_i = -1, far_i = -1;
  for (int i = 1; i <= 22; ++i) {
    const CharacterModel* m = charmodel_of(g_match_players.slots[i].motion_slot);
    if (!m || m->state != 2 || !m->visible || m->culled) continue;
    if (m->depth < nearest) nearest = m->depth, near_i = i;
    if (m->depth > farthest) farthest = m->depth, far_i = i;
  }
  const auto depth_of = [&](int i) {
    const MatchPlayer& p = g_match_players.slots[i];
    return dot3(sub(vec(p.x, p.y, p.z), c.eye), c.basis[0]);
  };
  float far_d = -1.0e30f;
  if (near_i >= 0) {
    bits |= 1;
    *near_depth = depth_of(near_i);
  }
  if (far_i >= 0) {
    bits |= 2;
    far_d = depth_of(far_i);
  }
  const float P = c.projection_distance;
  for (int g = 0; g < 2; ++g) {
    const CamVec q = world_to_camera(c.basis, vec(g == 0 ? 13764.5f : -13764.5f, -312.0f, 0.0f, 1.0f));
    if (q.z <= 0.0f) continue;
    const float bound_x = q.z / P * 256.0f + 1081.0f;
    const float bound_y = q.z / P * (g == 0 ? 256.0f : 192.0f) + 1081.0f;
    // A goal in front of the eye and within the frame plus 1081 units can push the far depth out,
    // even with no player found.
    if (std::fabs(q.x) <= bound_x && std::fabs(q.y) <= bound_y) {
      bits |= 2;
      far_d = std::max(far_d, q.z);
    }
  }
  if (bits & 2) *far_depth = far_d;
  return bits;
}

void update_depth_of_field(float f, float P, float c) {
  MatchCamera& m = cam();
  float N = 1250.0f, F = 1750.0f;
  // The mode is settled while elapsed is below 6 and then held, so subjects moving later do not
  // switch it.
  if (m.elapsed < 6.0f) {
    float nd = 0.0f, fd = 0.0f;
    const int bits = find_focus_subjects(&nd, &fd);
    m.dof_mode = (bits & 2) && fd - f > 400.0f ? 2u : 0u;
  }
  const float e = P / 480.0f;
  const float h = std::min(e * 0.005f + 0.245f, 0.4f);
  const float u = m.dof_mode == 2 ? std::min(e * 0.003f + 0.245f, 0.5f) : std::min(e * 0.009f + 0.13f, 1.0f);
  float A = c, Q = c;
  const float g = m.ground_distance;
  // The front floors grow so the near limit f - c1 lies no further than g: f = 5000 and g = 3000
  // give N = 2000.
  if (g != 0.0f && f - g > 1250.0f) {
    N = f - g;
    F = f - g + 500.0f;
  }
  const float width = camera_view_width();
  if (width > 1400.0f) A = c * ((width - 1400.0f) * 0.05f + 1.0f);
  if (m.basis[0].y > 0.05f) A *= (m.basis[0].y - 0.05f) * 249.99998f + 1.0f;
  if (P < 2000.0f) {
    const float k = (2000.0f - P) * 0.1f;
    Q = c * k;
    A *= k;
  }
  const float P2v = P * P;
  const auto behind = [&](float jscale, float floor_v, float cap, float dflt, float* level) {
    const float J = jscale * A * f;
    // The far limit of sharp focus from lens optics, as an offset behind f. Once J reaches P2v
    // that limit is infinite, so the denominator is held at 0.0001, written as a factor of 10000.
    float b = P2v - J < 0.0001f ? J * f * 10000.0f : f * J / (P2v - J);
    // The floor case solves the same formula backwards for the blur scale that puts the limit at
    // floor_v, and a tenth of it is the level. The defaults match: 160 * 0.1 = 16.
    if (b < floor_v) {
      b = floor_v;
      *level = std::min(P2v * floor_v / ((f + floor_v) * A * f) * 0.1f, cap);
    } else {
      *level = dflt;
    }
    return b;
  };
  const auto front = [&](float rscale, float floor_v, float cap, float dflt, float* level) {
    // The near counterpart, with R added to P2v, so the result stays below f for positive R. A
    // floor at or above f would make d zero or negative, hence its lower bound.
    const float R = rscale * Q * f;
    float cv = f * R / (R + P2v);
    if (cv < floor_v) {
      cv = floor_v;
      float d = f - floor_v;
      if (d < 0.0001f) d = 0.0001f;
      *level = std::min(floor_v * P2v / (Q * f * d) * 0.1f, cap);
    } else {
      *level = dflt;
    }
    return cv;
  };
  float L1, L2, L3, L4;
  const float b1 = behind(160.0f, 1000.0f, 80.0f * u, 16.0f, &L1);
  const float b2 = behind(320.0f, 1500.0f, 160.0f * u, 32.0f, &L2);
  const float c1 = front(200.0f, N, 80.0f * h, 20.0f, &L3);
  const float c2 = front(400.0f, F, 160.0f * h, 40.0f, &L4);
  g_dof_out.focus = f;
  g_dof_out.c1 = c1, g_dof_out.b1 = b1;
  g_dof_out.c2 = std::max(c2 - c1, 0.0f);
  g_dof_out.b2 = std::max(b2 - c1, 0.0f);
  g_dof_out.levels[0] = L1, g_dof_out.levels[1] = L2, g_dof_out.levels[2] = L3, g_dof_out.levels[3] = L4;
  set_band_focus(f);
  set_band_offsets(c1, b1);
  set_band_steps(g_dof_out.c2, g_dof_out.b2);
}

// Clears the stored result only; dof_mode and the values passed to the band setters stay.
void reset_depth_of_field_out() {
  g_dof_out = DepthOfFieldOut{};
}
