/*
 * Runs nine resets in a row so that nothing left by one match leaks into the next. It holds no
 * data itself; a new per-match record joins by adding its own reset call here.
 */
#include "match/core/referee_records.h"

#include "match/ai/tactics/match_officials.h"
#include "match/ai/tactics/team_positions.h"
#include "match/core/controlled_players.h"
#include "match/core/fouls.h"
#include "match/core/loose_ball.h"
#include "match/core/match_setup.h"
#include "match/core/offside.h"
#include "match/setpieces/restarts.h"
#include "match/core/shootout.h"
#include "match/motion/match_pad_records.h"
#include "match/keeper/keeper_contacts.h"

void reset_referee_and_control_records() {
  reset_loose_ball_state();
  reset_foul_watch();
  reset_offside_watch();
  reset_shootout_state();
  reset_controller_switch_state();
  reset_referee_bias();
  reset_keeper_contact_state();
  reset_team_positions();
  reset_match_pads();
}
