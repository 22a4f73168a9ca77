// The decisions' share of the team-AI tick: once per match frame, before
// any player, the side counters of the pass lock-out and the return wait
// run down; on the tick's two round-robin schedules the run counters of
// the possession watch and of the in-play analysis advance (held at 255),
// each side's active player is judged turned away from his run or not, and
// the zone grid is rebuilt.
#pragma once

void run_decision_schedule();
// Whether slot k of a cycle of period P (both in 60 Hz frames, scaled here)
// runs this frame: at m = T[k], or at m = T[0] for a slot that scaling
// pushed onto the period.
bool slot_runs(int period, int k);
