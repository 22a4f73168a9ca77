/*
 * Simulates the goal net as nodes joined by springs, and lets a point push the net or hold parts
 * of it. One mesh, lying in the goal at +x, serves both goals, with points turned into its space
 * first. setup_net_cloth builds and resets it; pushes and holds then mark nodes as not free, and
 * step_net_cloth leaves those in place and frees them again, so they have to come before each
 * step. If the build fails, simulated stays 0 and stepping, pushing and holding do nothing.
 * Heights are negative upward, with the ground at y 0.
 */
#include "match/core/match_output.h"
#include "match/core/net_cloth.h"

#include <cmath>
#include <limits>
#include <initializer_list>

#include "match/core/ball.h"
#include "match/core/goal_net.h"
#include "match/core/match_random.h"
#include "match/core/pitch.h"
#include "match/motion/motion_geometry.h"


namespace {
// Joins the four extra nodes 235..238 in a chain and ties each to a top node of the back net: 0,
// 35, 77 and 112 are row 0 of columns 0, 5, 11 and 16.
constexpr int kExtraSprings[7][2] = {{235, 0}, {235, 236}, {236, 35}, {236, 237}, {237, 77}, {237, 238}, {238, 112}};
constexpr int kBorderNodes[6] = {0, 35, 77, 112, 236, 237};
// Border vertex pairs fed by each border node.
constexpr int kBorderPairs[6] = {2, 3, 3, 2, 2, 2};
constexpr float kMaxNodeSpeed = 20.0f;
constexpr float kRelax = -0.07f;
constexpr float kRestPull = 0.1f;
constexpr float kSpringSlackSq = 8.0f;
constexpr float kPushReach = 44.8f;
constexpr float kRoofPushReach = 28.0f;
constexpr float kHalfWidth = 951.0f;
// 16 columns over the width of 1902; kBandScale likewise cuts the height of 640 into 6 bands,
// negative because y falls going up.
constexpr float kColumnScale = 0.008412197f;
constexpr float kBandScale = -0.009375f;
constexpr float kCentre[3] = {13687.5f, -320.0f, 0.0f};
constexpr int kBackRows = 7;
// The back net takes nodes 0..118 (17 columns of 7), the roof 119..186 (17 of 4), and each side 24
// nodes (6 bands of 4).
constexpr int kRoofFirst = 119;
constexpr int kLeftFirst = 187;
constexpr int kRightFirst = 211;

enum Face { kRoof, kBack, kLeft, kRight };
// Indexed by Face, whose order differs from the bit order: mask 3 selects the back and the roof.
constexpr int kFaceBit[4] = {2, 1, 4, 8};

struct Vec {
  float x = 0.0f, y = 0.0f, z = 0.0f;
};
Vec operator-(Vec a, Vec b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec operator+(Vec a, Vec b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec operator*(Vec a, float s) { return {a.x * s, a.y * s, a.z * s}; }
float dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec cross(Vec a, Vec b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
float length(Vec a) { return std::sqrt(dot(a, a)); }
Vec pos_of(int i) {
  const NetNode& n = g_net_cloth.nodes[i];
  return {n.pos[0], n.pos[1], n.pos[2]};
}
Vec rest_of(int i) {
  const NetNode& n = g_net_cloth.nodes[i];
  return {n.rest[0], n.rest[1], n.rest[2]};
}

// Fixed nodes are the ground row of the back net, the roof edge opposite the back net, and the
// ground row and front edge of each side.
bool pinned_mesh_node(int i) {
  if (i < kRoofFirst) return i % kBackRows == kBackRows - 1;
  if (i < kLeftFirst) return (i - kRoofFirst) % 4 == 0;
  const int k = i < kRightFirst ? i - kLeftFirst : i - kRightFirst;
  return k < 4 || k % 4 == 0;
}

// Takes the rest length from the rest positions, so both nodes must have theirs set first. Springs
// beyond the capacity, and those from a node to itself, are dropped silently.
void add_spring(int a, int b) {
  NetCloth& c = g_net_cloth;
  if (c.spring_count >= kNetSprings || a == b) return;
  NetSpring& s = c.springs[c.spring_count++];
  s.a = static_cast<std::uint16_t>(a);
  s.b = static_cast<std::uint16_t>(b);
  const Vec d = rest_of(a) - rest_of(b);
  s.rest_length_sq = dot(d, d);
  s.rest_length = std::sqrt(s.rest_length_sq);
}

int back(int c, int i) { return kBackRows * c + i; }
// The roof owns only four nodes per column; its fifth, j = 4, is the top node of the back net, so
// the two faces move together there.
int roof(int c, int j) { return j < 4 ? kRoofFirst + 4 * c + j : back(c, 0); }

// Corners of a quad: (q[0], q[1]) and (q[2], q[3]) are its opposite edges.
void quad_corners(Face face, int column, int i, int q[4]) {
  if (face == kBack) {
    q[0] = back(column + 1, i), q[1] = back(column + 1, i + 1), q[2] = back(column, i), q[3] = back(column, i + 1);
    return;
  }
  if (face == kRoof) {
    q[0] = roof(column + 1, i), q[1] = roof(column + 1, i + 1), q[2] = roof(column, i), q[3] = roof(column, i + 1);
    return;
  }
  const int first = face == kLeft ? kLeftFirst : kRightFirst;
  const int edge = face == kLeft ? 0 : 16;
  // The sides borrow their nodes too: k = 4 lies on the outermost back column, counted up from
  // ground row 6, and the top of band 5 is the outermost roof column.
  auto lower = [&](int b, int k) { return k < 4 ? first + 4 * b + k : back(edge, 6 - b); };
  auto upper = [&](int b, int k) {
    if (k == 4) return back(edge, 5 - b);
    return b < 5 ? first + 4 * (b + 1) + k : kRoofFirst + 4 * edge + k;
  };
  q[0] = lower(column, i), q[1] = lower(column, i + 1), q[2] = upper(column, i), q[3] = upper(column, i + 1);
}

// The contact point C of the segment from B toward T (extended up to 100
// times) with a face's mesh plane; false when there is none.
bool face_contact(Face face, Vec b, Vec t, Vec& c) {
  const Vec d = t - b;
  float s = -1.0f;
  if (face == kBack) {
    // The back plane leans outward toward the ground, from x 13906 at y -568 to x 13935 at y 0.
    // The roof plane below runs from y -640 at x 13440 down to y -568 at x 13906.
    const float fb = b.y - 19.586206f * b.x + 272933.787f;
    const float fd = d.y - 19.586206f * d.x;
    if (fd != 0.0f) s = -fb / fd;
  } else if (face == kRoof) {
    const float fb = b.y - 0.15450644f * b.x + 2716.5666f;
    const float fd = d.y - 0.15450644f * d.x;
    if (fd != 0.0f) s = -fb / fd;
  } else {
    const float plane = face == kLeft ? -kHalfWidth : kHalfWidth;
    if (d.z != 0.0f) s = (plane - b.z) / d.z;
  }
  // A contact behind B or in the plane of B is refused, and so is the initial -1 left when the
  // segment runs parallel to the plane.
  if (!(s > 0.0f && s <= 100.0f)) return false;
  c = b + d * s;
  if (face == kBack) return std::fabs(c.z) <= kHalfWidth && c.y >= -640.0f && c.y <= 0.0f;
  if (face == kRoof) return c.x >= 13440.0f && c.x <= 13906.0f && std::fabs(c.z) <= kHalfWidth;
  return c.x >= 13440.0f && c.x <= 13935.0f && c.y >= -640.0f && c.y <= 0.0f;
}

Vec moved_toward(Vec p, Face face, float by) {
  switch (face) {
    case kBack: return {p.x + by, p.y, p.z};
    case kRoof: return {p.x, p.y - by, p.z};
    case kLeft: return {p.x, p.y, p.z - by};
    default: return {p.x, p.y, p.z + by};
  }
}

Vec clamp_inner(Vec p) {
  auto clamp = [](float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); };
  return {clamp(p.x, 13662.75f, 13776.6f), clamp(p.y, -512.0f, -160.0f), clamp(p.z, -874.92f, 874.92f)};
}

// The quad of a face around C, or false.
bool find_quad(Face face, Vec c, int q[4]) {
  int column = 0, count = 4;
  if (face == kBack || face == kRoof) {
    column = static_cast<int>(std::floor((c.z + kHalfWidth) * kColumnScale));
    if (column < 0 || column > 15) return false;
    count = face == kBack ? 6 : 4;
  } else {
    column = static_cast<int>(std::floor(c.y * kBandScale));
    if (column < 0 || column > 5) return false;
  }
  for (int i = 0; i < count; ++i) {
    quad_corners(face, column, i, q);
    const Vec a = (pos_of(q[0]) + pos_of(q[2])) * 0.5f;
    const Vec b = (pos_of(q[1]) + pos_of(q[3])) * 0.5f;
    const Vec d = b - a;
    const float dd = dot(d, d);
    if (dd <= 0.0f) continue;
    const float t = dot(c - a, d) / dd;
    if (t >= 0.0f && t <= 1.0f) return true;
  }
  return false;
}

// The point's signed distance from a triangle's plane, the normal turned
// away from the net's centre.
float outward_distance(int a, int b, int c, Vec p) {
  const Vec pa = pos_of(a);
  Vec n = cross(pos_of(b) - pa, pos_of(c) - pa);
  const float len = length(n);
  if (len <= 0.0f) return -1.0e9f;
  n = n * (1.0f / len);
  const Vec centre{kCentre[0], kCentre[1], kCentre[2]};
  if (dot(n, pa - centre) < 0.0f) n = n * -1.0f;
  return dot(p - pa, n);
}

// From inside (side 1) the point reaches a quad once it is less than 44.8 short of one of its
// triangles' planes or beyond it; from outside the test is reversed.
bool quad_reached(const int q[4], Vec p, int side) {
  const int tris[2][3] = {{q[0], q[1], q[2]}, {q[1], q[3], q[2]}};
  for (const auto& t : tris) {
    const float d = outward_distance(t[0], t[1], t[2], p);
    if (side == 1 ? d >= -kPushReach : d <= kPushReach) return true;
  }
  return false;
}

void push_quad(const int q[4], Vec push, Vec contact, Vec point, int side) {
  Vec centre;
  for (int k = 0; k < 4; ++k) centre = centre + pos_of(q[k]);
  centre = centre * 0.25f;
  Vec outward = point - Vec{kCentre[0], kCentre[1], kCentre[2]};
  if (side == -1) outward = outward * -1.0f;
  for (int k = 0; k < 4; ++k) {
    NetNode& n = g_net_cloth.nodes[q[k]];
    if (!n.movable) continue;
    const Vec r = rest_of(q[k]) - centre, to_contact = contact - centre;
    const float lr = length(r) * length(to_contact);
    const float cosine = lr > 0.0f ? dot(r, to_contact) / lr : 1.0f;
    // Nodes lying toward the contact move further: the factor runs from 0.585 opposite it to 1.115
    // in line with it. Starting from rest instead of the current position keeps repeated pushes
    // from adding up.
    const Vec candidate = rest_of(q[k]) + push * (0.85f + 0.265f * cosine);
    // A node already pushed further than this stays there, so a weaker push cannot pull it back.
    if (dot(candidate - pos_of(q[k]), outward) < 0.0f) continue;
    n.pos[0] = candidate.x;
    n.pos[1] = candidate.y;
    n.pos[2] = candidate.z;
    n.free = 0;
  }
}
}  // namespace

bool build_net_cloth(const NetTopology* t) {
  NetCloth& c = g_net_cloth;
  // Cleared first, so that a refused topology leaves the cloth switched off.
  c.simulated = 0;
  c.spring_count = 0;
  if (!t || t->vertex_count != kNetMeshNodes || t->entry_count < 0 || t->entry_count > kNetTopologyEntries)
    return false;
  // The entries become node indexes unchecked later on, so one bad index refuses the whole mesh.
  for (int e = 0; e < t->entry_count; ++e)
    for (int k = 0; k < 3; ++k)
      if (t->entries[e][k] >= kNetNodes) return false;
  for (int i = 0; i < kNetMeshNodes; ++i) {
    NetNode& n = c.nodes[i];
    for (int k = 0; k < 3; ++k) n.rest[k] = n.pos[k] = t->rest[i][k];
    n.movable = pinned_mesh_node(i) ? 0 : 1;
  }
  // The extra nodes lie just above the back net's top nodes they join.
  const int extra_of[4] = {0, 35, 77, 112};
  for (int k = 0; k < 4; ++k) {
    NetNode& n = c.nodes[kNetMeshNodes + k];
    for (int a = 0; a < 3; ++a) n.rest[a] = n.pos[a] = t->rest[extra_of[k]][a];
    n.rest[1] = n.pos[1] = n.rest[1] - 12.0f;
    // Of the extra nodes only the inner two, 236 and 237, can move; the outer two hold the chain's
    // ends.
    n.movable = (k == 1 || k == 2) ? 1 : 0;
  }
  for (int e = 0; e < t->entry_count; ++e) {
    const int a = t->entries[e][0], b = t->entries[e][1], cc = t->entries[e][2];
    // Entries 160..183 form four groups of six that skip some edges: the last of each group adds
    // no a-b spring, and the first group adds no b-cc springs. Entry 165 thus adds none and entry
    // 171 only b-cc.
    const bool third = e >= 160 && e < 184;
    if (!third || (e - 160) % 6 != 5) add_spring(a, b);
    if (!third || e - 160 >= 6) add_spring(b, cc);
  }
  for (const auto& s : kExtraSprings) add_spring(s[0], s[1]);
  c.simulated = 1;
  return true;
}

void setup_net_cloth() {
  clear_goal_net_state();
  g_net_cloth = NetCloth{};
  g_net_state.net_kind = static_cast<std::uint8_t>(match_output().net_kind());
  build_net_cloth(match_output().net_topology());
  // reset_net_cloth returns at once without a request, so the order of these two calls matters.
  request_net_reset();
  reset_net_cloth();
}

void reset_net_cloth() {
  NetCloth& c = g_net_cloth;
  if (!c.reset_request) return;
  c.reset_request = 0;
  for (NetNode& n : c.nodes) {
    for (int k = 0; k < 3; ++k) {
      n.pos[k] = n.rest[k];
      n.vel[k] = 0.0f;
    }
    n.free = 1;
  }
  write_net_border();
  g_net_state.net_hit = 0;
  c.flags = 0;
  c.frozen = 0;
}

// Works in passes: velocities from damping and the pull to rest, then the spring forces, then the
// positions. Since no node moves until all forces are summed, every spring sees the same
// positions. Returns the number of stretched springs.
int step_net_cloth(int relax, int kind, float time_factor) {
  NetCloth& c = g_net_cloth;
  if (!c.simulated) return 0;
  const NetKindConstants& k = net_kind_constants(kind);
  for (int i = 0; i < kNetNodes; ++i) {
    NetNode& n = c.nodes[i];
    for (int a = 0; a < 3; ++a) {
      if (relax) {
        // Relaxing replaces the old velocity by 7 percent of the way back, so a node 10 units off
        // gets 0.7 toward rest before the springs act.
        n.vel[a] = kRelax * (n.pos[a] - n.rest[a]);
      } else if (i < kNetMeshNodes) {
        // The pull toward rest is 0.1 at most and never more than the way
        // left to rest, so a node comes to rest instead of jittering about
        // it by 0.1 for ever (which would keep springs stretched and the
        // cloth from ever being reset).
        n.vel[a] = k.node_damping * n.vel[a];
        const float to_rest = n.rest[a] - n.pos[a];
        n.vel[a] += to_rest > kRestPull ? kRestPull : (to_rest < -kRestPull ? -kRestPull : to_rest);
      } else {
        n.vel[a] *= k.extra_damping;
      }
    }
  }
  int stretched = 0;
  for (int s = 0; s < c.spring_count; ++s) {
    const NetSpring& sp = c.springs[s];
    NetNode& a = c.nodes[sp.a];
    NetNode& b = c.nodes[sp.b];
    const float d[3] = {a.pos[0] - b.pos[0], a.pos[1] - b.pos[1], a.pos[2] - b.pos[2]};
    const float l_sq = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
    // Springs pull but never push: one shorter than its rest length is skipped. With a rest length
    // of 100 the squared length must reach 10008, about 100.04. This also keeps l above zero for
    // the division below.
    if (l_sq - sp.rest_length_sq < kSpringSlackSq) continue;
    const float l = std::sqrt(l_sq);
    const float f = (l - sp.rest_length) * k.spring_stiffness / l;
    for (int ax = 0; ax < 3; ++ax) {
      b.vel[ax] += f * d[ax];
      a.vel[ax] -= f * d[ax];
    }
    stretched += 1;
  }
  const float t = std::fabs(time_factor);
  for (NetNode& n : c.nodes) {
    // A time factor of 0 leaves every node in place, though the velocities above have already
    // changed.
    if (t != 0.0f && n.movable && n.free) {
      for (int a = 0; a < 3; ++a) {
        if (n.vel[a] > kMaxNodeSpeed) n.vel[a] = kMaxNodeSpeed;
        if (n.vel[a] < -kMaxNodeSpeed) n.vel[a] = -kMaxNodeSpeed;
        n.pos[a] += t == 1.0f ? n.vel[a] : t * n.vel[a];
      }
    }
    // A hold lasts for one step, even one with time factor 0, and has to be renewed before the
    // next.
    n.free = 1;
  }
  return stretched;
}

namespace {
// A pitch point in the space of the goal at +x: mirrored when the ball is
// at the goal at -x.
Vec goal_space_point(const float* point) {
  Vec p{point[0], point[1], point[2]};
  // The ball decides the end, not the point, so the point must lie at the ball's end. Negating x
  // and z together is a half turn, which keeps left and right consistent.
  if (g_ball.m.x < 0.0f) {
    p.x = -p.x;
    p.z = -p.z;
  }
  return p;
}

constexpr float kNearScale = 0.02f;
constexpr std::uint16_t kNoNode = 0xffff;
}  // namespace

// Holds mesh nodes near the point for the next step by zeroing their velocity and marking them not
// free, and returns how many. The nodes found are kept, so a repeated call with the same point
// holds the same ones even after the net has moved.
int clear_net_vertices_near(const float* point) {
  NetCloth& c = g_net_cloth;
  if (!c.simulated) return 0;
  const Vec p = goal_space_point(point);
  const bool same = c.near_point[0] == p.x && c.near_point[1] == p.y && c.near_point[2] == p.z;
  if (!same || !c.near_found) {
    c.near_point[0] = p.x;
    c.near_point[1] = p.y;
    c.near_point[2] = p.z;
    for (int k = 0; k < kNetNearSlots; ++k) {
      c.near_nodes[k] = kNoNode;
      c.near_dist[k] = std::numeric_limits<float>::max();
    }
    c.near_count = 0;
    for (int i = 0; i < kNetMeshNodes; ++i) {
      const NetNode& n = c.nodes[i];
      const float dx = (n.pos[0] - p.x) * kNearScale;
      const float dy = (n.pos[1] - p.y) * kNearScale;
      const float dz = (n.pos[2] - p.z) * kNearScale;
      const float d = dx * dx + dy * dy + dz * dz;
      for (int k = 0; k < kNetNearSlots; ++k) {
        // near_count counts writes, and the search for a slot starts after the last one. The first
        // slot with a farther node is overwritten, not necessarily the farthest: with two slots
        // holding 5 and 10, a distance of 3 replaces the 5.
        const int slot = (c.near_count + k) % kNetNearSlots;
        if (!(c.near_dist[slot] > d)) continue;
        c.near_nodes[slot] = static_cast<std::uint16_t>(i);
        c.near_dist[slot] = d;
        c.near_count += 1;
        break;
      }
    }
    c.near_found = 1;
  }
  int held = 0;
  for (std::uint16_t id : c.near_nodes) {
    if (id >= kNetMeshNodes) continue;
    NetNode& n = c.nodes[id];
    n.vel[0] = n.vel[1] = n.vel[2] = 0.0f;
    n.free = 0;
    held += 1;
  }
  return held;
}

// Pushes the faces named in mask outward from inside (side 1) or inward from outside (side -1).
// For each face a line runs from an anchor B on the ball's side through the mesh to a target T,
// and the part beyond the contact becomes the push. Returns the number of faces pushed.
int push_net_cloth(const float* point, int side, int mask) {
  if (!g_net_cloth.simulated || (side != 1 && side != -1)) return 0;
  const Vec p = goal_space_point(point);
  struct Found {
    int q[4];
    Vec push, contact;
  } found[4];
  int count = 0;
  for (Face face : {kRoof, kBack, kLeft, kRight}) {
    if (!(mask & kFaceBit[face])) continue;
    if (face == kLeft && p.z > 0.0f) continue;
    if (face == kRight && p.z < 0.0f) continue;
    Vec b, t, c;
    if (side == 1) {
      b = clamp_inner(p);
      // At y -300 and z 0 a point at x 13890 has its target at 13934.8; the back plane is met at
      // about 13919.7, so the push is about 15.1.
      t = moved_toward(p, face, kPushReach);
      if (!face_contact(face, b, t, c)) continue;
    } else if (face == kRoof) {
      // From above, the contact is read from the height profile instead of the flat roof plane,
      // and the reach is the shorter 28.
      b = {p.x, -896.0f, p.z};
      const Vec d = p - b;
      const float l = length(d);
      if (l <= 0.0f) continue;
      t = p + d * (kRoofPushReach / l);
      c = {p.x, net_profile_height(p.x, p.z), p.z};
      if (!(c.x >= 13440.0f && c.x <= 13906.0f && std::fabs(c.z) <= kHalfWidth)) continue;
    } else {
      // Spreads the point away from the net's middle to get an anchor outside: x 13935 becomes
      // 14133 and z 951 becomes about 1236.
      b = {(p.x - 13440.0f) * 1.2f + 13539.0f, p.y * 0.5f - 320.0f, p.z * 1.3f};
      const Vec d = p - b;
      const float l = length(d);
      if (l <= 0.0f) continue;
      t = p + d * (kPushReach / l);
      if (!face_contact(face, b, t, c)) continue;
    }
    const Vec push = t - c;
    // A target that stops short of the mesh gives a push back toward the anchor and is dropped.
    if (dot(push, c - b) <= 0.0f) continue;
    Found& f = found[count];
    if (!find_quad(face, c, f.q) || !quad_reached(f.q, p, side)) continue;
    f.push = push;
    f.contact = c;
    count += 1;
  }
  // Applied only after all faces are searched, because neighbouring faces share nodes and an early
  // push would shift the quads still to be tested.
  for (int i = 0; i < count; ++i) push_quad(found[i].q, found[i].push, found[i].contact, p, side);
  return count;
}

void write_net_border() {
  NetCloth& c = g_net_cloth;
  float border[28][3] = {};
  int v = 0;
  for (int k = 0; k < 6; ++k) {
    const NetNode& n = c.nodes[kBorderNodes[k]];
    // The pairs add up to 14, which fills the 28 vertices; each pair is the node and a point 12
    // units below it. Stepping does not call this, so the border changes only when it is called
    // again.
    for (int pair = 0; pair < kBorderPairs[k] && v + 1 < 28; ++pair, v += 2) {
      for (int a = 0; a < 3; ++a) border[v][a] = border[v + 1][a] = n.pos[a];
      border[v + 1][1] += 12.0f;
    }
  }
  match_output().net_vertices(border, v);
}

void request_net_reset() { g_net_cloth.reset_request = 1; }
void set_net_frozen(int flag) { g_net_cloth.frozen = flag ? 1 : 0; }

// Gives 0 short of x 13440 at either end. Otherwise it compares the direction's x component with
// the offset from the goal line: equal signs give the inside code, anything else the outside code.
int net_contact_code(float x, float z, std::uint16_t angle) {
  (void)z;  // the goal line's offset lies along x only
  if (std::fabs(x) < 13440.0f) return 0;
  const float line = x >= 0.0f ? x - kGoalLineX : x + kGoalLineX;
  const float fx = 0.001f * static_cast<float>(dir_step_x(angle, 1000));
  return fx * line > 0.0f ? kNetCodeInside : kNetCodeOutside;
}

int push_goal_net(float x, float y, float z, int code) {
  if (code == 0) return 0;
  const float point[3] = {x, y, z};
  // The high byte is the side as a signed value and the low byte the face mask: 0x0103 is side 1
  // on the back and roof, 0xff04 side -1 on the left.
  const int side = static_cast<std::int8_t>((code >> 8) & 0xff);
  // Only a push on exactly one face counts as a hit; one on two faces moves nodes but reports 0.
  if (push_net_cloth(point, side, code & 0xff) != 1) return 0;
  g_net_cloth.flags |= 2;
  g_net_state.net_hit = 1;
  return 1;
}

int push_goal_net_at(float x, float y, float z) {
  return push_goal_net(x, y, z, net_contact_code(x, z, x > 0.0f ? 0 : 0x8000));
}

float net_profile_height(float x, float z) {
  if (std::fabs(z) > kHalfWidth) return -640.0f;
  const float column = (z + kHalfWidth) * kColumnScale;
  const int i = static_cast<int>(column);
  if (i < 0 || i > 14) return -640.0f;
  const float f = column - static_cast<float>(i);
  const float h = match_output().net_profile(static_cast<float>(i)) * (1.0f - f) +
                  match_output().net_profile(static_cast<float>(i + 1)) * f - 640.0f;
  // The factor is 1 / 466, the depth from x 13440 to 13906, so the height runs straight from -640
  // at the front to h at the back. With a profile value of 72, h is -568, and halfway, at x 13673,
  // the result is -604.
  const float u = (h + 640.0f) * 0.0021459227f;
  return h + u * (x - 13906.0f);
}

float net_profile_slope(float x, float z) {
  if (std::fabs(z) > kHalfWidth) return 0.0f;
  // The samples lie one unit apart, so their difference is already the slope across z.
  return net_profile_height(x, z + 0.5f) - net_profile_height(x, z - 0.5f);
}
