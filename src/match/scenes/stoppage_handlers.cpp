#include "match/scenes/stoppage_handlers.h"

#include "match/actions/shared/all_players.h"
#include "match/core/ball.h"
#include "match/core/match_flow.h"
#include "match/core/match_frame.h"
#include "match/core/match_output.h"
#include "match/core/match_player.h"
#include "match/core/neighbour_calls.h"
#include "match/core/pitch.h"
#include "match/setpieces/restarts.h"
#include "match/core/sim_rate.h"
#include "match/setpieces/referee_walk.h"
#include "match/setpieces/restart_places.h"
#include "match/scenes/foul_situation.h"
#include "match/scenes/period_end.h"
#include "match/scenes/phase_handlers.h"
#include "match/scenes/substitution_situation.h"

namespace {
// Slots of the handler table (see MatchPhaseHandlers).
constexpr int kFoulSlot = 1;
constexpr int kPeriodEndSlot = 5;
constexpr int kGoalSlot = 7;
// Level-2 steps of the goal.
constexpr std::uint8_t kGoalSetUp = 0;
constexpr std::uint8_t kGoalPlaysOn = 1;
constexpr int kGoalSeconds = 3;
// The goal's whistle and the crowd's goal stream, raised each frame of it.
constexpr int kGoalWhistle = 1;
constexpr int kGoalStreamCue = 11;

// The side of the team that conceded the goal just credited.
int conceding_side() {
  const std::uint8_t scoring = g_match_flow.scoring_team;
  for (int id = 1; id <= 22; ++id) {
    const MatchPlayer& p = g_match_players.slots[id];
    if (scoring != kNoPlayer && (p.team & 1) == (scoring & 1)) return (p.side & 1) ^ 1;
  }
  return 0;
}
}  // namespace

void goal_situation_update() {
  switch (get_game_state(2)) {
    case kGoalSetUp:
      note_neighbour_call("goal_situation_update");
      match_output().referee_cue(kGoalWhistle);
      prepare_restart();
      g_restart_wait.situation_frames = kGoalSeconds * g_sim_rate.sim_fps;
      set_game_state(2, kGoalPlaysOn);
      return;
    default:
      match_output().match_sound_cue(kGoalStreamCue);
      update_all_players();
      update_ball();
      if (--g_restart_wait.situation_frames > 0) return;
      // The kick-off set-up gives the kick-off to the side of this player.
      g_ball_play.ball_owner = static_cast<std::uint8_t>(first_id_of_side(conceding_side()) + 1);
      // The instant replay of the goal hands on to the kick-off; with no
      // replay the kick-off follows at once.
      if (match_output().goal_replay()) return;
      set_game_state(1, kSituationKickOff);
      return;
  }
}

void install_stoppage_handlers() {
  g_match_phase_handlers.slot[kFoulSlot] = situation_6_update;
  g_match_phase_handlers.slot[kPeriodEndSlot] = situation_10_update;
  g_match_phase_handlers.slot[kGoalSlot] = goal_situation_update;
  reset_substitution_situation();
  install_substitution_handler();
  install_referee_walk();
}
