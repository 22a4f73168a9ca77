// Three decisions of the carrying tasks that write a command and report
// whether they did: standing on the ball to run the clock down or bursting
// past the defence with a dash (ai_hold_or_burst), a lofted ball forward or
// a hard clearance (ai_clear_ball), and a pass to a team-mate with a clear
// lane onward to a partner (start_combination_pass). A true answer ends the
// caller's deciding for the frame.
#pragma once

#include <cstdint>

struct MatchPlayer;

bool ai_hold_or_burst(MatchPlayer* player);
bool ai_clear_ball(MatchPlayer* player);
bool start_combination_pass(MatchPlayer* player, std::uint8_t partner);
