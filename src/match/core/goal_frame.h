// The ball against the goal frame and the corner flags. The ball update
// runs collide_ball_with_goal_frame every frame after moving the ball: the
// ball's motion of the last frame is swept in 128 steps against circles
// around the posts, the crossbar, the corner flags and the back stanchions
// of the nets, and the first contact is answered by reflecting the ball's
// velocity off the contact normal (reflect_off_surface: the component
// across the surface is reversed and kept at 60 per cent, the component
// along it kept). The kick and shot states ask segment_touches_goal_frame
// whether a planned path would strike a post or the bar.
#pragma once

#include <cstdint>

// Lifetime: per match; reset_goal_frame_state at match set-up. The last
// point asked of segment_touches_goal_frame and its answer.
struct GoalFrameState {
  float asked[3] = {};
  std::uint8_t asked_valid = 0;
  std::uint8_t answer = 0;
  bool operator==(const GoalFrameState&) const = default;
};
extern GoalFrameState& g_goal_frame;  // in g_match_state
void reset_goal_frame_state();

// Contact codes of the frame parts.
enum GoalFramePart : int {
  kFramePost = 1,
  kFrameCrossbar = 2,
  kFrameCornerFlag = 3,
  kFrameStanchion = 4,
};

// Returns the part struck (0 none).
int collide_ball_with_goal_frame();
void reflect_off_surface(std::uint16_t& normal, std::int32_t& speed, std::uint16_t& direction, std::int32_t vertical);
void start_frame_rebound();
bool segment_touches_goal_frame(float x, float y, float z);
