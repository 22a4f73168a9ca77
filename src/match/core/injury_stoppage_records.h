// The state of the injury stoppage (situation 16), the players-down
// stoppage (situation 32), the return of a treated player (situation 15) and
// the treatment beside the pitch. Reset with the match state.
#pragma once

#include <cstdint>

#include "match/core/match_player.h"

struct InjuryStoppage {
  // 1 when this stoppage took the injured player off the sheet for
  // treatment; the id of a player who played on injured and must stop now
  // (0 none); 1 when the stoppage interrupted the set-up of a restart.
  std::uint8_t taken_off = 0;
  std::uint8_t collapsing_player = 0;
  std::uint8_t restart_setup = 0;
  // The restart situation and step that stopped for a stoppage, resumed
  // when it ends (255: none saved).
  std::uint8_t return_situation = 255;
  std::uint8_t return_step = 0;
  // The step frame counter of the running stoppage.
  std::uint16_t frames = 0;
  // Per figure slot: seconds of treatment left and the frames to the next
  // treatment second.
  std::uint8_t treatment_seconds[kMatchPlayerSlots] = {};
  std::uint8_t treatment_countdown[kMatchPlayerSlots] = {};
  bool operator==(const InjuryStoppage&) const = default;
};
extern InjuryStoppage& g_injury_stoppage;  // in g_match_state
