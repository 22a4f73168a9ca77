#include "match/core/goal_net.h"

#include "match/core/ball.h"
#include "match/core/neighbour_calls.h"
#include "match/core/rule_event.h"

GoalContactRecord g_goal_contact;

GoalContactRecord* goal_contact_record() { return &g_goal_contact; }

void clear_goal_net_state() { g_goal_contact = GoalContactRecord{}; }

void note_goal_frame_hit(int part) {
  g_goal_contact.kind = static_cast<std::uint8_t>(part);
  set_event_at_ball();
  if (part == 1 || part == 2) post_frame_hit_event(static_cast<std::uint8_t>(part));
  else if (part == 3 || part == 4) post_frame_hit_event(4);
}

void ball_in_net() { note_neighbour_call("ball_in_net"); }
int net_side() { return 0; }
