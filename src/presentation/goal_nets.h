// The goal nets: for each goal a net built in code as a grid of 235
// vertices (a back net of 17 columns by 7 rows, a roof of 17 by 4, two side
// nets of 6 rows by 4), with the support lines behind the goal; drawn in
// the third stadium pass. The mesh is given for the goal at +x in pitch
// units (heights negative upward); the goal at -x is the same mesh turned
// half a turn about the vertical axis.
#pragma once

#include <array>
#include <cstdint>

constexpr int kGoalNetVertices = 235;
constexpr int kGoalNetQuads = 208;
constexpr int kGoalNetFarVertices = 17;

// The four corners of quad c (A, B, C, D); false for a number outside
// 0..207.
bool net_quad_corners(int c, int out[4]);
float net_sag(int k);
void net_vertex_position(int n, float out[3]);
// The full-mesh vertices the far mesh keeps.
const std::array<std::uint8_t, kGoalNetFarVertices>& net_far_vertices();

struct GoalNetRecord {
  std::uint8_t culled = 0;
  std::uint8_t far = 0;  // the level drawn last: 1 far, 0 full
  std::uint32_t textures[2] = {};
  float matrix_diagonal[3] = {};
};
// Lifetime: from goal_nets_setup (stadium set-up) to goal_nets_teardown.
constexpr int kGoalNetLineVertices = 28;

struct GoalNets {
  GoalNetRecord goals[2];
  float vertices[kGoalNetVertices][3] = {};
  // The support lines behind the goal as the net cloth last wrote them:
  // pairs of vertices (goal space), `line_count` of them in use.
  float lines[kGoalNetLineVertices][3] = {};
  int line_count = 0;
  bool set_up = false;
  std::uint8_t net_in_use = 0;
};
extern GoalNets g_goal_nets;

void goal_nets_setup();
void goal_nets_teardown();
void goal_nets_draw();
void set_net_in_use(int flag);
// The support-line vertex records the net cloth writes (n 0..27; null
// outside), and the number of them in use.
float* net_line_vertex(int n);
void set_net_line_count(int count);
