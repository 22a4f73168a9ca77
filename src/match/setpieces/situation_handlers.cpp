#include "match/setpieces/situation_handlers.h"

#include "match/core/active_player_pair.h"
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

bool mode5_period_end_rule() { return false; }
std::uint8_t choose_throw_in_taker(int side) {
  const std::uint8_t active = active_player_of_side(side);
  return active != 255 ? active : static_cast<std::uint8_t>(side == 0 ? 2 : 13);
}
std::uint8_t choose_first_restart_player(std::uint8_t) { return 1; }

void set_restart_target_point(MatchPlayer*, int) { note_neighbour_call("set_restart_target_point"); }
void referee_restart_placement() { note_neighbour_call("referee_restart_placement"); }
void refresh_team_restart_positions() { note_neighbour_call("refresh_team_restart_positions"); }
void deal_restart_places(int, int) { note_neighbour_call("deal_restart_places"); }

bool free_kick_mode_active() { return false; }
bool player_enabled_for_drill(const MatchPlayer*) { return true; }
void pick_restart_taker(int) { note_neighbour_call("pick_restart_taker"); }
