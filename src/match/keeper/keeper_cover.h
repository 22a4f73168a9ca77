// The keeper's side-step across his goal when an attacker shapes to shoot.
//
//   attacker_shot_imminent  the attacker's current motion (or, for the
//                           motions that carry no strike, his action state)
//                           strikes the ball within its contact window
//   keeper_cover_step       from the resting and coming-out states: a keeper
//                           near enough the ball, facing the attacker who is
//                           about to shoot from an angle his position does
//                           not cover, side-steps across (state 157,
//                           sub-states 0x90 and 0x91)
//   keeper_side_step_update the side-step's steps in state 157: turn, run
//                           the step motion, and at its end keep the place
//                           he stepped to and settle (sub-state 0)
#pragma once

#include <cstdint>

struct MatchPlayer;

// The steps of the side-step in state 157.
constexpr std::uint16_t kSideStepShuffle = 0x90;  // motion 1000
constexpr std::uint16_t kSideStepCross = 0x91;    // motion 419
constexpr std::uint16_t kSideStepRun = 0x92;      // a step out of a run

bool attacker_shot_imminent(const MatchPlayer* attacker, bool narrow);
// angle and distance: from the keeper to his target point. True when the
// side-step was started.
bool keeper_cover_step(MatchPlayer* keeper, const MatchPlayer* attacker, std::uint16_t angle, std::int32_t distance);
// One frame of the side-step; false when the keeper is in none of its steps.
bool keeper_side_step_update(MatchPlayer* keeper);
