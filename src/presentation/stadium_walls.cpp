/*
 * Turns wall blocks into lists of four-cornered faces and tests a moving point against them.
 * wall_data_bind parses a block into the g_walls entry of its type and then grows the faces, so it
 * must run before wall_hit can find anything. A hit test picks the lists by the half of the pitch
 * the move starts in and gives back the meeting point and a mirrored direction. The bounds queries
 * read the record of type 0 alone, and an unbound type behaves as having no faces and no bounds.
 */
#include "presentation/stadium_walls.h"

#include <cmath>

#include "platform/byte_reader.h"

namespace {

// Lifetime: from the stadium set-up to its tear-down.
WallData g_walls[kWallTypes];

constexpr float kBallRadius = 28.0f;
constexpr float kNormalUnit = 4096.0f;

// Follows two offsets: the slot holds the offset of the list, and the list starts with its count.
// Each range is checked before it is read, so a bad offset ends in r.fail rather than a read past
// the block.
bool read_face_list(plat::ByteReader& r, std::uint32_t slot_offset, std::vector<WallFace>* out) {
  if (!r.fits(slot_offset, 4)) return r.fail("wall slot outside the block");
  const std::uint32_t list = r.u32(slot_offset);
  if (!r.fits(list, 2)) return r.fail("wall face list outside the block");
  const std::int16_t count = r.s16(list);
  if (count < 0 || static_cast<std::uint32_t>(count) > kWallFaceLimit) return r.fail("wall face count out of range");
  if (!r.fits(list + 2, std::uint64_t(count) * 30)) return r.fail("wall faces outside the block");
  for (int i = 0; i < count; ++i) {
    WallFace f;
    // A face takes 30 bytes: 24 for the corners and 6 for the normal. Face 2 of a list at 100
    // therefore starts at 100 + 2 + 60 = 162, with its normal at 186.
    const std::uint32_t at = list + 2 + 30 * static_cast<std::uint32_t>(i);
    for (int c = 0; c < 4; ++c)
      for (int k = 0; k < 3; ++k) f.corner[c][k] = r.s16(at + 2 * static_cast<std::uint32_t>(3 * c + k));
    for (int k = 0; k < 3; ++k) f.normal[k] = r.s16(at + 24 + 2 * static_cast<std::uint32_t>(k));
    out->push_back(f);
  }
  return true;
}

void unit_direction(const std::int16_t a[3], const std::int16_t b[3], float out[3]) {
  const float d[3] = {static_cast<float>(b[0] - a[0]), static_cast<float>(b[1] - a[1]), static_cast<float>(b[2] - a[2])};
  const float len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
  // Two equal points give a zero direction instead of a division by zero, so growing leaves such
  // an edge's length alone.
  for (int k = 0; k < 3; ++k) out[k] = len > 0.0f ? d[k] / len : 0.0f;
}

// One step of growing: a corner moved along a direction, stored back as a
// 16-bit integer truncated toward zero.
void move_corner(std::int16_t c[3], const float d[3], float amount) {
  for (int k = 0; k < 3; ++k) c[k] = static_cast<std::int16_t>(static_cast<float>(c[k]) + amount * d[k]);
}

// Ray against triangle (p0, p1, p2): u, v along p1 - p0 and p2 - p0, t the
// fraction of the move.
bool ray_triangle(const float o[3], const float d[3], const float p0[3], const float p1[3], const float p2[3], float* u,
                  float* v, float* t) {
  const float e1[3] = {p1[0] - p0[0], p1[1] - p0[1], p1[2] - p0[2]};
  const float e2[3] = {p2[0] - p0[0], p2[1] - p0[1], p2[2] - p0[2]};
  const float p[3] = {d[1] * e2[2] - d[2] * e2[1], d[2] * e2[0] - d[0] * e2[2], d[0] * e2[1] - d[1] * e2[0]};
  const float det = e1[0] * p[0] + e1[1] * p[1] + e1[2] * p[2];
  // A determinant near zero means the move runs parallel to the triangle, the triangle has no area
  // or the move is zero; dividing by it would give useless fractions.
  if (std::fabs(det) < 1e-6f) return false;
  const float inv = 1.0f / det;
  const float s[3] = {o[0] - p0[0], o[1] - p0[1], o[2] - p0[2]};
  *u = (s[0] * p[0] + s[1] * p[1] + s[2] * p[2]) * inv;
  if (*u < 0.0f || *u > 1.0f) return false;
  const float q[3] = {s[1] * e1[2] - s[2] * e1[1], s[2] * e1[0] - s[0] * e1[2], s[0] * e1[1] - s[1] * e1[0]};
  *v = (d[0] * q[0] + d[1] * q[1] + d[2] * q[2]) * inv;
  if (*v < 0.0f || *u + *v > 1.0f) return false;
  *t = (e2[0] * q[0] + e2[1] * q[1] + e2[2] * q[2]) * inv;
  // Only hits behind the start are dropped here; the caller must refuse t above 1, which lies
  // beyond the end of the move.
  return *t >= 0.0f;
}

bool face_hit(const WallFace& f, const float start[3], const float move[3], float hit[3], float reflected[3]) {
  const float n[3] = {f.normal[0] / kNormalUnit, f.normal[1] / kNormalUnit, f.normal[2] / kNormalUnit};
  // Faces are one-sided: a move going along the normal is leaving the face, so a ball already past
  // it is not caught again.
  if (n[0] * move[0] + n[1] * move[1] + n[2] * move[2] > 0.0f) return false;
  float c[4][3];
  for (int i = 0; i < 4; ++i)
    for (int k = 0; k < 3; ++k) c[i][k] = f.corner[i][k];
  // Corners 1 and 2 are the shared diagonal, so the two triangles cover the quad whose corners run
  // 0, 1, 3, 2 around its edge.
  const float* tris[2][3] = {{c[0], c[1], c[2]}, {c[3], c[1], c[2]}};
  for (auto& tri : tris) {
    float u, v, t;
    if (!ray_triangle(start, move, tri[0], tri[1], tri[2], &u, &v, &t) || t > 1.0f) continue;
    for (int k = 0; k < 3; ++k) hit[k] = tri[0][k] + u * (tri[1][k] - tri[0][k]) + v * (tri[2][k] - tri[0][k]);
    const float len = std::sqrt(move[0] * move[0] + move[1] * move[1] + move[2] * move[2]);
    float d[3] = {0.0f, 0.0f, 0.0f};
    if (len > 0.0f)
      for (int k = 0; k < 3; ++k) d[k] = move[k] / len;
    const float dn = d[0] * n[0] + d[1] * n[1] + d[2] * n[2];
    // Mirrors the unit direction, so the length of the move is lost and the caller has to apply
    // the speed. With d = (0.6, 0, 0.8) and n = (-1, 0, 0), dn is -0.6 and the result is (-0.6, 0,
    // 0.8).
    for (int k = 0; k < 3; ++k) reflected[k] = d[k] - 2.0f * dn * n[k];
    return true;
  }
  return false;
}

}  // namespace

