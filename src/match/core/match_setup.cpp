#include "match/core/match_setup.h"

#include "match/core/event_capture.h"
#include "match/core/goal_frame.h"
#include "match/core/match_flow.h"
#include "match/core/match_frame.h"
#include "match/core/team_data.h"
#include "match/core/team_sheet.h"
#include "match/core/match_output.h"
#include "match/core/mode5_queries.h"
#include "match/core/net_cloth.h"
#include "match/core/neighbour_calls.h"
#include "match/core/pitch_condition.h"
#include "match/core/play_on_watch.h"
#include "match/core/player_models.h"
#include "match/setpieces/restarts.h"
#include "match/scenes/phase_handlers.h"
#include "match/core/match_random.h"
#include "match/motion/head_look.h"


void reset_referee_bias() { g_referee_bias = RefereeBias{}; }

std::int32_t referee_bias_draw() { return match_random_below(g_referee_bias.range); }

// The records of this match that start afresh: the restart and goal
// bookkeeping, the play-on watch, the drill flags, the goal frame, the pitch
// (with the ball's rolling factor), the goal net and the statistics; the
// head-look is switched on.
void run_match_setup_services() {
  note_neighbour_call("run_match_setup_services");
  reset_match_flow_values();
  reset_play_on_watch();
  reset_drill_flags();
  reset_injury_marks();
  apply_all_model_marks();
  reset_golden_goal_flag();
  reset_goal_frame_state();
  reset_restart_wait_state();
  prepare_ball_for_pitch();
  setup_net_cloth();
  setup_match_statistics();
  switch_head_look(1);
}

void reset_per_match_counters() { note_neighbour_call("reset_per_match_counters"); }
// The substitutions made since the last shown mark, at most two, go to the
// in-match notice once; the byte is cleared with it.
void substitution_display_step() {
  constexpr int kShown = 2;
  std::int32_t sides[kShown] = {}, outs[kShown] = {}, ins[kShown] = {};
  int n = 0;
  const SubstitutionState& s = g_substitution_state;
  for (int team = 0; team < 2; ++team) {
    const TeamSheet& sheet = g_team_data.sheets[team];
    for (int k = s.subs_shown[team]; k < s.subs_done[team] && k < kRequestEntries && n < kShown; ++k) {
      sides[n] = team;
      outs[n] = sheet.requests[k].out_slot;
      ins[n] = sheet.requests[k].in_slot;
      ++n;
    }
  }
  if (n > 0) match_output().hud_substitution_notice(n, sides, outs, ins);
  g_match_frame.substitution_display = 0;
}
