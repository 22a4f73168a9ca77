// The decisions' share of the team-AI tick: once per match frame, before
// any player, the side counters of the pass lock-out and the return wait
// run down; on the tick's two round-robin schedules the run counters of
// the possession watch and of the in-play analysis advance (held at 255),
// each side's active player is judged turned away from his run or not, and
// the zone grid is rebuilt.
#pragma once

#include <cstdint>

void run_decision_schedule();
// Whether slot k of a cycle of period P (both in 60 Hz frames, scaled here)
// runs this frame: at m = T[k], or at m = T[0] for a slot that scaling
// pushed onto the period.
bool slot_runs(int period, int k);
// The runs of the always cycle that take as long as n runs do at 60 Hz.
// The possession watch's count (play_ticks) is a count of those runs, and
// the cycle's period already follows the rate, so a limit on that count is
// written in runs and converted here, never rescaled as a frame count (which
// at 50 Hz would cut the time short once more).
std::int32_t play_watch_runs(int n);
// The same for the in-play count (in_play_ticks), a count of the in-play
// cycle's runs.
std::int32_t in_play_watch_runs(int n);