bool read_wall_data(ByteSpan block, WallData* out, const char** error) {
  *out = WallData{};
  // An empty block succeeds but leaves bound false, which tells it apart from a block that was
  // read.
  if (block.empty()) return true;
  plat::ByteReader r(block.data, block.size);
  bool ok = r.fits(0, 20) || r.fail("wall block without its offsets");
  for (int s = 0; s < 4 && ok; ++s) ok = read_face_list(r, r.u32(4 * static_cast<std::uint32_t>(s)), &out->sides[s]);
  if (ok) {
    const std::uint32_t b = r.u32(16);
    if (!r.fits(b, 18)) {
      ok = r.fail("wall bounds outside the block");
    } else {
      WallBounds& w = out->bounds;
      w.enabled = r.u16(b);
      w.x_min = r.s16(b + 2), w.z_min = r.s16(b + 4), w.x_max = r.s16(b + 6), w.z_max = r.s16(b + 8);
      w.point_present = r.u16(b + 10);
      w.point_x = r.s16(b + 12);
      w.point_z = r.s16(b + 16);
    }
  }
  // A failure part way drops the lists already read, so the caller never sees half a block.
  if (!ok) {
    *out = WallData{};
    if (error) *error = r.error();
    return false;
  }
  out->bound = true;
  return true;
}

void grow_wall_face(WallFace* face) {
  std::int16_t(*c)[3] = face->corner;
  // The four directions are taken before any corner moves, because the moves below would otherwise
  // change them. Each corner is pushed outward along its two edges, then along the normal.
  float d01[3], d23[3], d02[3], d13[3];
  unit_direction(c[0], c[1], d01);
  unit_direction(c[2], c[3], d23);
  unit_direction(c[0], c[2], d02);
  unit_direction(c[1], c[3], d13);
  move_corner(c[1], d01, kBallRadius);
  move_corner(c[0], d01, -kBallRadius);
  move_corner(c[3], d23, kBallRadius);
  move_corner(c[2], d23, -kBallRadius);
  move_corner(c[2], d02, kBallRadius);
  move_corner(c[0], d02, -kBallRadius);
  move_corner(c[3], d13, kBallRadius);
  move_corner(c[1], d13, -kBallRadius);
  const float n[3] = {face->normal[0] / kNormalUnit, face->normal[1] / kNormalUnit, face->normal[2] / kNormalUnit};
  for (int i = 0; i < 4; ++i) move_corner(c[i], n, kBallRadius);
}

bool wall_data_bind(int type, ByteSpan block, const char** error) {
  if (type < 0 || type >= kWallTypes) return false;
  WallData& w = g_walls[type];
  // The old data of this type is gone even when reading fails, since read_wall_data clears its
  // target first. That fresh start also means the faces are grown once per bind.
  if (!read_wall_data(block, &w, error)) return false;
  for (auto& side : w.sides)
    for (WallFace& f : side) grow_wall_face(&f);
  return true;
}

void wall_data_unbind_all() {
  for (WallData& w : g_walls) w = WallData{};
}

int wall_hit(float hit[3], float reflected[3], const float start[3], const float move[3]) {
  const int x_side = start[0] < 0.0f ? kWallSideXNeg : kWallSideXPos;
  const int z_side = start[2] < 0.0f ? kWallSideZNeg : kWallSideZPos;
  // Type 1 is tried before type 0, and within a list the first face met wins, not the nearest one.
  const struct {
    int type, side, result;
  } order[4] = {{1, x_side, 1}, {1, z_side, 1}, {0, x_side, 2}, {0, z_side, 2}};
  for (const auto& o : order)
    for (const WallFace& f : g_walls[o.type].sides[o.side])
      if (face_hit(f, start, move, hit, reflected)) return o.result;
  return 0;
}

int outside_wall_bounds(const float p[3]) {
  const WallBounds& b = g_walls[0].bounds;
  if (!b.enabled) return 0;
  // A point exactly on a limit counts as inside; height is not looked at.
  return p[0] < b.x_min || p[0] > b.x_max || p[2] < b.z_min || p[2] > b.z_max ? 1 : 0;
}

int wall_bounds_point(float* x, float* z) {
  const WallBounds& b = g_walls[0].bounds;
  if (!b.point_present) return 0;
  *x = b.point_x;
  *z = b.point_z;
  return 1;
}
