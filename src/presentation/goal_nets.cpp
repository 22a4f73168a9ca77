/*
 * Builds one net mesh for the goal at +x and draws it for both goals as vertex-coloured lines.
 * goal_nets_setup fills the shared vertices through net_vertex_position; goal_nets_draw tests each
 * goal against the view, turns the quads of net_quad_corners into edges and negates x and z for
 * the goal at -x. The support lines are written from outside through net_line_vertex and
 * set_net_line_count, and both goals get the same ones. Until setup has run, drawing and teardown
 * return at once.
 */
#include "presentation/goal_nets.h"

#include <algorithm>

#include <vector>

#include "graphics/data/prim_draw.h"
#include "presentation/stadium_fx_routines.h"
#include "presentation/stadium_textures.h"

GoalNets g_goal_nets;

namespace {

constexpr float kRowX[7] = {13906.0f, 13906.0f, 13908.001f, 13908.001f, 13914.004f, 13922.994f, 13935.0f};
constexpr float kCrossbarX = 13440.0f;
// Four steps lead from the crossbar to the back net's top row: 13440 + 4 * 116.5 = 13906, which is
// kRowX[0].
constexpr float kRoofStep = 116.5f;
constexpr float kRowHeight = 106.666664f;
constexpr float kBarHeight = -640.0f;
constexpr float kColumnStep = 118.875f;
constexpr float kHalfWidth = 951.0f;
constexpr int kBackFirst = 0, kRoofFirst = 119, kLeftFirst = 187, kRightFirst = 211;

// Keeps the columns where net_sag is zero (0, 5, 11, 16) and, in the top row only, a deepest
// column of each bay (2, 8, 13), so the outline of the sag survives.
constexpr std::array<std::uint8_t, kGoalNetFarVertices> kFar = {0,   6,   14,  35,  41,  56,  77,  83, 91,
                                                                112, 118, 119, 139, 163, 183, 187, 211};
// Box of each goal for the view test: centre, then the half sizes.
constexpr float kGoalBoxX = 13687.5f, kGoalBoxY = -320.0f;
constexpr float kGoalBoxHalf[3] = {247.5f, 320.0f, 951.0f};
constexpr float kScaleTestX = 13673.0f;
constexpr std::uint8_t kNetWhite[4] = {235, 235, 235, 255};

}  // namespace

// Three parabolic bays over columns 0 to 16, zero at 0, 5, 11 and 16. The outer bays reach 48 (k =
// 2 gives 8 * 2 * 3) and the middle one 72 at k = 8.
float net_sag(int k) {
  if (k <= 4) return 8.0f * k * (5 - k);
  if (k <= 10) return 8.0f * (k - 5) * (11 - k);
  return 8.0f * (k - 11) * (16 - k);
}

void net_vertex_position(int n, float out[3]) {
  out[0] = out[1] = out[2] = 0.0f;
  if (n < 0 || n >= kGoalNetVertices) return;
  if (n < kRoofFirst) {
    const int g = n / 7, h = n % 7;
    out[0] = kRowX[h];
    out[1] = net_sag(g) + kRowHeight * static_cast<float>(h) + kBarHeight;
    out[2] = kColumnStep * static_cast<float>(g) - kHalfWidth;
  } else if (n < kLeftFirst) {
    const int i = n - kRoofFirst, l = i / 4, h = i % 4;
    out[0] = kCrossbarX + kRoofStep * static_cast<float>(h);
    // The sag grows from nothing at the crossbar to half at h = 3, so the roof hangs from a
    // straight front edge.
    out[1] = net_sag(l) * static_cast<float>(h) / 6.0f + kBarHeight;
    out[2] = kColumnStep * static_cast<float>(l) - kHalfWidth;
  } else {
    const bool right = n >= kRightFirst;
    const int i = n - (right ? kRightFirst : kLeftFirst), h = i / 4, m = i % 4;
    out[0] = kCrossbarX + (kRowX[h] - kCrossbarX) * static_cast<float>(m) / 4.0f;
    // Side rows count from the ground up, while back rows count from the top down. The sides have
    // no top row of their own; the roof's edge serves as it.
    out[1] = -kRowHeight * static_cast<float>(h);
    out[2] = right ? kHalfWidth : -kHalfWidth;
  }
  // Positive y is below ground: the back net's lowest row would otherwise sink by its sag, up to
  // 72 units.
  if (out[1] > 0.0f) out[1] = 0.0f;
}

