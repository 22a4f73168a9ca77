// The clearance: a defender's hoof of a loose ball away from danger.
//
// start_clearance_kick decides where the ball goes (clearance_kick_direction),
// keeps that direction in action word 1 and his facing in word 0, and picks
// a motion that meets the ball; the motion family picked is the sub-state
// of the first-time kick state 10 he enters (2 long kick, 3 turning kick, 4
// ahead, 5 foot, 6 delayed meeting, 7 low meeting, 17 long or by-ability
// meeting, 18 low clearance). Near his own goal a diving header (state 33)
// goes first. The caller sets word 2 (min(speed, top speed)), word 3 (0)
// and word 4 (256) before the call.
//
// At the motion's contact frame state 10 calls execute_clearance: the
// direction spread by his accuracy, power and lift from the run, the motion
// and the pressure on him, a rare mis-hit, the launch (never below 0x2800)
// and the hand-over of the loose ball to the chasers.
//
// try_quick_clearance_near_own_goal is the short path within 4096 of his
// own goal: a delayed or a low meeting motion along his facing.
#pragma once

#include <cstdint>

struct MatchPlayer;

// 1 when a state was entered (or another start took over), else 0; the
// caller tries again on later frames.
int start_clearance_kick(MatchPlayer* player);
std::uint16_t clearance_kick_direction(MatchPlayer* player);
void execute_clearance(MatchPlayer* player);
bool try_quick_clearance_near_own_goal(MatchPlayer* player);

// A watch on the clearance start for the match tools (none in play), told
// each time the start works out its direction: the class (1 touch line, -1
// past the opponent, 0 base), the direction after each step (the base, the
// class's aim, the hold to what he can turn, the nudge clear, the turn off
// his own goal, the result), whether the last step sent it to the touch
// line, whether the start turned it toward his facing, and the direction
// kept and the run's direction to the ball.
struct ClearanceDirectionSteps {
  int kind = 0;
  std::uint16_t base = 0, by_class = 0, held = 0, nudged = 0, off_goal = 0, result = 0;
  bool to_touch_line = false;
  bool turned_to_facing = false;
  std::uint16_t kept = 0, chase = 0;
};
using ClearanceDirectionWatch = void (*)(const MatchPlayer* player, const ClearanceDirectionSteps& steps);
extern ClearanceDirectionWatch g_clearance_direction_watch;
