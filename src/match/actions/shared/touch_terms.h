// The small services the touch states share with the running and arriving-
// ball states: the error and extra pushes and the lift term that go into a
// touch's power, the held-dash test and the turn request, the frame and turn
// arithmetic over what is left of a motion, the soft nudge that keeps the
// ball at the feet, the run that follows a touch and the stumble after a
// lost one. None keeps state of its own.
#pragma once

#include <cstdint>

struct MatchPlayer;

// E: the push a touch gets wrong, larger with the opposing active player
// close in front of him.
std::int32_t touch_error_push(const MatchPlayer* player);
// X: the push of a player who is first to a contested ball, or of a dash.
std::int32_t touch_extra_push(const MatchPlayer* player);
// L: the lift term of a touch, -24..24.
std::int32_t touch_lift_term(const MatchPlayer* player);
// The given bits of the held commands, none while command bit 0x100 is held.
std::uint32_t dash_held(const MatchPlayer* player, std::uint32_t bits);
// Sets the turn-request flag when the pad asks to turn the touch sideways.
void note_turn_request(MatchPlayer* player);
std::int32_t divide_if_positive(std::int32_t a, std::int32_t b);
// Game frames the current motion needs to play n of its frames, at most 255.
std::int32_t frames_for_motion_span(const MatchPlayer* player, std::int32_t n);
// The facing turn per frame that reaches `angle` when the motion ends.
std::int32_t turn_rate_to_motion_end(const MatchPlayer* player, std::uint16_t angle);
// Turns the facing toward the wanted facing in the motion's turn sense.
void turn_facing_toward_aim(MatchPlayer* player, std::uint32_t step, int reversed);
// The run (or the stand, or the queued action) that follows a touch motion.
void finish_touch_into_run(MatchPlayer* player, int ratio);
// A soft touch that keeps the ball at the feet.
void nudge_ball(MatchPlayer* player, std::uint16_t direction);
// The stumble of a player who lost the ball in his touch.
void start_touch_stumble(MatchPlayer* player);
// The dribbling touch of a player near the ball (not built yet).
void dribble_touch_unless_far(MatchPlayer* player);
