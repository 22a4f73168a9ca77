#include "match/core/goal_net.h"

#include "match/core/neighbour_calls.h"


void clear_goal_net_state() {
  note_neighbour_call("clear_goal_net_state");
  g_goal_contact = GoalContactRecord{};
}
void check_goal_crossing() { note_neighbour_call("check_goal_crossing"); }
void ball_in_net() { note_neighbour_call("ball_in_net"); }
