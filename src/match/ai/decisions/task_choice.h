// The task choice of the computer ball player (task 0).
//
// Whenever the side's computer ball player has no task, ai_choose_task
// reads the situation into a decision mode (0 free, 1 the way ahead shut or
// deep in his own half, 2 a long ball), maps the side's attack plan to a
// task, and then lets the common tests override that choice in a fixed
// order: a run into space, a loose ball to follow, a queued one-two request,
// a pass try, the forward pass at the back, a shot at a ball still rolling
// toward him, and the quick pass right after a restart. Each task is set
// through the task setters, so a later setter of the same call replaces an
// earlier one: the order of the steps is part of the behaviour. Task 0 uses
// its own steps 2 and 3 to hold a lead: he keeps his wanted direction until
// he is in one of the turn motions at low speed.
#pragma once

#include <cstdint>

struct MatchPlayer;

// The chance (0..99) that the ball player beats his man: kind 1 by his
// dribbling, any other kind by his ball control.
std::uint8_t attack_plan_success_chance(int kind, MatchPlayer* player);
// The run inward of a wide player: the long-ball task at its step 16, and
// the side waits for the return ball.
void ai_plan8_task(MatchPlayer* player);
