// Goal frame and ball in the net: the goal-contact record and the per-frame
// goal checks the ball update and the situation dispatcher run. Least
// behaviour so far.
#pragma once

#include <cstdint>

struct GoalContactRecord {
  std::uint8_t net_side = 0;
  // 255 after a kick; 0 when a bounce reversed the ball.
  std::uint8_t player = 255;
  std::uint8_t kind = 0;
  bool operator==(const GoalContactRecord&) const = default;
};
// Lifetime: per match.
extern GoalContactRecord& g_goal_contact;  // in g_match_state

void clear_goal_net_state();
void check_goal_crossing();
void ball_in_net();
