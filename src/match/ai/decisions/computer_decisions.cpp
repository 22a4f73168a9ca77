#include "match/ai/decisions/computer_decisions.h"

#include "match/ai/decisions/dribble_direction.h"
#include "match/core/match_player.h"
#include "match/core/neighbour_calls.h"

namespace {
constexpr std::uint8_t kHoldActionMode = 3;
}  // namespace

// The step of the side's ball player while the side's hold lasts: his
// action mode byte becomes 3.
void ai_side_hold_step(MatchPlayer* player, std::uint8_t) { player->state_bytes[1] = kHoldActionMode; }

// A carrier standing on the ball with the lanes ahead shut: the task
// choice would mostly give him the carry task, whose row still stands in,
// and leave him without a direction; he keeps the direct dribble input.
int ai_standing_ball_choice(MatchPlayer*) {
  note_neighbour_call("ai_standing_ball_choice");
  return 0;
}

// Near the attacked goal the dribble direction sets the side's preset
// direction and dash byte; 0 when it did, so the preset direction stands.
int ai_goal_approach_direction(MatchPlayer* player) {
  return choose_dribble_direction(player) == 0 ? 0 : 1;
}

void check_special_phase_task(MatchPlayer*) { note_neighbour_call("check_special_phase_task"); }

SideAiState& side_ai(const MatchPlayer* p) { return g_computer_players.side[p->side & 1]; }
