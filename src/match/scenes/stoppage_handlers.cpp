/*
 * Fills the situation handler table at match set-up: three stoppages directly, the rest through
 * their own install calls.
 */
#include "match/scenes/stoppage_handlers.h"

#include "match/scenes/flag_scenes.h"
#include "match/scenes/foul_situation.h"
#include "match/scenes/goal_situation.h"
#include "match/scenes/injury_stoppage.h"
#include "match/scenes/period_end.h"
#include "match/scenes/phase_handlers.h"
#include "match/scenes/substitution_situation.h"
#include "match/setpieces/referee_walk.h"

namespace {
// Slots of the handler table (see MatchPhaseHandlers).
constexpr int kFoulSlot = 1;
// A slot index is not the situation number: situation 10 sits in slot 5, situation 6 in slot 1.
constexpr int kPeriodEndSlot = 5;
constexpr int kGoalSlot = 7;
}  // namespace

void install_stoppage_handlers() {
  g_match_phase_handlers.slot[kFoulSlot] = situation_6_update;
  g_match_phase_handlers.slot[kPeriodEndSlot] = situation_10_update;
  g_match_phase_handlers.slot[kGoalSlot] = situation_7_update;
  // Wipes the whole substitution record, so no lent figure or hidden ball from an earlier scene
  // carries over.
  reset_substitution_situation();
  install_substitution_handler();
  install_referee_walk();
  install_offside_and_restart_scenes();
  install_injury_stoppage_handlers();
}