bool net_quad_corners(int c, int o[4]) {
  int& A = o[0];
  int& B = o[1];
  int& C = o[2];
  int& D = o[3];
  if (c >= 0 && c < 96) {
    const int d = 7 * (c / 6) + c % 6;
    A = d + 7, B = d + 8, C = d, D = d + 1;
  } else if (c >= 96 && c < 160) {
    const int f = c - 96, q = f / 4, g = f % 4, h = kRoofFirst + 4 * q + g;
    A = h + 4, B = h + 5, C = h, D = h + 1;
    // The fourth roof quad has no roof vertices behind it and closes on the back net's top row: c
    // = 99 gives A 126, B 7, C 122, D 0.
    if (g == 3) B = 7 * q + 7, D = 7 * q;
  } else if (c >= 160 && c < 184) {
    const int f = (c - 160) / 6, r = (c - 160) % 6, H = kLeftFirst + f + 4 * (5 - r);
    A = H + 5, B = H + 1, C = H + 4, D = H;
    if (r == 0) A = 120 + f, C = 119 + f;
    // Must follow the r == 0 line: for c = 178 that line sets A to 123, a vertex of the next roof
    // column, and this one replaces it with back vertex 0.
    if (f == 3) A = r, B = r + 1;
  } else if (c >= 184 && c < kGoalNetQuads) {
    const int f = (c - 184) / 6, r = (c - 184) % 6, K = kRightFirst + (3 - f) + 4 * (5 - r);
    A = K + 4, B = K, C = K + 5, D = K + 1;
    if (r == 0) A = 186 - f, C = 187 - f;
    if (f == 0) C = 112 + r, D = 113 + r;
  } else {
    return false;
  }
  return true;
}

const std::array<std::uint8_t, kGoalNetFarVertices>& net_far_vertices() { return kFar; }

void goal_nets_setup() {
  GoalNets& g = g_goal_nets;
  for (int n = 0; n < kGoalNetVertices; ++n) net_vertex_position(n, g.vertices[n]);
  g.goals[0] = GoalNetRecord{0, 0, {kTexTinted, kTexTinted + 1}, {0.2f, 0.2f, -0.2f}};
  g.goals[1] = GoalNetRecord{0, 0, {kTexTinted + 2, kTexTinted + 3}, {-0.2f, 0.2f, 0.2f}};
  tint_images_setup();
  g.net_in_use = 0;
  g.set_up = true;
}

void goal_nets_teardown() {
  if (!g_goal_nets.set_up) return;
  tint_images_free();
  g_goal_nets = GoalNets{};
}

void set_net_in_use(int flag) { g_goal_nets.net_in_use = static_cast<std::uint8_t>(flag ? 1 : 0); }

float* net_line_vertex(int n) {
  return n >= 0 && n < kGoalNetLineVertices ? g_goal_nets.lines[n] : nullptr;
}

// Odd counts drop their last vertex (27 becomes 26), since each line takes two.
void set_net_line_count(int count) { g_goal_nets.line_count = std::clamp(count, 0, kGoalNetLineVertices) & ~1; }

void goal_nets_draw() {
  GoalNets& g = g_goal_nets;
  if (!g.set_up) return;
  bool any = false;
  for (int goal = 0; goal < 2; ++goal) {
    const float side = goal == 0 ? -1.0f : 1.0f;
    const float box[3] = {side * kGoalBoxX, kGoalBoxY, 0.0f};
    g.goals[goal].culled = static_cast<std::uint8_t>(box_outside_view_pitch(box, kGoalBoxHalf));
    any = any || !g.goals[goal].culled;
  }
  if (!any) return;
  // The net is drawn as the lines of its quads, in the pitch space of the
  // primitive drawer; goal 0 turned half a turn.
  static std::vector<PrimVertex> lines;
  for (int goal = 0; goal < 2; ++goal) {
    GoalNetRecord& r = g.goals[goal];
    if (r.culled) continue;
    const float side = goal == 0 ? -1.0f : 1.0f;
    const float probe[3] = {side * kScaleTestX, kGoalBoxY, 0.0f};
    r.far = !g.net_in_use && screen_scale_at(probe) < 1.0f ? 1 : 0;
    lines.clear();
    auto add_point = [&](const float* p) {
      PrimVertex v;
      v.x = side * p[0];
      v.y = p[1];
      v.z = side * p[2];
      v.red = kNetWhite[0], v.green = kNetWhite[1], v.blue = kNetWhite[2], v.alpha = kNetWhite[3];
      lines.push_back(v);
    };
    auto add = [&](int n) { add_point(g.vertices[n]); };
    // Every edge of every quad, at both levels: a line of the grid runs
    // through many quads, and leaving quads out would break it into dashes.
    for (int c = 0; c < kGoalNetQuads; ++c) {
      int q[4];
      net_quad_corners(c, q);
      add(q[0]), add(q[1]);
      add(q[0]), add(q[2]);
      add(q[1]), add(q[3]);
      add(q[2]), add(q[3]);
    }
    // The support lines the net cloth wrote, in pairs.
    for (int n = 0; n < g.line_count; ++n) add_point(g.lines[n]);
    reset_prim_draw_state();
    prim_no_depth_write();
    set_prim_cull(0);
    set_prim_space(2);
    apply_prim_draw_state();
    bind_prim_texture(0);
    set_prim_world();
    PrimObject o;
    o.flags = kPrimKindLines | kPrimVertexColours;
    // At most 208 * 4 net edges and 14 support lines, 846 in all, so the count fits 16 bits.
    o.count = static_cast<std::uint16_t>(lines.size() / 2);  // lines, two vertices each
    o.vertices = lines.data();
    draw_prim_object(&o);
  }
}
