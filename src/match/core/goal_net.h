// Goal frame and ball in the net: the goal-contact record and the net state
// of the goal the ball is at.
#pragma once

#include <cstdint>

struct GoalContactRecord {
  // 1 while the ball touches the net of a goal it is in.
  std::uint8_t net_side = 0;
  // 255 after a kick; 0 when a bounce reversed the ball.
  std::uint8_t player = 255;
  // The part of the latest goal-frame hit (1 post, 2 crossbar, 3 corner
  // flag, 4 back stanchion, 6..11 net faces).
  std::uint8_t kind = 0;
  bool operator==(const GoalContactRecord&) const = default;
};
// Lifetime: per match.
extern GoalContactRecord g_goal_contact;

GoalContactRecord* goal_contact_record();
// Clears the goal-contact record and the net state (kick-off set-up).
void clear_goal_net_state();
void note_goal_frame_hit(int part);
void ball_in_net();
// 1 the ball is inside a goal, -1 beside or behind it, 0 neither.
int net_side();
