#include "match/setpieces/situation_handlers.h"

#include "match/actions/all_players.h"
#include "match/ai/team_positions.h"
#include "match/core/ball.h"
#include "match/core/controlled_players.h"
#include "match/core/match_frame.h"
#include "match/core/neighbour_calls.h"

// Until the set-piece handlers exist, open play runs the controlled-player
// switching, the all-players update, the ball update and the referee's rule
// checks; the other play situations do nothing.
void run_play_situation(std::uint8_t situation) {
  note_neighbour_call("run_play_situation");
  if (situation != kSituationOpenPlay) return;
  auto_switch_players();
  update_all_players();
  update_ball();
  referee_rule_checks();
}

void set_kickoff_positions() { note_neighbour_call("set_kickoff_positions"); }
