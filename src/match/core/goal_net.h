// The ball in the net. Once the ball has crossed a goal line it behaves as
// if held by a real net: it slows down against the back net, slides along
// the side nets, drops from the roof, and rebounds from the outside of the
// net when it went wide. Both goals are handled in the space of the goal at
// +x (a ball at x < 0 is mirrored on the way in and back on the way out).
// ball_in_net runs every frame after the situation handler: it follows the
// ball across the goal line (net_side), applies the forces of the net faces
// it touches, posts a frame hit for each face it newly meets, and drives the
// net cloth (net_cloth.cpp).
#pragma once

#include <cstdint>

struct GoalContactRecord {
  // 1 while the ball touches the net of a goal it is in.
  std::uint8_t net_side = 0;
  // 255 after a kick; 0 when a bounce reversed the ball.
  std::uint8_t player = 255;
  // The part of the latest goal-frame hit (1 post, 2 crossbar, 3 corner
  // flag, 4 back stanchion).
  std::uint8_t kind = 0;
  bool operator==(const GoalContactRecord&) const = default;
};
// Lifetime: per match.
extern GoalContactRecord& g_goal_contact;  // in g_match_state

struct BallNetBody {
  float pos[3] = {};
  float prev[3] = {};
  float vel[3] = {};
  float force[3] = {};
  bool operator==(const BallNetBody&) const = default;
};

// Lifetime: per match; cleared by clear_goal_net_state at set-up and at
// every kick-off.
struct NetState {
  // 1 inside the goal, -1 beside or behind it, 0 neither.
  std::int8_t net_side = 0;
  // Face bits of the current contact: 1 back, 2 roof, 4 left, 8 right.
  std::uint8_t net_faces = 0;
  std::uint8_t net_playback = 0;
  std::uint8_t net_hit = 0;
  std::uint8_t net_skip = 0;
  std::uint8_t net_replay = 0;
  std::int8_t net_saved_side = 0;
  std::uint8_t net_packed = 0;
  BallNetBody ball_net_body;
  std::int32_t outside_part = 0;
  float net_time_factor = 1.0f;
  // The net kind of the stadium (0..3).
  std::uint8_t net_kind = 0;
  // Whether the ball was mirrored into the goal at +x this frame.
  std::uint8_t mirrored = 0;
  std::uint8_t pending = 0;
  bool operator==(const NetState&) const = default;
};
extern NetState& g_net_state;  // in g_match_state

struct NetKindConstants {
  float soft_depth, hard_depth, face_stiffness, force_scale, roof_stiffness, roof_damping, node_damping,
      extra_damping, spring_stiffness;
};
// Kinds 0..3 by stadium, 4 while a player pushes the net.
const NetKindConstants& net_kind_constants(int kind);

GoalContactRecord* goal_contact_record();
// Clears the goal-contact record and the net state.
void clear_goal_net_state();
void note_goal_frame_hit(int part);
void ball_in_net();
bool update_net_state();
void init_ball_net_body();
void update_goal_side();
std::uint8_t apply_net_forces(int side, std::uint8_t previous_faces, int kind);
void limit_ball_in_goal(int side, std::uint8_t faces);
int face_code(int side, std::uint8_t faces);
void net_spin_change(int code);
void read_replay_net_state();
bool net_replay_allowed();
int net_side();
bool net_was_hit();
std::int32_t net_outside_part();
void keep_outside_part(std::int32_t code);
std::uint8_t net_packed_value();
