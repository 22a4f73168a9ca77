// One reset for the per-match records of the ball contacts, the referee
// (fouls, advantage, offside), the controlled-player switching and the
// shoot-out, run when a match starts.
#pragma once

void reset_referee_and_control_records();
