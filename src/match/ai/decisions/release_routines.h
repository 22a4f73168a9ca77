// The release routines of the carrying tasks: quick passes of five kinds
// (with a last try that plays on a loose ball running out over the touch
// line), the long release ladder of a pressed carrier, a pass into a
// team-mate's run ahead, a wide player's run inward (started through the
// wide plan's task) and the early shot. Each answers true when it set a
// pass, a task or a sub-task; the caller then stops deciding for the frame.
#pragma once

#include <cstdint>

struct MatchPlayer;

// Kinds 0..4; a kind above 4 runs only the loose-ball try.
bool try_quick_pass(MatchPlayer* player, int kind);
bool try_pass_under_pressure(MatchPlayer* player);
bool try_lead_pass(MatchPlayer* player);
bool try_wing_run(MatchPlayer* player);
// d = 0xffff stands for the bearing to his own goal.
bool try_early_shot(MatchPlayer* player, std::uint16_t d);
