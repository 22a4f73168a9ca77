// Routines of the runner-pass and build-up tasks that their tests call.
#pragma once

struct MatchPlayer;

// 1 a runner was found, 2 a team-mate standing, 0 none; the team-mate goes
// to the task's target.
int choose_run_receiver(MatchPlayer* player);
// True when it stored a direction (with the dash) in the side's last
// wanted angle and press.
bool choose_wide_run_direction(MatchPlayer* player);
// Sets the side's switch byte and the build-up step (2 or 3).
void choose_switch_side(MatchPlayer* player);
