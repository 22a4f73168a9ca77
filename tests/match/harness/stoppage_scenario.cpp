/*
 * Resets the scenario first, then lays the ball, the stoppage handlers and the substitution state
 * over it, and finally clears the requests and restores the line-up of each team.
 */
#include "match/harness/stoppage_scenario.h"

#include "match/core/pitch_condition.h"
#include "match/core/team_data.h"
#include "match/core/team_sheet.h"
#include "match/harness/scenario.h"
#include "match/scenes/stoppage_handlers.h"

namespace kvtest {

void reset_stoppage_world(int fps_kind) {
  reset_scenario(4242, fps_kind);
  prepare_ball_for_pitch();
  install_stoppage_handlers();
  reset_substitution_state();
  for (int team = 0; team < 2; ++team) {
    clear_substitution_requests(team);
    g_team_data.sheets[team].line_up = identity_line_up();
  }
}

}  // namespace kvtest
