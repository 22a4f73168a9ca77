// Whether a team-mate M is a good target for the passer P for one kind of
// forward ball: into his run (through), to his feet ahead, square to a man
// level with P who runs on, to a pressed man ahead, out to the wing, or
// long (0 no, 1 lofted, 2 driven). The tests share a gate (the computer's
// skill and M's readiness), an offside gamble that refuses a man beyond
// the opponents' line by chance, and an early-pass check right after a
// touch; then each applies its own geometry with limits scaled by P's
// abilities.
#pragma once

#include <cstdint>

struct MatchPlayer;

bool through_pass_ok(MatchPlayer* passer, MatchPlayer* mate);
bool forward_pass_ok(MatchPlayer* passer, MatchPlayer* mate);
bool side_pass_ok(MatchPlayer* passer, MatchPlayer* mate);
bool pressed_mate_pass_ok(MatchPlayer* passer, MatchPlayer* mate);
bool wing_pass_ok(MatchPlayer* passer, MatchPlayer* mate);
int long_pass_kind_to(MatchPlayer* passer, MatchPlayer* mate, int spread);
// The pass to the task's target (the passer's job target), judged with the
// help of team-mate M at squared distance dist_sq: plays it (and may queue
// the return ball) and answers true, or false.
bool pass_to_task_target(MatchPlayer* passer, MatchPlayer* mate, std::uint32_t dist_sq);
