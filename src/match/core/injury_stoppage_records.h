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
  // The step frame counter of the running stoppage (also of the
  // player-down scenes before it).
  std::uint16_t frames = 0;
  // The player-down scenes: the loader's sub-step, 1 once the scene's
  // motions and scene file are in, the frames a load or fade has been
  // waited for, and the focus pair that situation 32 saves and restores.
  std::uint8_t scene_load_step = 0;
  std::uint8_t scene_loaded = 0;
  std::uint16_t scene_wait_frames = 0;
  std::uint8_t saved_taker = 255;
  std::uint8_t saved_second = 255;
  // The injury stoppage's own scene: its loader's step (0..8, 8 loaded),
  // 1 while the stretcher and its four bearers are staged, and the frames
  // a load or fade of it has been waited for.
  std::uint8_t injury_load_step = 0;
  std::uint8_t stretcher = 0;
  std::uint16_t injury_wait_frames = 0;
  // Per figure slot: seconds of treatment left and the frames to the next
  // treatment second.
  std::uint8_t treatment_seconds[kMatchPlayerSlots] = {};
  std::uint8_t treatment_countdown[kMatchPlayerSlots] = {};
  bool operator==(const InjuryStoppage&) const = default;
};
extern InjuryStoppage& g_injury_stoppage;  // in g_match_state
