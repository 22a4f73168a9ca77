// How a field player going for the ball meets it.
//
// ball_meeting_choice is the common entry of the states that run for the
// ball (run to the ball, receiving, closing down): it lets the opposing
// pressers be chosen around him, gives way to a better-placed opponent, and
// then asks, in order, the low-ball meeting pick, the ground-control choice,
// the running touches and the first-touch choice.
//
// choose_ball_meeting_motion is the ground-control choice: after giving the
// reception, the running touches and the turn touch their chance, it picks
// one of the ground controls 803/807/809 by the speed the player would need
// to reach the ball with it, turns it toward the pad or the ball's path
// (pad variants 804/808/810, turned forms 812-815, 452, 453, the along-the-
// body touches 791/792) and starts it in action state 14 sub-state 128 (131
// for a dash run-on). Where ground control does not suit it hands over to
// the first-touch choice.
//
// Both return 1 when a meeting motion (or another action of a starter they
// asked) was started, else 0.
#pragma once

#include <cstdint>

struct MatchPlayer;

int ball_meeting_choice(MatchPlayer* player);
int choose_ball_meeting_motion(MatchPlayer* player, std::uint16_t ref_angle, int allow_aerial);
// A watch on the ground-control choice for the match tools (none in play),
// told each time the choice turns a player down: the rule that did (ten
// times the step plus its test; a step that handed over to the first-touch
// choice, which started nothing, names that step: 46, 49, 84, 100, 142, 150,
// 200, 261, 263; 110 the first-touch try of step 11, 291 the running touch
// after a failed feasibility test).
using MeetingChoiceWatch = void (*)(const MatchPlayer* player, int refusal);
extern MeetingChoiceWatch g_meeting_choice_watch;
