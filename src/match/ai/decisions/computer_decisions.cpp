#include "match/ai/decisions/computer_decisions.h"

#include "match/core/match_player.h"
#include "match/core/neighbour_calls.h"

std::uint8_t roll_side_attack_plan(const MatchPlayer* player) {
  note_neighbour_call("roll_side_attack_plan");
  return g_computer_players.side[player->side & 1].attack_plan;
}

bool ai_task3_test(MatchPlayer*, int) {
  note_neighbour_call("ai_task3_test");
  return false;
}

bool ai_task12_test(MatchPlayer*, std::uint16_t) {
  note_neighbour_call("ai_task12_test");
  return false;
}

int ai_standing_ball_choice(MatchPlayer*) {
  note_neighbour_call("ai_standing_ball_choice");
  return 0;
}

// The side's preset direction stands.
int ai_goal_approach_direction(MatchPlayer*) {
  note_neighbour_call("ai_goal_approach_direction");
  return 0;
}

void check_special_phase_task(MatchPlayer*) { note_neighbour_call("check_special_phase_task"); }
