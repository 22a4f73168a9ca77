// The touch routines of a player who plays the ball with his feet on the
// run (the touch states, the running states and the arriving-ball and
// button states that borrow them):
//
// touch_speed_and_lift  how hard a touch sends a ball that comes in fast;
//                       the power is left in g_touch_kick_speed for the kick
//                       that follows, the new lift is returned.
// try_side_touch_switch, try_back_side_touch_switch
//                       turn a dribble touch into a sidestep with the outside
//                       or the inside of the foot while the pad points
//                       sideways, when the new motion still meets the ball
//                       within reach and at a speed he can run.
// touch_body_contact_check
//                       whether his foot meets the foot of the opposing active
//                       player at the touch; the contest puts one or both into
//                       body contact.
// end_touch_motion      the state that follows when a touch motion ends.
// steer_away_from_line  keeps a wanted direction inside the pitch near the
//                       touch lines and goal lines.
//
// None keeps state of its own.
#pragma once

#include <cstdint>

struct MatchPlayer;

// The touch kick speed left by touch_speed_and_lift. Lifetime: per match
// frame; rewritten by every call (reset by reset_touch_kick_speed).
struct TouchKickSpeed {
  std::uint16_t value = 0;
  bool operator==(const TouchKickSpeed&) const = default;
};
extern TouchKickSpeed g_touch_kick_speed;
void reset_touch_kick_speed();

std::int32_t touch_speed_and_lift(std::int32_t power, MatchPlayer* player, std::int32_t lift);
int try_side_touch_switch(MatchPlayer* player);
int try_back_side_touch_switch(MatchPlayer* player);
int touch_body_contact_check(MatchPlayer* player);
void end_touch_motion(MatchPlayer* player);
std::uint16_t steer_away_from_line(std::uint16_t direction, MatchPlayer* player);
