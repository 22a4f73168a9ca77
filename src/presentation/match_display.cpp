#include "presentation/match_display.h"

#include "match/core/neighbour_calls.h"
#include "presentation/presentation.h"

namespace {
// The step timers of the interface are numbered 0..3, one for each period
// of play; the shoot-out period has none.
constexpr int kStepTimers = 4;
}  // namespace

// The match frame's display requests, as request words of the interface:
// - every frame in play, and every frame of a stored match's playback or of
//   a frozen match, the radar places its dots again (word 9) and the player
//   markers follow their figures (word 20), so both stay on the figures the
//   frame shows;
// - a period's start restarts the interface's step timer of that period
//   (words 10 and 11);
// - the stoppage time, once fixed, goes up on the period banner with its
//   minutes (words 23 and 24; at most 9, one animation each).
void request_match_display(int kind, int value) {
  switch (kind) {
    case kDisplayPlayFrameA: hud_request_flag_first(); return;
    case kDisplayPlayFrameB: hud_request_element_flag(); return;
    case kDisplayReplayPlayback:
    case kDisplayFreeze:
      hud_request_flag_first();
      hud_request_element_flag();
      return;
    case kDisplayPeriodStart:
      if (value >= 0 && value < kStepTimers) hud_request_clear_counter(value);
      return;
    case kDisplayStoppageBoard: hud_request_ratio(value); return;
    default: return;
  }
}

void request_commentary(int) { note_neighbour_call("request_commentary"); }
