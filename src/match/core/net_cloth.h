// The goal-net cloth: 239 nodes (235 that move the net model's vertices and
// 4 extra nodes joining the roof's corners and the back) joined by up to
// 413 springs, with the nodes along the frame pinned. The ball or a player
// running into the net pushes quads of it outward; each step damps the
// nodes toward rest, lets stretched springs pull their ends together and
// moves the free nodes. A step that finds no stretched spring asks for a
// reset, which puts every node back at rest. Only the net of the goal the
// ball is at is simulated, in the space of the goal at +x.
//
// The topology comes from the net model; a model that does not have 235
// vertices, or names a node at 239 or above, leaves the net unsimulated.
#pragma once

#include <cstdint>

constexpr int kNetNodes = 239;
constexpr int kNetSprings = 413;
constexpr int kNetMeshNodes = 235;
constexpr int kNetNearSlots = 16;

struct NetNode {
  float pos[3] = {};
  float rest[3] = {};
  float vel[3] = {};
  std::uint8_t movable = 0;
  std::uint8_t free = 1;
  bool operator==(const NetNode&) const = default;
};

struct NetSpring {
  std::uint16_t a = 0, b = 0;
  float rest_length = 0.0f;
  float rest_length_sq = 0.0f;
  bool operator==(const NetSpring&) const = default;
};

// Lifetime: per match; setup_net_cloth at match set-up.
struct NetCloth {
  NetNode nodes[kNetNodes];
  NetSpring springs[kNetSprings];
  int spring_count = 0;
  // 0 when the net model's topology was refused.
  std::uint8_t simulated = 0;
  // Cloth flags: a reset request, bit 0 pushed by the ball and bit 1 by a
  // player, and the frozen byte.
  std::uint8_t reset_request = 0;
  std::uint8_t flags = 0;
  std::uint8_t frozen = 0;
  // The mesh nodes nearest to a camera eye (0xffff empty), their scaled
  // squared distances, the replacement count, and the eye point (goal
  // space) they were found for.
  std::uint16_t near_nodes[kNetNearSlots] = {0xffff, 0xffff, 0xffff, 0xffff, 0xffff, 0xffff, 0xffff, 0xffff,
                                             0xffff, 0xffff, 0xffff, 0xffff, 0xffff, 0xffff, 0xffff, 0xffff};
  float near_dist[kNetNearSlots] = {};
  std::int32_t near_count = 0;
  float near_point[3] = {};
  std::uint8_t near_found = 0;
  bool operator==(const NetCloth&) const = default;
};
extern NetCloth& g_net_cloth;  // in g_match_state

constexpr int kNetTopologyEntries = 208;

// The net model's topology as the cloth reads it: the rest positions of its
// mesh vertices (goal space, the goal at +x) and the node triples that list
// its springs.
struct NetTopology {
  // Vertices in the model; kNetMeshNodes for a net the cloth can simulate.
  int vertex_count = 0;
  float rest[kNetMeshNodes][3] = {};
  // Node triples (a, b, c) in the order the cloth lists their springs.
  int entry_count = 0;
  std::uint16_t entries[kNetTopologyEntries][3] = {};
};

void setup_net_cloth();
// Builds the nodes and springs from a topology; false (net not simulated)
// when the topology is refused.
bool build_net_cloth(const NetTopology* topology);
void reset_net_cloth();
int step_net_cloth(int relax, int kind, float time_factor);
int push_net_cloth(const float* point, int side, int face_mask);
void write_net_border();
void request_net_reset();
void set_net_frozen(int flag);
// The side of the goal line a point lies on, seen along a direction: 0
// short of the line (|x| below 13440); kNetCodeInside when the direction
// leads on into the goal, kNetCodeOutside when it leads back out. The code
// holds the side (high byte, signed) and the faces the push may meet.
constexpr int kNetCodeInside = 0x010d;
constexpr int kNetCodeOutside = 0xff0c;
int net_contact_code(float x, float z, std::uint16_t angle);
// A body pushing the net at a point: deforms the cloth there for a non-zero
// code and marks the net changed; 1 when the net was pushed, else 0.
int push_goal_net(float x, float y, float z, int code);
// push_goal_net at the point, seen from the pitch toward the goal it lies in.
int push_goal_net_at(float x, float y, float z);
float net_profile_height(float x, float z);
// Holds still the 16 mesh nodes nearest to a point (a camera eye near the
// net, mirrored like the ball into the goal at +x): their velocity is
// cleared and they do not move in the next step. The search runs again only
// when the point changes. 0 when no node was found, else the nodes held.
int clear_net_vertices_near(const float* point);
float net_profile_slope(float x, float z);
