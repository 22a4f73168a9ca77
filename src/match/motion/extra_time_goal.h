// Whether a goal just scored has ended the match under the extra-time rule;
// asked by the presentation after the replay of a goal.
#pragma once

int extra_time_goal_ends_match();
