// The keeper off his line (state 157): he runs to the point his positioning
// chose (kept point), side-steps across when an attacker shapes to shoot
// (keeper_cover.h), and at the ball plays it as a field player, challenges
// the attacker or takes it in his hands.
//
//   keeper_state_157_update  the handler: the give-up behind the goal line,
//                            the pad taking over, the way back to state 130
//                            (ball far, target reached, play stale), the run
//                            to the kept point by its approach mode, and the
//                            body's contact class
//   keeper_rush_contact      at or near the ball: the receive action when the
//                            ball crosses his line beside him, the field
//                            player's play, the challenge (state 13)
//   rush_approach_choice     the way he runs to his target (approach mode:
//                            0 approach the ball, 1 turning run, 2 plain run,
//                            3 sprint, 4 close-in motions, 6 walk, 8 walk-turn)
//   keeper_box_hold_test     the ball's course keeps it inside his area while
//                            he stands deep in it
//   in_keeper_zone           the play is in front of his goal
//   shot_nearing_line        a shot that needs no watching nears his line
//   turn_or_stand            he brakes, settles into a stance and turns on
//                            the spot toward an angle
#pragma once

#include <cstdint>

struct MatchPlayer;

void keeper_state_157_update(MatchPlayer* keeper);
// opponent: the opposing active player (may be null); d: the squared
// distance to his target. True when it changed the keeper's state.
bool keeper_rush_contact(MatchPlayer* keeper, MatchPlayer* opponent, std::uint32_t d);
// v: distance to the target, look: the watched angle, u: the angle to the
// target, gf: the gap between facing and u.
void rush_approach_choice(MatchPlayer* keeper, std::int32_t v, std::uint16_t look, std::uint16_t u, std::uint32_t gf);
bool keeper_box_hold_test(const MatchPlayer* keeper);
bool in_keeper_zone(const MatchPlayer* keeper);
bool shot_nearing_line(const MatchPlayer* keeper);
void turn_or_stand(MatchPlayer* player, std::uint16_t angle, std::uint16_t stance);
