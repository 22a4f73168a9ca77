#include "match/ai/decisions/choose_dribble_direction.h"

#include "match/ai/decisions/computer_decisions.h"
#include "match/core/match_player.h"
#include "match/core/neighbour_calls.h"
#include "match/motion/dribble_directions.h"

// Until the preference-list steering lands: the freest sector toward the
// attacked goal, without a dash.
std::uint16_t choose_dribble_direction(MatchPlayer* p) {
  note_neighbour_call("choose_dribble_direction");
  SideAiState& s = g_computer_players.side[p->side & 1];
  s.preset_press = 0;
  const std::uint16_t d = choose_dribble_sector_direction(p, p->goal_angle, nullptr);
  if (d == 0xffff) return 0xffff;
  s.preset_direction = d;
  return 0;
}
