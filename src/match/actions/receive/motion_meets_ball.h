// Whether a motion started now meets an arriving ball.
//
// Every piece of code that wants a player to meet the ball with a given
// motion (a trap, a first touch, a header, a volley, a stretch) asks this
// test for each candidate and starts the first that passes: will the
// motion's contact point, started now with this facing and mirror, reach the
// ball's predicted position at frame f, at a speed the player can have and
// in a direction he can run? The test starts nothing. Unless the candidate
// is the motion already playing, it leaves the needed speed and approach
// direction in the frame values (meet_speed, meet_direction), whatever the
// answer; a player who would run past the ball gets his pad commands held
// (command-hold timer) and one case asks the locomotion for its approach
// mode.
//
// The steps follow one numbered order (turn limit, speed cap by motion,
// early refusals, speed window, the settled and moving branches, the common
// acceptances, the hold-off, the motion families and the final tests); the
// comments in the definition carry the step numbers.
#pragma once

#include <cstdint>

struct MatchPlayer;

// Modes: 2 no speed cap and no speed-window bound; 0 without the hold-off;
// any other value normal. f is kept within the prediction (f + 1 is read).
bool motion_meets_ball(MatchPlayer* player, std::uint16_t motion, std::uint16_t facing, std::int32_t reference_speed,
                       int mirror, int start_frame, int frame, int contact_frame, float rate, int mode);
// True when the player counts as standing for the meeting test.
bool player_is_settled(const MatchPlayer* player);
